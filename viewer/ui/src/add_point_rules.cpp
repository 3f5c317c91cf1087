/*
 * Holds the widget-free rules behind the Add Point dialog: a help topic and a note per page, and a
 * model that keeps chosen indexes into lists of points, lines, circles and curves built from the
 * work's marks. Accept looks the chosen indexes up by id at the moment of use, checks each mark's
 * kind, and passes them to one point operation from the profile point code. Points go in as
 * copies, and every result funnels through Added into a DialogOutcome.
 */
#include "viewer_ui/add_point_rules.h"

#include "viewer/profile_point_ops.h"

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
  // Reached only for a value outside the listed pages; the Linear topic is the fallback.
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
  // A value outside the listed pages gets an empty note.
  return "";
}

namespace {

// Casts to Shape only after the kind check, so each caller must pair Shape with the matching
// ObjectKind; a negative index, a missing id or another kind gives null.
template <typename Shape>
Shape* ObjectOf(viewer::TProfileObjectList& objects, const TMarkChoices& choices, int index, viewer::ObjectKind kind) {
  viewer::TProfileObject* object = index >= 0 ? objects.FindById(choices.IdAt(index)) : nullptr;
  if (object == nullptr || object->Kind() != kind) return nullptr;
  return static_cast<Shape*>(object);
}

// A copy: the operation adds to the list the point lives in.
std::optional<viewer::TPointEx> PointOf(const viewer::TPointExList& points, const TMarkChoices& choices, int index) {
  const viewer::TPointEx* point = index >= 0 ? points.FindById(choices.IdAt(index)) : nullptr;
  if (point == nullptr) return std::nullopt;
  return *point;
}

// A full list drops the point without a word, as a click on the panel does.
DialogOutcome Added(const viewer::TPointResult& result) {
  // Only a result that made nothing and carries refusal text counts as refused; nothing made with
  // an empty refusal still reports Done.
  if (!result.Made() && !result.Refusal.empty()) return {DialogOutcome::Kind::Refused, result.Refusal};
  return {DialogOutcome::Kind::Done, {}};
}

}  // namespace

TAddPointModel::TAddPointModel(const TProfileWork& work)
    : work_(work),
      points_(PointChoices(work.Marks->Points())),
      lines_(ObjectChoices(work.Marks->Objects(), viewer::kLineKinds)),
      circles_(ObjectChoices(work.Marks->Objects(), viewer::kCircleKinds)),
      curves_(ObjectChoices(work.Marks->Objects(), viewer::kCurveKinds)),
      footPoint_(points_.Initial(0)),
      footLine_(lines_.Initial(0)),
      relativeLine_(lines_.Initial(0)),
      crossA_(lines_.Initial(0)),
      crossB_(lines_.Initial(1)),
      radialPoint_(points_.Initial(0)),
      radialCircle_(circles_.Initial(0)) {}

// The absolute-curve entry is appended after the real curves, so its index equals curves_.Count():
// with three curves the names run 0 to 3 and index 3 means that entry.
std::vector<std::string> TAddPointModel::CurveNames() const {
  std::vector<std::string> names = curves_.Names();
  names.emplace_back(kAbsoluteCurveName);
  return names;
}

void TAddPointModel::SetLinePlace(int index) {
  if (index >= 0 && index < static_cast<int>(std::size(kLinePlaceNames))) linePlace_ = index;
}

// Unlike the other setters, an out-of-range index clears the choice to -1 instead of keeping the
// old one, and the upper bound is inclusive to admit the appended entry.
void TAddPointModel::SetCurve(int index) { curve_ = index >= 0 && index <= curves_.Count() ? index : -1; }

void TAddPointModel::SetExtreme(int index) {
  if (index >= 0 && index < static_cast<int>(std::size(kExtremeNames))) extreme_ = index;
}

DialogOutcome TAddPointModel::Accept(AddPointPage page) {
  if (work_.Holder == nullptr) return {};
  viewer::TProfileObjectList& objects = work_.Marks->Objects();
  const viewer::TPointExList& points = work_.Marks->Points();
  // The panel is built once before the switch and serves whichever page runs.
  const viewer::TPanelProfile panel = PanelOf(work_);
  using viewer::ObjectKind;
  switch (page) {
    case AddPointPage::Linear: {
      const auto* line = ObjectOf<viewer::TProfileLineObject>(objects, lines_, footLine_, ObjectKind::Line);
      const std::optional<viewer::TPointEx> point = PointOf(points, points_, footPoint_);
      // Both the line and the point must still exist; otherwise the empty outcome means nothing
      // was done.
      if (line == nullptr || !point) return {};
      return Added(viewer::AddPerpendicularFoot(panel, *line, *point));
    }
    case AddPointPage::LinearRelative: {
      const auto* line = ObjectOf<viewer::TProfileLineObject>(objects, lines_, relativeLine_, ObjectKind::Line);
      if (line == nullptr) return {};
      // linePlace_ indexes kLinePlaceNames and is cast straight to LinePointMethod, so the names'
      // order decides which method each entry selects.
      return Added(viewer::AddLinePoint(panel, static_cast<viewer::LinePointMethod>(linePlace_), *line));
    }
    case AddPointPage::LinesIntersection: {
      // One line with itself has no crossing to choose.
      if (crossA_ == crossB_) return {};
      auto* a = ObjectOf<viewer::TProfileLineObject>(objects, lines_, crossA_, ObjectKind::Line);
      auto* b = ObjectOf<viewer::TProfileLineObject>(objects, lines_, crossB_, ObjectKind::Line);
      if (a == nullptr || b == nullptr) return {};
      return Added(viewer::AddIntersection(panel, extendB_, extendA_, *b, *a));
    }
    case AddPointPage::Radial: {
      const auto* circle = ObjectOf<viewer::TProfileCircleObject>(objects, circles_, radialCircle_, ObjectKind::Circle);
      const std::optional<viewer::TPointEx> point = PointOf(points, points_, radialPoint_);
      if (circle == nullptr || !point) return {};
      return Added(viewer::AddRadialPoint(panel, *circle, *point));
    }
    case AddPointPage::Custom: {
      // A cleared curve choice does nothing.
      if (curve_ < 0) return {};
      const viewer::TProfileObject* curve = nullptr;
      // Indexes below Count are real curves and must still exist as a Curve; the appended entry,
      // index Count, leaves curve null for AddExtremePoint.
      if (curve_ < curves_.Count()) {
        curve = ObjectOf<viewer::TProfileObject>(objects, curves_, curve_, ObjectKind::Curve);
        if (curve == nullptr) return {};
      }
      // extreme_ indexes kExtremeNames and is cast straight to ExtremeMethod, so the names' order
      // decides the method.
      return Added(viewer::AddExtremePoint(panel, static_cast<viewer::ExtremeMethod>(extreme_), curve));
    }
  }
  return {};
}

}  // namespace viewer_ui
