#include "viewer_ui/add_point_rules.h"

namespace viewer_ui {

const char* AddPointPageTopic(AddPointPage page) {
  switch (page) {
    case AddPointPage::Linear:
      return "Add_Point_Dialog_Linear";
    case AddPointPage::LinearRelative:
      return "Add_Point_Dialog_Linear_Relative";
    case AddPointPage::LinesIntersection:
      return "Add_Point_Dialog_Lines_Intersection";
    case AddPointPage::Radial:
      return "Add_Point_Dialog_Radial";
    case AddPointPage::Custom:
      return "Add_Point_Dialog_Custom";
  }
  return "Add_Point_Dialog_Linear";
}

// The notes keep their sentences whole; the label wraps them to its width.
// A line break stands where a new thought starts.
const char* AddPointNote(AddPointPage page) {
  switch (page) {
    case AddPointPage::Linear:
      return "Add a point of intersection representing the perpendicular "
             "distance from the chosen point and a line.";
    case AddPointPage::LinearRelative:
      return "Add a point at the beginning, middle or end of the selected line.";
    case AddPointPage::LinesIntersection:
      return "Add a point at which lines A and B intersect.\n"
             "Extension Line A and/or Line B will extend either or both lines to "
             "the point of intersection.";
    case AddPointPage::Radial:
      return "Add a point on the circle's circumference at which a line from "
             "chosen point and the circle's center intersects it.";
    case AddPointPage::Custom:
      return "Add a point on the curve or profile at its lowest or highest point.";
  }
  return "";
}

}  // namespace viewer_ui
