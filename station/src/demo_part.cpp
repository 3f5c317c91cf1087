#include "station/demo_part.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace station {
namespace {

bool Inside(double value, double low, double high) { return value >= low && value <= high; }

// Two crossed waves and one oblique wave of a few micrometres, at wavelengths
// a lateral resolution of some ten micrometres resolves; their amplitudes
// add up to kRoughnessAmplitudeMm.
double Roughness(double xMm, double yMm) {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  return 0.0020 * std::sin(kTwoPi * xMm / 0.37) * std::sin(kTwoPi * yMm / 0.53) +
         0.0015 * std::sin(kTwoPi * (xMm + 0.6 * yMm) / 0.91);
}

double CapHeight(double xMm, double yMm) {
  const double r2 = (xMm - DemoPart::kCapCentreXMm) * (xMm - DemoPart::kCapCentreXMm) +
                    (yMm - DemoPart::kCapCentreYMm) * (yMm - DemoPart::kCapCentreYMm);
  constexpr double kR = DemoPart::kCapRadiusOfCurvatureMm;
  if (r2 >= kR * kR) return 0.0;
  return std::max(0.0, std::sqrt(kR * kR - r2) - (kR - DemoPart::kCapHeightMm));
}

}  // namespace

std::optional<double> DemoPart::HeightAtMm(double xMm, double yMm) const {
  if (!Inside(xMm, 0.0, kRegionWidthMm) || !Inside(yMm, 0.0, kRegionDepthMm)) return kBaseMm;
  double height = kBaseMm;
  if (Inside(xMm, kBlockMinXMm, kBlockMaxXMm) && Inside(yMm, kBlockMinYMm, kBlockMaxYMm)) height += kStepMm;
  height += CapHeight(xMm, yMm);
  if (Inside(xMm, kTiltMinXMm, kTiltMaxXMm) && Inside(yMm, kTiltMinYMm, kTiltMaxYMm)) {
    height += kTiltSlope * (xMm - kTiltMinXMm);
  }
  return height + Roughness(xMm, yMm);
}

}  // namespace station
