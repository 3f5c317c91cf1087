/*
 * Computes a test part's surface height in millimetres at a point: a flat base, plus a ramp, minus
 * a V groove, plus a raised block and a spherical cap. Points off the footprint get the bare base
 * height.
 */
#include "station/steep_part.h"

#include <algorithm>
#include <cmath>

namespace station {
namespace {

bool Inside(double value, double low, double high) { return value >= low && value <= high; }

}  // namespace

std::optional<double> SteepPart::HeightAtMm(double xMm, double yMm) const {
  double height = kBaseMm;
  if (!Inside(xMm, 0.0, kWidthMm) || !Inside(yMm, 0.0, kDepthMm)) return height;
  if (xMm >= kRampStartXMm && xMm < kRampEndXMm) height += kSlope * (xMm - kRampStartXMm);
  if (Inside(xMm, kGrooveStartXMm, kGrooveEndXMm)) {
    const double middle = (kGrooveStartXMm + kGrooveEndXMm) / 2;
    // The groove's depth is kSlope times the distance to the nearer groove edge: zero at both
    // edges and deepest at the middle.
    height -= kSlope * ((kGrooveEndXMm - kGrooveStartXMm) / 2 - std::abs(xMm - middle));
  }
  if (Inside(xMm, kBlockMinXMm, kBlockMaxXMm) && Inside(yMm, kBlockMinYMm, kBlockMaxYMm)) height += kBlockStepMm;
  const double r2 = (xMm - kCapCentreXMm) * (xMm - kCapCentreXMm) + (yMm - kCapCentreYMm) * (yMm - kCapCentreYMm);
  constexpr double kR = kCapRadiusOfCurvatureMm;
  // The sphere sits so that its centre adds exactly kCapHeightMm (r2 = 0 gives kR - (kR -
  // kCapHeightMm)), and max keeps the outer ring, where the sphere dips below the base, at zero.
  if (r2 < kR * kR) height += std::max(0.0, std::sqrt(kR * kR - r2) - (kR - kCapHeightMm));
  return height;
}

}  // namespace station
