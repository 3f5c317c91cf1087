// What the probe makes of the light coming back from the part: the measured
// distance with its noise, the signal figures, saturation, out-of-range, and
// the raw detector signals.
//
// Noise model (one standard deviation, millimetres):
//   sigma = span(lens) * kBaseSigmaPerSpan * (1 + kSlopeGain * |slope|) * sqrt(kReferencePower / power)
// where slope is the part's local gradient (dimensionless) and power the
// source power 0..63 plus the fine power / 64. The noise is Gaussian from a
// seeded generator and clipped to +-kNoiseClipSigmas sigma, as the
// detector's bounded noise is: every valid record lies within 3 sigma of
// the truth.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "station/part_model.h"
#include "station/probe_head.h"
#include "station/probe_records.h"

namespace station {

// One exposure of the detector.
struct ProbeSample {
  bool valid = false;         // light came back from inside the working range
  double distanceMm = 0.0;    // with noise; 0 when not valid
  // Rough distance estimate: the noiseless distance in coarse steps, also
  // outside the working range (that is what it is for); 0 over a hole or
  // without light.
  double roughDistanceMm = 0.0;
  uint16_t snr = 0;           // 0..1023, 0 when not valid
  uint16_t sat = 0;           // saturated pixels
  uint16_t total = 0;         // 0..32767
};

enum class RawChannel { A, B };

class ProbeModel {
 public:
  static constexpr uint64_t kDefaultSeed = 0x5EED0F9B0BEULL;
  static constexpr double kBaseSigmaPerSpan = 2e-4;  // 0.2 µm on a 1 mm lens
  static constexpr double kSlopeGain = 20.0;
  static constexpr double kReferencePower = 40.0;
  static constexpr double kNoiseClipSigmas = 3.0;
  // Steps of the rough distance estimate, as a share of the lens's span.
  static constexpr double kRoughStepPerSpan = 1.0 / 64.0;
  // Half the distance over which the local slope is taken.
  static constexpr double kSlopeBaseMm = 0.01;

  explicit ProbeModel(uint64_t seed = kDefaultSeed) : random_(seed) {}
  void Reseed(uint64_t seed) { random_.seed(seed); }

  // The part's gradient magnitude at (x, y), by central differences over
  // +-kSlopeBaseMm; one-sided beside a hole, 0 when both sides are holes.
  static double SlopeAt(const PartModel& part, double xMm, double yMm);
  // The sigma of the noise at (x, y) with the head's active lens and power;
  // 0 without light (power 0).
  static double ExpectedSigma(const PartModel& part, const ProbeHead& head, double xMm, double yMm);

  // One exposure with the probe over (x, y) and raised zMm above its
  // nominal height: the distance is the lens's upper range end minus the
  // height plus z. Draws one noise value.
  ProbeSample Measure(const PartModel& part, const ProbeHead& head, double xMm, double yMm, double zMm);

  // kRawSamples 16-bit little-endian samples of one detector line (or the
  // kRawTruncatedSamples around the peak): a base line with one peak whose
  // position follows the distance across the working range and whose height
  // follows the total signal, flat-topped at the detector's full scale when
  // pixels saturate; no peak for an invalid sample.
  static std::vector<uint8_t> RawSignal(RawChannel channel, bool truncated, const ProbeSample& sample, LensRange range);

 private:
  double Gaussian();

  std::mt19937_64 random_;
};

}  // namespace station
