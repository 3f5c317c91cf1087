#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/area_points.h"
#include "viewer/profile_cut.h"
#include "viewer_ui/value_format.h"
#include "viewer_ui/view_geometry.h"

namespace viewer {
class TZHolder;
}

namespace viewer_ui {

// The "Profile" dialog's pages, in tab order.
enum class ProfilePage { AlongX = 0, AlongY = 1, ThroughPoint = 2, Diagonal = 3 };
// The help topic of each page.
const char* ProfilePageTopic(ProfilePage page);

enum class ProfileOrientation { Horizontal = 0, Vertical = 1, Diagonal = 2 };

inline constexpr int kProfileAngleMax = 360;

// What OK does.
struct ProfileOkOutcome {
  enum class Kind {
    // The angle text was no whole number from 0 to 360: it shows the
    // up-down's value again and the dialog stays open.
    AngleReset,
    // The page's choice is missing: the dialog closes without a profile.
    CloseWithoutProfile,
    // A cut was asked of the map: Result holds the profile or the refusal.
    Cut,
  };
  Kind What = Kind::CloseWithoutProfile;
  viewer::TCutResult Result;
};

// Everything the "Profile" dialog shows and decides, without widgets. It
// is made on each showing from the map, the top view's cursor cell and its
// points, and cuts through the profile core on OK.
class TProfileDialogModel {
 public:
  TProfileDialogModel(const viewer::TZHolder& map, const DisplayUnits& units, GridCell cursor,
                      std::vector<viewer::TPointEx> points);

  // "X" page: the line, 1 .. PointsY, and its Y in the length unit.
  int LineMax() const;
  int Line() const { return line_; }
  void SetLine(int line);
  std::string LineYText() const;

  // "Y" page: the column, 1 .. PointsX, and its X.
  int ColumnMax() const;
  int Column() const { return column_; }
  void SetColumn(int column);
  std::string ColumnXText() const;

  // The top view's points by name, for "Point:", "Point A:" and "Point B:".
  std::vector<std::string> PointNames() const;

  // "Through Point" page; -1 is no point chosen.
  int ThroughPoint() const { return throughPoint_; }
  void SetThroughPoint(int index);
  ProfileOrientation Orientation() const { return orientation_; }
  // Also sets the angle to the orientation's own: 0, 90 or 45.
  void SetOrientation(ProfileOrientation orientation);
  bool AngleEnabled() const { return orientation_ == ProfileOrientation::Diagonal; }
  // The up-down's value, 0 .. 360.
  int Angle() const { return angle_; }
  void SetAngle(int degrees);
  // The angle field's text while typing: a whole number in range moves the
  // up-down with it; anything else waits for OK.
  void TypeAngle(std::string_view text);
  std::string AngleText() const { return angleText_; }

  // "Diagonal" page.
  int PointA() const { return pointA_; }
  int PointB() const { return pointB_; }
  void SetPointA(int index);
  void SetPointB(int index);
  viewer::ProfileInterpolation Interpolation() const { return interpolation_; }
  void SetInterpolation(viewer::ProfileInterpolation interpolation) { interpolation_ = interpolation; }
  // "Bad point if any neighborhood point is bad".
  bool BadIfAnyNeighbourBad() const { return badIfAny_; }
  void SetBadIfAnyNeighbourBad(bool on) { badIfAny_ = on; }

  ProfileOkOutcome Accept(ProfilePage page);

 private:
  int PointIndexOrNone(int index) const;
  std::optional<viewer::TGridSpot> SpotOf(int index) const;

  const viewer::TZHolder& map_;
  DisplayUnits units_;
  std::vector<viewer::TPointEx> points_;
  int line_ = 1;
  int column_ = 1;
  int throughPoint_ = -1;
  ProfileOrientation orientation_ = ProfileOrientation::Horizontal;
  int angle_ = 0;
  std::string angleText_ = "0";
  int pointA_ = -1;
  int pointB_ = -1;
  viewer::ProfileInterpolation interpolation_ = viewer::ProfileInterpolation::Auto;
  bool badIfAny_ = true;
};

// A whole number from 0 to 360 with blanks around it allowed, else nothing.
std::optional<int> ParseWholeAngle(std::string_view text);

}  // namespace viewer_ui
