#include "viewer/profile_point_ops.h"

#include <algorithm>
#include <cmath>

namespace viewer {

double PerpendicularFootAbscissa(const TLineShape& line, double abscissa, double z) {
  // The projection onto the line's direction (1, slope): no division by the
  // slope, so a level line needs no case of its own.
  const double s = line.Slope;
  return (abscissa + s * (z - line.Offset)) / (1 + s * s);
}

std::optional<double> RadialAbscissa(const TCircleShape& circle, double abscissa, double z) {
  const double dx = abscissa - circle.CentreX;
  const double dz = z - circle.CentreZ;
  const double distance = std::hypot(dx, dz);
  if (!(distance > 0) || !(circle.Radius > 0)) return std::nullopt;
  return circle.CentreX + dx / distance * circle.Radius;
}

std::int16_t ExtensionToReach(double x, double smallest, double largest, std::int16_t current) {
  const double span = largest - smallest;
  if (!(span > 0)) return current;
  const double d = std::min(std::fabs(largest - x), std::fabs(smallest - x));
  const double wanted = std::ceil(d / span * 250 + 100);
  if (std::isnan(wanted)) return current;
  return static_cast<std::int16_t>(std::clamp(wanted, double{kMinLineExtension}, double{kMaxLineExtension}));
}

}  // namespace viewer
