/*
 * Holds the state of the profile dialog apart from its widgets: the chosen line and column, the
 * marked points to cut through or between, and the orientation and angle. Accept turns the page
 * the user confirms into a cut of the map. The constructor seeds the line and column from the
 * cursor, and the point choices from the first two points. Each setter clamps or checks its value
 * as it arrives. Accept then reads that state for one page and returns a cut, an angle reset, or
 * an outcome with no cut when a needed point is missing.
 */
#include "viewer_ui/profile_dialog_rules.h"

#include <algorithm>
#include <charconv>

#include "viewer/z_holder.h"

namespace viewer_ui {

namespace {

// The read-outs' width, so the dialog's values read like the tool bar's.
constexpr int kValueWidth = 6;

}  // namespace

// Maps each page to its help topic; a value outside the enum falls through to the general contents
// topic.
const char* ProfilePageTopic(ProfilePage page) {
  switch (page) {
    case ProfilePage::AlongX:
      return "Profile_Dialog_X";
    case ProfilePage::AlongY:
      return "Profile_Dialog_Y";
    case ProfilePage::ThroughPoint:
      return "Profile_Dialog_Through_Point";
    case ProfilePage::Diagonal:
      return "Profile_Dialog_Diagonal";
  }
  return "Contents";
}

// Accepts only a whole number of degrees from 0 to kProfileAngleMax, with spaces and tabs allowed
// around it. " 30 " gives 30. "30.5" stops at the dot and "-5" parses but is out of range, so both
// give nothing, as does blank text.
std::optional<int> ParseWholeAngle(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  // Cuts the trailing blanks; the check above guarantees a non-blank, so for "30  " this removes 4
  // - 2 = 2 characters.
  text.remove_suffix(text.size() - (text.find_last_not_of(" \t") + 1));
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 0 || value > kProfileAngleMax) return std::nullopt;
  return value;
}

TProfileDialogModel::TProfileDialogModel(const viewer::TZHolder& map, const DisplayUnits& units, GridCell cursor,
                                         std::vector<viewer::TPointEx> points)
    : map_(map), units_(units), points_(std::move(points)) {
  SetLine(cursor.Line + 1);
  SetColumn(cursor.Column + 1);
  // With no points every choice becomes -1, and point B starts filled only when there are at least
  // two points.
  throughPoint_ = PointIndexOrNone(0);
  pointA_ = PointIndexOrNone(0);
  pointB_ = PointIndexOrNone(1);
}

int TProfileDialogModel::PointIndexOrNone(int index) const {
  return index >= 0 && index < static_cast<int>(points_.size()) ? index : -1;
}

// At least 1, so even on an empty map the clamps below never get a low bound above the high one.
int TProfileDialogModel::LineMax() const { return std::max(1, map_.PointsY); }
int TProfileDialogModel::ColumnMax() const { return std::max(1, map_.PointsX); }

void TProfileDialogModel::SetLine(int line) { line_ = std::clamp(line, 1, LineMax()); }
void TProfileDialogModel::SetColumn(int column) { column_ = std::clamp(column, 1, ColumnMax()); }

std::string TProfileDialogModel::LineYText() const {
  return FormatValueUnit(kValueWidth, (line_ - 1) * static_cast<double>(map_.StepY), units_);
}

std::string TProfileDialogModel::ColumnXText() const {
  return FormatValueUnit(kValueWidth, (column_ - 1) * static_cast<double>(map_.StepX), units_);
}

std::vector<std::string> TProfileDialogModel::PointNames() const {
  std::vector<std::string> names;
  names.reserve(points_.size());
  for (const viewer::TPointEx& point : points_) names.push_back(point.Name);
  return names;
}

void TProfileDialogModel::SetThroughPoint(int index) { throughPoint_ = PointIndexOrNone(index); }
void TProfileDialogModel::SetPointA(int index) { pointA_ = PointIndexOrNone(index); }
void TProfileDialogModel::SetPointB(int index) { pointB_ = PointIndexOrNone(index); }

void TProfileDialogModel::SetOrientation(ProfileOrientation orientation) {
  orientation_ = orientation;
  switch (orientation) {
    case ProfileOrientation::Horizontal:
      SetAngle(0);
      break;
    case ProfileOrientation::Vertical:
      SetAngle(90);
      break;
    case ProfileOrientation::Diagonal:
      SetAngle(45);
      break;
  }
}

// Rewrites the shown text too, so a typed but unaccepted entry is replaced by the clamped number.
void TProfileDialogModel::SetAngle(int degrees) {
  angle_ = std::clamp(degrees, 0, kProfileAngleMax);
  angleText_ = std::to_string(angle_);
}

// Keeps the text as typed, whatever it is; angle_ only follows text that parses, so it holds the
// last whole angle.
void TProfileDialogModel::TypeAngle(std::string_view text) {
  angleText_ = std::string(text);
  if (const std::optional<int> whole = ParseWholeAngle(text)) angle_ = *whole;
}

std::optional<viewer::TGridSpot> TProfileDialogModel::SpotOf(int index) const {
  if (PointIndexOrNone(index) < 0) return std::nullopt;
  const viewer::TPointEx& point = points_[static_cast<std::size_t>(index)];
  return viewer::TGridSpot{point.Index, point.Line};
}

ProfileOkOutcome TProfileDialogModel::Accept(ProfilePage page) {
  ProfileOkOutcome outcome;
  const auto cut = [&outcome](viewer::TCutResult result) {
    outcome.What = ProfileOkOutcome::Kind::Cut;
    outcome.Result = std::move(result);
  };
  switch (page) {
    case ProfilePage::AlongX:
      cut(viewer::XProfile(map_, line_ - 1));
      break;
    case ProfilePage::AlongY:
      cut(viewer::YProfile(map_, column_ - 1));
      break;
    case ProfilePage::ThroughPoint: {
      // A bad entry is not used for a cut: the text goes back to the last valid angle, and the
      // caller learns of the reset instead of getting a cut.
      if (AngleEnabled() && !ParseWholeAngle(angleText_)) {
        angleText_ = std::to_string(angle_);
        outcome.What = ProfileOkOutcome::Kind::AngleReset;
        break;
      }
      const std::optional<viewer::TGridSpot> spot = SpotOf(throughPoint_);
      // Without a valid through-point the outcome returns with no cut.
      if (!spot) break;
      // Horizontal and vertical cuts use the point's own line or column; only the diagonal
      // orientation uses the angle.
      switch (orientation_) {
        case ProfileOrientation::Horizontal:
          cut(viewer::XProfile(map_, spot->Line));
          break;
        case ProfileOrientation::Vertical:
          cut(viewer::YProfile(map_, spot->Column));
          break;
        case ProfileOrientation::Diagonal:
          cut(viewer::ProfileThroughPoint(map_, angle_, *spot));
          break;
      }
      break;
    }
    case ProfilePage::Diagonal: {
      const std::optional<viewer::TGridSpot> a = SpotOf(pointA_);
      const std::optional<viewer::TGridSpot> b = SpotOf(pointB_);
      // The same point twice is no choice of two; two points on one grid
      // point are, and the cut says why it refuses them.
      if (!a || !b || pointA_ == pointB_) break;
      cut(viewer::ProfileBetweenPoints(
          map_, badIfAny_ ? viewer::BadNeighbour::MakesBad : viewer::BadNeighbour::LeftOut, interpolation_, *b,
          *a));
      break;
    }
  }
  return outcome;
}

}  // namespace viewer_ui
