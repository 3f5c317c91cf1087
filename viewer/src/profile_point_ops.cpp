#include "viewer/profile_point_ops.h"

#include <algorithm>
#include <cmath>

#include "viewer/z_holder.h"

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

TSphereCentre AddSphereCentre(TPointExList& areaPoints, const TZHolder& mainHolder, const TCircleCentres& centres,
                              bool continueConfirmed) {
  if (centres.Code == CentresCode::None) return {SphereCentreOutcome::NotEnoughCircles, kNotEnoughCirclesText};
  if (centres.Code == CentresCode::Few && !continueConfirmed) {
    return {SphereCentreOutcome::AskToContinue, kFewCirclesText};
  }
  const auto cellOf = [](double at, float step, std::int32_t cells) -> std::optional<std::int32_t> {
    if (!(step > 0)) return std::nullopt;
    const double cell = std::round(at / static_cast<double>(step));
    if (!(cell >= 0 && cell < cells)) return std::nullopt;
    return static_cast<std::int32_t>(cell);
  };
  const std::optional<std::int32_t> column = cellOf(centres.X, mainHolder.StepX, mainHolder.PointsX);
  const std::optional<std::int32_t> line = cellOf(centres.Y, mainHolder.StepY, mainHolder.PointsY);
  if (!column || !line) return {SphereCentreOutcome::OutsideMap, "The sphere centre lies outside the map."};
  if (areaPoints.Full()) return {SphereCentreOutcome::ListFull, {}};
  if (!AddPointAtCell(areaPoints, mainHolder, *line, *column)) {
    return {SphereCentreOutcome::OutsideMap, "The sphere centre lies outside the map."};
  }
  const std::int32_t id = areaPoints.Items().back().Id;
  areaPoints.Update([&](TPointEx& point) {
    if (point.Id != id) return;
    point.X = static_cast<float>(centres.X);
    point.Y = static_cast<float>(centres.Y);
  });
  return {SphereCentreOutcome::Added, {}};
}

}  // namespace viewer
