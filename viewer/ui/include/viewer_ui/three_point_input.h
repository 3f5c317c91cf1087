#pragma once

#include <array>
#include <optional>
#include <string>

#include "viewer/plane_level.h"
#include "viewer_ui/value_format.h"

namespace viewer {
class TZHolder;
}

namespace viewer_ui {

// The "Three Points" dialog's six fields in the display unit: X and Y of
// point 1, of point 2, of point 3.
using ThreePointTexts = std::array<std::string, 6>;

// The fields before the operator types: three corners of the map, the
// first point at the first column and line, the second at the last column,
// the third at the last line, each with the seven digits a float holds.
ThreePointTexts CornerTexts(const viewer::TZHolder& holder, const DisplayUnits& units);

struct ThreePointCheck {
  std::optional<viewer::TPlane> Plane;  // empty when refused
  std::string Refusal;                  // why, in the display unit
  int Field = -1;                       // 0..5: the field to correct; -1 all three points
};

// Reads the six fields (a decimal point or a decimal comma, blanks around
// the number allowed) and finds the plane through the grid points nearest
// to them, or the reason there is none.
ThreePointCheck CheckThreePoints(const ThreePointTexts& texts, const viewer::TZHolder& holder,
                                 const DisplayUnits& units);

}  // namespace viewer_ui
