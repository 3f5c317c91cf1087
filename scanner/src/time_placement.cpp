#include "scanner/time_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scanner {
namespace {

// A place is taken by interpolation only between two records closer than
// this many record spacings at the line velocity: where the stage stood,
// records pile up on one spot and say nothing about the places beside it.
constexpr double kMostSpacings = 1.5;
// The lag is searched in steps of this share of a period, then refined.
constexpr double kSearchStepsPerPeriod = 8;
// Fewer pairs than this share of a run's records is no comparison.
constexpr double kLeastOverlap = 0.3;
// Between two records rising more steeply than this, the surface has an
// edge: interpolation across it says where a record lies only to within
// a spacing, and would pull the lag off; a slope says it to a fraction.
constexpr double kSteepestSlope = 0.1;

// Travel of the trapezoid t seconds after the stage started.
double TrapezoidAt(const LineMotion& m, double t) {
  if (t <= 0 || m.travelMm <= 0) return 0;
  const double a = m.accelerationMmPerS2;
  double v = m.velocityMmPerS;
  double rampS = v / a;
  double rampMm = v * rampS / 2;
  if (2 * rampMm > m.travelMm) {
    rampMm = m.travelMm / 2;
    rampS = std::sqrt(2 * rampMm / a);
    v = a * rampS;
  }
  const double cruiseS = (m.travelMm - 2 * rampMm) / v;
  if (t < rampS) return a * t * t / 2;
  if (t < rampS + cruiseS) return rampMm + v * (t - rampS);
  const double braking = std::min(t - rampS - cruiseS, rampS);
  return std::min(m.travelMm, rampMm + v * cruiseS + v * braking - a * braking * braking / 2);
}

double MoveDurationS(const LineMotion& m) {
  const double a = m.accelerationMmPerS2;
  const double v = m.velocityMmPerS;
  if (m.travelMm <= 0) return 0;
  if (v * v / a > m.travelMm) return 2 * std::sqrt(m.travelMm / a);
  return m.travelMm / v + v / a;
}

bool Usable(const LineMotion& m) {
  return m.velocityMmPerS > 0 && m.accelerationMmPerS2 > 0 && m.periodS > 0 && m.travelMm >= 0;
}

// The height of a run at a place, interpolated between the two records
// around it (their travels ascending in `travels`); NaN where there is no
// pair of good records close enough.
double HeightAt(std::span<const double> travels, std::span<const double> heights, double place, double spacingMm,
                bool acrossEdges) {
  const auto after = std::lower_bound(travels.begin(), travels.end(), place);
  if (after == travels.begin() || after == travels.end()) return std::numeric_limits<double>::quiet_NaN();
  const auto i = static_cast<std::size_t>(after - travels.begin());
  const double x0 = travels[i - 1];
  const double x1 = travels[i];
  const double h0 = heights[i - 1];
  const double h1 = heights[i];
  if (std::isnan(h0) || std::isnan(h1) || x1 - x0 > kMostSpacings * spacingMm || x1 <= x0 ||
      (!acrossEdges && std::abs(h1 - h0) > kSteepestSlope * (x1 - x0))) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return h0 + (h1 - h0) * (place - x0) / (x1 - x0);
}

struct Agreement {
  double meanSquare = std::numeric_limits<double>::infinity();
  double reliefMm = 0;
};

Agreement AgreementAt(const LineMotion& base, double lagS, std::span<const double> forward,
                      std::span<const double> backward, bool acrossEdges) {
  LineMotion m = base;
  m.lagS = lagS;
  const double spacing = m.velocityMmPerS * m.periodS;
  // The backward run's places, ascending along the forward direction.
  std::vector<double> travels;
  std::vector<double> heights;
  for (std::size_t k = backward.size(); k-- > 0;) {
    travels.push_back(m.travelMm - RecordTravelMm(m, static_cast<std::int32_t>(k)));
    heights.push_back(backward[k]);
  }
  Agreement agreement;
  double sum = 0;
  std::size_t pairs = 0;
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (std::size_t k = 0; k < forward.size(); ++k) {
    const double place = RecordTravelMm(m, static_cast<std::int32_t>(k));
    if (std::isnan(forward[k]) || place <= 0 || place >= m.travelMm) continue;
    const double other = HeightAt(travels, heights, place, spacing, acrossEdges);
    if (std::isnan(other)) continue;
    sum += (forward[k] - other) * (forward[k] - other);
    low = std::min(low, forward[k]);
    high = std::max(high, forward[k]);
    ++pairs;
  }
  const double least = kLeastOverlap * static_cast<double>(std::min(forward.size(), backward.size()));
  if (pairs == 0 || static_cast<double>(pairs) < least) return agreement;
  agreement.meanSquare = sum / static_cast<double>(pairs);
  agreement.reliefMm = high - low;
  return agreement;
}

// The lag at which the runs agree best, in steps of a share of a period,
// then narrowed down by halving; acrossEdges: whether pairs may be
// interpolated across an edge.
std::optional<double> SearchLag(const LineMotion& motion, std::span<const double> forward,
                                std::span<const double> backward, double maxLagS, double minReliefMm,
                                bool acrossEdges) {
  if (!Usable(motion) || !(maxLagS >= 0)) return std::nullopt;
  const double step = motion.periodS / kSearchStepsPerPeriod;
  double bestLag = 0;
  Agreement best;
  for (double lag = 0; lag <= maxLagS; lag += step) {
    const Agreement agreement = AgreementAt(motion, lag, forward, backward, acrossEdges);
    if (agreement.meanSquare < best.meanSquare) {
      best = agreement;
      bestLag = lag;
    }
  }
  if (!std::isfinite(best.meanSquare) || best.reliefMm < minReliefMm) return std::nullopt;
  // Narrowed down around the best step by halving.
  for (double width = step; width > motion.periodS / 1000; width /= 2) {
    for (const double lag : {bestLag - width / 2, bestLag + width / 2}) {
      if (lag < 0) continue;
      const Agreement agreement = AgreementAt(motion, lag, forward, backward, acrossEdges);
      if (agreement.meanSquare < best.meanSquare) {
        best = agreement;
        bestLag = lag;
      }
    }
  }
  return bestLag;
}

}  // namespace

double TravelAt(const LineMotion& motion, double sinceProbeStartS) {
  if (!Usable(motion)) return 0;
  return TrapezoidAt(motion, sinceProbeStartS - motion.lagS);
}

double RecordTravelMm(const LineMotion& motion, std::int32_t record) {
  return TravelAt(motion, static_cast<double>(record + 1) * motion.periodS);
}

std::int32_t RecordsToCover(const LineMotion& motion) {
  if (!Usable(motion)) return 0;
  const double records = std::ceil((motion.lagS + MoveDurationS(motion)) / motion.periodS);
  return static_cast<std::int32_t>(std::clamp(records, 1.0, static_cast<double>(INT32_MAX)));
}

std::vector<std::int32_t> NearestRecords(const LineMotion& motion, std::int32_t records,
                                         std::span<const double> placesMm) {
  std::vector<std::int32_t> nearest(placesMm.size(), -1);
  if (records <= 0) return nearest;
  std::vector<double> travels(static_cast<std::size_t>(records));
  for (std::int32_t k = 0; k < records; ++k) travels[static_cast<std::size_t>(k)] = RecordTravelMm(motion, k);
  for (std::size_t i = 0; i < placesMm.size(); ++i) {
    const auto after = std::lower_bound(travels.begin(), travels.end(), placesMm[i]);
    auto best = after == travels.end() ? after - 1 : after;
    if (after != travels.begin() && after != travels.end() &&
        placesMm[i] - *(after - 1) <= *after - placesMm[i]) {
      best = after - 1;
    }
    nearest[i] = static_cast<std::int32_t>(best - travels.begin());
  }
  return nearest;
}

std::optional<double> LagOfLines(const LineMotion& motion, std::span<const double> forward,
                                 std::span<const double> backward, double maxLagS, double minReliefMm) {
  // Slopes place the records best; a part with edges only is matched on
  // its edges.
  if (std::optional<double> lag = SearchLag(motion, forward, backward, maxLagS, minReliefMm, false)) return lag;
  return SearchLag(motion, forward, backward, maxLagS, minReliefMm, true);
}

}  // namespace scanner
