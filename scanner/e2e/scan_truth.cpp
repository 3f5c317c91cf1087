/*
 * Works out where in the world each grid point of a job was measured and compares the measured
 * heights with the part's true heights there. GeometryOfJob copies the job's region, grid and
 * path, and the caller then fills in directions, mode and windows. PlaceOf turns a line and column
 * into an X range and a Y place. TruthOver samples the part over that place for its height range,
 * its hole flags and its largest sigma. CompareWithTruth sends every stored point through these
 * two steps and counts how each one fares.
 */
#include "scan_truth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "station/probe_model.h"

namespace e2e {
namespace {

// Fine enough to see the demo part's steps and its roughness's crests.
constexpr double kSampleStepMm = 0.002;
// Each of the three fault lists keeps at most 6 descriptions, so firstFaults holds at most 18.
constexpr std::size_t kFaultsKept = 6;
// The probe's detector is read out every 125 us: a record's exposure ends
// up to that long after its trigger.
constexpr double kExposureS = 125e-6;
// A record carries its distance as a float32 (some 2e-7 mm apart near the
// lens's range) and the job its height as one: a height that lies on the
// 3 sigma bound may read that far beyond it.
constexpr double kFloatSlackMm = 1e-6;

// Text longer than the 320-byte buffer is cut short by snprintf. A bad z prints as "bad 0.000000"
// because its stored value is no height.
std::string Describe(std::int32_t line, std::int32_t column, const PointPlace& place, float z,
                     const PlaceTruth& truth, const char* what) {
  char text[320];
  std::snprintf(text, sizeof text,
                "line %d column %d (world X %.4f..%.4f mm, Y %.4f mm): %s: measured %s%.6f mm, "
                "truth %.6f..%.6f mm, sigma %.6f mm",
                line, column, place.xLowMm, place.xHighMm, place.yMm, what, jobfile::IsBadZ(z) ? "bad " : "",
                jobfile::IsBadZ(z) ? 0.0 : static_cast<double>(z), truth.minMm, truth.maxMm, truth.sigmaMm);
  return text;
}

}  // namespace

// Any raw flag at all makes the geometry point by point. pulsesPerPoint and placedWindowMm stay
// empty and the windows stay zero until the caller sets them.
ScanGeometry GeometryOfJob(const jobfile::TJob& job, int xDirection, int yDirection) {
  ScanGeometry g;
  g.startXMm = static_cast<double>(job.StartX);
  g.lengthXMm = static_cast<double>(job.LengthX);
  g.startYMm = static_cast<double>(job.StartY);
  g.widthYMm = static_cast<double>(job.WidthY);
  g.pointsX = job.PointsX;
  g.pointsY = job.PointsY;
  g.xDirection = xDirection;
  g.yDirection = yDirection;
  g.snake = job.ScanPath == jobfile::kScanPathSnake;
  g.pointByPoint = job.RawFlags != 0;
  return g;
}

PointPlace PlaceOf(const ScanGeometry& g, std::int32_t line, std::int32_t column) {
  PointPlace place;
  // A one-line scan has no Y step, which avoids dividing by zero. For example, 30 mm over 16 lines
  // gives a step of 2 mm.
  const double stepY = g.pointsY < 2 ? 0.0 : g.widthYMm / (g.pointsY - 1);
  place.yMm = g.startYMm + g.yDirection * line * stepY;
  place.yWindowMm = g.yWindowMm;
  if (g.pointByPoint) {
    // The stage stands still at each point; the lines all run one way.
    const double stepX = g.pointsX < 2 ? 0.0 : g.lengthXMm / (g.pointsX - 1);
    // The column is mirrored when the first line runs towards +X. For example, with 10 points and
    // xDirection +1, column 0 is point 9.
    const std::int32_t point = g.xDirection > 0 ? g.pointsX - 1 - column : column;
    const double at = g.startXMm + g.xDirection * point * stepX;
    place.xLowMm = at - g.pulseWindowMm;
    place.xHighMm = at + g.pulseWindowMm;
    return place;
  }
  // On a snake path, odd lines run the other way and start at the far end, startX + xDirection *
  // lengthX.
  const bool turned = g.snake && line % 2 == 1;
  const int direction = turned ? -g.xDirection : g.xDirection;
  const double lineStart = turned ? g.startXMm + g.xDirection * g.lengthXMm : g.startXMm;
  const std::int32_t record = direction > 0 ? g.pointsX - 1 - column : column;
  double nominal = 0;
  // A placed window takes precedence over the pulse and time windows. It ignores the snake turn
  // and uses the first line's grid in PointsX - 1 steps; for example, 40 mm over 80 points gives a
  // step of 40/79 mm.
  if (g.placedWindowMm) {
    const std::int32_t firstRecord = g.xDirection > 0 ? g.pointsX - 1 - column : column;
    const double stepX = g.pointsX < 2 ? 0.0 : g.lengthXMm / (g.pointsX - 1);
    nominal = g.startXMm + g.xDirection * firstRecord * stepX;
    place.xLowMm = nominal - *g.placedWindowMm;
    place.xHighMm = nominal + *g.placedWindowMm;
    return place;
  }
  if (g.pulsesPerPoint) {
    // Every line, whichever way it runs, takes its records on the places
    // of the first line's.
    const std::int32_t firstRecord = g.xDirection > 0 ? g.pointsX - 1 - column : column;
    // With 1250 pulses per point at 2000 pulses per mm, records lie 0.625 mm apart, and record 0
    // lies 0.625 mm from the start.
    nominal = g.startXMm + g.xDirection * (firstRecord + 1) * *g.pulsesPerPoint / g.encoderPulsesPerMm;
    place.xLowMm = nominal - g.pulseWindowMm;
    place.xHighMm = nominal + g.pulseWindowMm;
    return place;
  }
  // For example, 40 mm over 80 points gives a 0.5 mm step, so record 0 lies 0.5 mm into the line.
  // "Behind" lies towards the line's start, and min/max put the bounds in order whichever way the
  // line runs.
  nominal = lineStart + direction * (record + 1) * g.lengthXMm / g.pointsX;
  const double behind = nominal - direction * g.timeBehindMm;
  const double ahead = nominal + direction * g.timeAheadMm;
  place.xLowMm = std::min(behind, ahead);
  place.xHighMm = std::max(behind, ahead);
  return place;
}

double PulseWindowMm(double velocityMmPerS, double encoderPulsesPerMm) {
  // The window is two encoder pulses plus the travel during one exposure. At 20 mm/s, that travel
  // is 20 * 125e-6 = 0.0025 mm.
  return 2.0 / encoderPulsesPerMm + velocityMmPerS * kExposureS;
}

TimeWindow TimeWindowOf(double velocityMmPerS, double accelerationMmPerS2, double latencyS, double stepMm) {
  // Example: v = 5 mm/s, latency 0.01 s, a = 100 mm/s² and a 0.5 mm step give 0.05 + 0.125 + 0.25
  // = 0.425 mm behind and 0.25 mm ahead.
  return TimeWindow{velocityMmPerS * latencyS + velocityMmPerS * velocityMmPerS / (2.0 * accelerationMmPerS2) +
                        stepMm / 2.0,
                    stepMm / 2.0};
}

double NoiseModel::SigmaAt(const station::PartModel& part, double xMm, double yMm) const {
  using station::ProbeModel;
  // Sigma grows with the lens span and the surface slope, and falls with the square root of power
  // over the reference. Four times the reference power halves it.
  return spanMm * ProbeModel::kBaseSigmaPerSpan * (1.0 + ProbeModel::kSlopeGain * ProbeModel::SlopeAt(part, xMm, yMm)) *
         std::sqrt(ProbeModel::kReferencePower / power);
}

PlaceTruth TruthOver(const station::PartModel& part, const NoiseModel& noise, const PointPlace& place) {
  PlaceTruth truth;
  // For example, a 0.01 mm wide range gives 5 steps and 6 samples. A zero-width range gives one
  // sample at xLowMm.
  const auto steps = static_cast<std::int64_t>(std::ceil((place.xHighMm - place.xLowMm) / kSampleStepMm));
  // With a zero Y window, the first entry equals yMm and the loop stops after it, so only one row
  // is sampled.
  const double ys[] = {place.yMm - place.yWindowMm, place.yMm, place.yMm + place.yWindowMm};
  for (const double y : ys) {
    for (std::int64_t s = 0; s <= steps; ++s) {
      const double x = steps == 0 ? place.xLowMm
                                  : place.xLowMm + (place.xHighMm - place.xLowMm) * static_cast<double>(s) /
                                                       static_cast<double>(steps);
      const std::optional<double> height = part.HeightAtMm(x, y);
      if (!height) {
        truth.anyHole = true;
        continue;
      }
      // The first surface sample seeds the range, so the zero defaults never count as heights.
      if (truth.allHole) {
        truth.minMm = truth.maxMm = *height;
      } else {
        truth.minMm = std::min(truth.minMm, *height);
        truth.maxMm = std::max(truth.maxMm, *height);
      }
      truth.allHole = false;
      // Sigma is taken only from samples that have a surface.
      truth.sigmaMm = std::max(truth.sigmaMm, noise.SigmaAt(part, x, y));
    }
    if (place.yWindowMm == 0) break;
  }
  return truth;
}

Comparison CompareWithTruth(const jobfile::TJob& job, const ScanGeometry& geometry,
                            const station::PartModel& part, const NoiseModel& noise) {
  Comparison result;
  std::vector<std::string> invented;
  std::vector<std::string> beyond;
  std::vector<std::string> lost;
  const auto keep = [](std::vector<std::string>& list, std::string text) {
    if (list.size() < kFaultsKept) list.push_back(std::move(text));
  };
  for (std::int32_t line = 0; line < job.PointsY; ++line) {
    for (std::int32_t column = 0; column < job.PointsX; ++column) {
      const float z = job.Z[static_cast<std::size_t>(line) * static_cast<std::size_t>(job.PointsX) +
                            static_cast<std::size_t>(column)];
      const PointPlace place = PlaceOf(geometry, line, column);
      const PlaceTruth truth = TruthOver(part, noise, place);
      const bool bad = jobfile::IsBadZ(z);
      // A place with no surface anywhere must read bad; any height stored there counts as
      // invented.
      if (truth.allHole) {
        ++result.holePoints;
        if (!bad) {
          ++result.inventedPoints;
          keep(invented, Describe(line, column, place, z, truth, "a height over the hole"));
        }
        continue;
      }
      // A place partly over the hole is not counted as measurable, so a bad point there is no
      // loss. A height there is still checked against the surface samples' range.
      if (!truth.anyHole) {
        ++result.measurablePoints;
        if (bad) {
          ++result.measurableLost;
          keep(lost, Describe(line, column, place, z, truth, "bad over the surface"));
        }
      }
      if (bad) continue;
      ++result.goodPoints;
      const double height = static_cast<double>(z);
      // The excess is the distance outside [minMm, maxMm] and is zero inside it. The float slack
      // then absorbs rounding at the bound.
      const double excess =
          height < truth.minMm ? truth.minMm - height : height > truth.maxMm ? height - truth.maxMm : 0.0;
      const double outside = std::max(0.0, excess - kFloatSlackMm);
      // When sigma is zero, any excess counts as 1e9 sigmas, so such a point always lands in the
      // beyond list.
      const double sigmas = truth.sigmaMm > 0 ? outside / truth.sigmaMm : (outside > 0 ? 1e9 : 0.0);
      result.worstSigmas = std::max(result.worstSigmas, sigmas);
      if (sigmas <= station::ProbeModel::kNoiseClipSigmas) {
        ++result.goodWithin;
      } else {
        keep(beyond, Describe(line, column, place, z, truth, "beyond 3 sigma"));
      }
    }
  }
  // The lists are joined in the order invented, beyond, lost, as Comparison documents.
  result.firstFaults = std::move(invented);
  result.firstFaults.insert(result.firstFaults.end(), beyond.begin(), beyond.end());
  result.firstFaults.insert(result.firstFaults.end(), lost.begin(), lost.end());
  return result;
}

}  // namespace e2e
