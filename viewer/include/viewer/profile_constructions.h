#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace viewer {

// The shapes the constructions work on, in the profile's plane: abscissa
// along the profile and height, both mm.
struct TLineShape {
  double Slope = 0;
  double Offset = 0;    // height at abscissa 0
  double AngleDeg = 0;  // atan(Slope) in degrees, in [0, 180)
  double ValueAt(double x) const { return Slope * x + Offset; }
};

// The upper half (Side -1) or the lower half (Side +1) of a circle.
struct TCircleShape {
  double CentreX = 0;
  double CentreZ = 0;
  double Radius = 0;
  int Side = 1;
};

inline constexpr const char* kParallelLinesText = "The lines are parallel: they do not cross.";

// Where two lines cross; none for parallel lines (equal slopes, or a
// crossing too far away to be a number).
std::optional<double> CrossingAbscissa(const TLineShape& a, const TLineShape& b);

// "Convex" rounds a ridge: the circle lies below the crossing and its upper
// half is drawn. "Cocave" (the operator's word) rounds a groove: above, lower
// half.
enum class EffectiveRadiusType : std::uint8_t { Convex = 0, Concave = 1 };

// The circle tangent to both lines that cuts off `areaMm2` in their corner:
// the corner's half angle c is half the difference of the lines' angles, the
// cut-off area of a circle of radius r there is r^2 (cot c - (pi/2 - c)).
// Refused (with the reason) for parallel lines, for an area that is not
// positive, and for lines that meet in a straight angle (no corner to fit).
struct TEffectiveRadius {
  std::optional<TCircleShape> Circle;
  std::string Refusal;
};
TEffectiveRadius EffectiveRadiusGeometry(EffectiveRadiusType type, double areaMm2, const TLineShape& b,
                                         const TLineShape& a);

}  // namespace viewer
