#include "viewer/profile_constructions.h"

#include <cmath>
#include <numbers>

namespace viewer {

namespace {

// Angles are stored in single precision; below this the corner is taken as
// straight (an effective radius beyond any part's size).
constexpr double kSmallestCorner = 1e-9;

double DirectionOf(double slope) {
  const double alpha = std::atan(slope);
  return alpha < 0 ? alpha + std::numbers::pi : alpha;
}

}  // namespace

std::optional<double> CrossingAbscissa(const TLineShape& a, const TLineShape& b) {
  const double slopes = a.Slope - b.Slope;
  if (slopes == 0) return std::nullopt;
  const double x = (b.Offset - a.Offset) / slopes;
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

TEffectiveRadius EffectiveRadiusGeometry(EffectiveRadiusType type, double areaMm2, const TLineShape& b,
                                         const TLineShape& a) {
  const std::optional<double> x0 = CrossingAbscissa(a, b);
  const double c = std::fabs(a.AngleDeg - b.AngleDeg) * std::numbers::pi / 360.0;
  if (!x0 || c == 0) return {std::nullopt, kParallelLinesText};
  if (!(areaMm2 > 0) || !std::isfinite(areaMm2)) return {std::nullopt, "The area must be greater than 0."};
  const double e = std::fabs(1.0 / std::tan(c) - (std::numbers::pi / 2 - c));
  const double r = std::sqrt(areaMm2 / e);
  if (!(e > kSmallestCorner) || !std::isfinite(r)) {
    return {std::nullopt, "The lines meet in a straight angle: no circle fits between them."};
  }
  // Along the bisector of the corner the lines' angles span, at the distance
  // that puts both lines at r from the centre. The unit direction is used
  // rather than the bisector's slope, which is infinite for a symmetric
  // corner.
  const double beta = (DirectionOf(a.Slope) + DirectionOf(b.Slope)) / 2;
  const double h = r / std::sin(c);
  double dx = h * std::fabs(std::cos(beta));
  double dz = h * std::sin(beta) * (std::cos(beta) < 0 ? -1.0 : 1.0);
  const bool flip = type == EffectiveRadiusType::Convex ? dz > 0 : dz < 0;
  if (flip) {
    dx = -dx;
    dz = -dz;
  }
  TCircleShape circle;
  circle.CentreX = *x0 + dx;
  circle.CentreZ = a.ValueAt(*x0) + dz;
  circle.Radius = r;
  circle.Side = type == EffectiveRadiusType::Convex ? -1 : 1;
  return {circle, {}};
}

}  // namespace viewer
