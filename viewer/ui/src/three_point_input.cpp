/*
 * Converts between the six text fields of three-point levelling and map coordinates. CornerTexts
 * fills the fields from three corners of the map's grid. CheckThreePoints parses the fields back,
 * fits a plane through the points, and returns either that plane or a refusal text with the field
 * to focus. Fields run point 1 X, point 1 Y, point 2 X, and so on, so field / 2 picks the point
 * and field % 2 picks the axis. Shown values are millimetres multiplied by units.Factor, and are
 * divided by it again when read.
 */
#include "viewer_ui/three_point_input.h"

#include <charconv>
#include <cmath>

#include "viewer/z_holder.h"

namespace viewer_ui {

namespace {

// The seven digits a float coordinate holds: 3.9000001 mm shows as 3.9,
// and reads back far within the half step that still finds its grid point.
std::string CoordinateText(double valueMm, const DisplayUnits& units) {
  char text[32];
  // Seven significant digits in general format, written into 32 characters. The result's ptr marks
  // the end, because no terminator is written.
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, valueMm * units.Factor, std::chars_format::general, 7);
  return std::string(text, end.ptr);
}

std::optional<double> ReadNumber(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  // Leading and trailing spaces and tabs are stripped. An all-blank field has already returned
  // nullopt.
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (text.find('.') == std::string::npos) {
    // A decimal comma is accepted only when there is no dot. "3,5" reads as 3.5, while in "1.5,2"
    // the comma stays and the parse below rejects it.
    if (const std::size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  }
  double value = 0;
  const char* end = text.data() + text.size();
  const std::from_chars_result parsed = std::from_chars(text.data(), end, value);
  // Trailing characters, a range error, infinity and NaN all refuse the field.
  if (parsed.ec != std::errc{} || parsed.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FieldName(int field) {
  // For example, field 3 gives "Point 2 Y".
  return "Point " + std::to_string(field / 2 + 1) + (field % 2 == 0 ? " X" : " Y");
}

}  // namespace

ThreePointTexts CornerTexts(const viewer::TZHolder& holder, const DisplayUnits& units) {
  ThreePointTexts texts;
  // A grid with no points, or axis arrays shorter than the point counts, leaves all six texts
  // empty.
  if (holder.PointsX <= 0 || holder.PointsY <= 0 || holder.X().size() < static_cast<std::size_t>(holder.PointsX) ||
      holder.Y().size() < static_cast<std::size_t>(holder.PointsY)) {
    return texts;
  }
  const double firstX = static_cast<double>(holder.X().front());
  const double lastX = static_cast<double>(holder.X()[static_cast<std::size_t>(holder.PointsX - 1)]);
  const double firstY = static_cast<double>(holder.Y().front());
  const double lastY = static_cast<double>(holder.Y()[static_cast<std::size_t>(holder.PointsY - 1)]);
  // Point 1 is the first grid point, point 2 is the far end along X, and point 3 is the far end
  // along Y.
  const double corners[6] = {firstX, firstY, lastX, firstY, firstX, lastY};
  for (std::size_t i = 0; i < 6; ++i) texts[i] = CoordinateText(corners[i], units);
  return texts;
}

ThreePointCheck CheckThreePoints(const ThreePointTexts& texts, const viewer::TZHolder& holder,
                                 const DisplayUnits& units) {
  ThreePointCheck check;
  std::array<viewer::TMapPoint, 3> points;
  for (int field = 0; field < 6; ++field) {
    const std::optional<double> value = ReadNumber(texts[static_cast<std::size_t>(field)]);
    if (!value) {
      check.Field = field;
      // For example: Point 1 X: "abc" is not a number. Parsing stops at the first bad field.
      check.Refusal = FieldName(field) + ": \"" + texts[static_cast<std::size_t>(field)] + "\" is not a number.";
      return check;
    }
    // Display units are converted back to millimetres before the grid lookup.
    const double mm = *value / units.Factor;
    viewer::TMapPoint& point = points[static_cast<std::size_t>(field / 2)];
    (field % 2 == 0 ? point.X : point.Y) = mm;
  }
  const viewer::TThreePointPlane through = viewer::FitPlaneThroughPoints(holder, points);
  if (through.Plane) {
    check.Plane = through.Plane;
    return check;
  }
  const viewer::TPointRefusal& refusal = *through.Refusal;
  check.Refusal = viewer::DescribeRefusal(refusal, units.Factor, units.LengthUnit);
  // A refusal naming a point selects that point's Y field for OutsideY and its X field for any
  // other reason. A negative point leaves Field at its default.
  if (refusal.Point >= 0) {
    check.Field = 2 * refusal.Point + (refusal.Why == viewer::TPointRefusal::Reason::OutsideY ? 1 : 0);
  }
  return check;
}

}  // namespace viewer_ui
