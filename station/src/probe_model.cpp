#include "station/probe_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace station {
namespace {

constexpr double kMaxSnr = 1023.0;
constexpr double kMaxTotal = 32767.0;
constexpr double kAmbientTotal = 150.0;  // stray light when nothing comes back
constexpr double kSaturationOnsetPower = 48.0;
constexpr double kSaturatedPixelsPerPower = 8.0;

constexpr double kRawBaseLine = 300.0;
constexpr double kRawFullScale = 4095.0;  // 12-bit detector
constexpr double kRawPeakWidthSamples = 14.0;
constexpr double kRawMarginSamples = 200.0;
constexpr double kRawPeakForFullTotal = 3600.0;

double EffectivePower(const ProbeHead& head) {
  return static_cast<double>(head.Power()) + static_cast<double>(head.FinePower()) / 64.0;
}

// 1 in the middle of the range, 0.5 at its ends: the detector sees the
// sharpest peak in the middle.
double RangeShape(double distanceMm, LensRange range) {
  if (range.SpanMm() <= 0.0) return 0.0;
  const double u = 2.0 * (distanceMm - range.lowMm) / range.SpanMm() - 1.0;
  return std::clamp(1.0 - 0.5 * u * u, 0.0, 1.0);
}

uint16_t Rounded(double value, double high) { return static_cast<uint16_t>(std::lround(std::clamp(value, 0.0, high))); }

// A small fixed ripple on the raw base line, different from sample to sample.
double Ripple(std::size_t sample) {
  const uint64_t mixed = (static_cast<uint64_t>(sample) + 1) * 0x9E3779B97F4A7C15ULL;
  return static_cast<double>((mixed >> 58U) % 9U) - 4.0;
}

}  // namespace

double ProbeModel::SlopeAt(const PartModel& part, double xMm, double yMm) {
  const auto centre = part.HeightAtMm(xMm, yMm);
  const auto derivative = [&](double dx, double dy) {
    const auto ahead = part.HeightAtMm(xMm + dx, yMm + dy);
    const auto behind = part.HeightAtMm(xMm - dx, yMm - dy);
    const double step = std::hypot(dx, dy);
    if (ahead && behind) return (*ahead - *behind) / (2.0 * step);
    if (centre && ahead) return (*ahead - *centre) / step;
    if (centre && behind) return (*centre - *behind) / step;
    return 0.0;
  };
  return std::hypot(derivative(kSlopeBaseMm, 0.0), derivative(0.0, kSlopeBaseMm));
}

double ProbeModel::ExpectedSigma(const PartModel& part, const ProbeHead& head, double xMm, double yMm) {
  const double power = EffectivePower(head);
  if (power <= 0.0) return 0.0;
  const double span = std::max(head.ActiveRange().SpanMm(), 0.0);
  return span * kBaseSigmaPerSpan * (1.0 + kSlopeGain * SlopeAt(part, xMm, yMm)) * std::sqrt(kReferencePower / power);
}

ProbeSample ProbeModel::Measure(const PartModel& part, const ProbeHead& head, double xMm, double yMm, double zMm) {
  // One draw per exposure, valid or not, so that the noise of a record does
  // not depend on whether the one before it saw the surface.
  const double noise = std::clamp(Gaussian(), -kNoiseClipSigmas, kNoiseClipSigmas);
  ProbeSample sample;
  sample.total = Rounded(kAmbientTotal, kMaxTotal);
  const LensRange range = head.ActiveRange();
  const double power = EffectivePower(head);
  const auto height = part.HeightAtMm(xMm, yMm);
  if (!height || power <= 0.0 || range.SpanMm() <= 0.0) return sample;

  const double trueDistance = range.highMm - *height + zMm;
  const double roughStep = range.SpanMm() * kRoughStepPerSpan;
  sample.roughDistanceMm = std::clamp(std::round(trueDistance / roughStep) * roughStep, range.lowMm - range.SpanMm(),
                                      range.highMm + range.SpanMm());
  if (!range.Contains(trueDistance)) return sample;

  const double slope = SlopeAt(part, xMm, yMm);
  const double shape = RangeShape(trueDistance, range);
  const double slopeShape = 1.0 / (1.0 + 5.0 * slope);
  sample.valid = true;
  sample.distanceMm = trueDistance + noise * ExpectedSigma(part, head, xMm, yMm);
  sample.snr = Rounded(kMaxSnr * shape * slopeShape * power / (power + 10.0), kMaxSnr);
  sample.total = Rounded(kAmbientTotal + kMaxTotal * 0.85 * (power / kMaxPower) * shape * slopeShape, kMaxTotal);
  if (power > kSaturationOnsetPower) {
    sample.sat = Rounded((power - kSaturationOnsetPower) * kSaturatedPixelsPerPower * shape * slopeShape, kMaxSnr);
  }
  return sample;
}

std::vector<uint8_t> ProbeModel::RawSignal(RawChannel channel, bool truncated, const ProbeSample& sample,
                                           LensRange range) {
  double fraction = 0.5;
  if (range.SpanMm() > 0.0) fraction = std::clamp((sample.distanceMm - range.lowMm) / range.SpanMm(), 0.0, 1.0);
  const double span = static_cast<double>(kRawSamples) - 2.0 * kRawMarginSamples;
  // Channel B's peak is mirrored and shifted so that a view of both never
  // shows one peak on top of the other.
  double peak = kRawMarginSamples + fraction * span;
  if (channel == RawChannel::B) peak = static_cast<double>(kRawSamples) - peak - 0.2 * span;

  double amplitude = 0.0;
  if (sample.valid) {
    amplitude = kRawPeakForFullTotal * static_cast<double>(sample.total) / kMaxTotal;
    if (sample.sat > 0) {
      // Tall enough that exactly `sat` samples reach full scale.
      const double halfWidth = static_cast<double>(sample.sat) / 2.0 / kRawPeakWidthSamples;
      amplitude = (kRawFullScale - kRawBaseLine) * std::exp(0.5 * halfWidth * halfWidth);
    }
  }

  std::size_t first = 0;
  std::size_t count = kRawSamples;
  if (truncated) {
    count = kRawTruncatedSamples;
    const auto centre = static_cast<std::size_t>(std::max(peak, 0.0));
    first = std::min(centre > count / 2 ? centre - count / 2 : 0, kRawSamples - count);
  }
  std::vector<uint8_t> bytes(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = (static_cast<double>(first + i) - peak) / kRawPeakWidthSamples;
    const double level = kRawBaseLine + Ripple(first + i) + amplitude * std::exp(-0.5 * x * x);
    PutU16(bytes, 2 * i, Rounded(level, kRawFullScale));
  }
  return bytes;
}

// Box-Muller on 53-bit uniforms, so that the sequence is the same with
// every standard library.
double ProbeModel::Gaussian() {
  constexpr double kScale = 1.0 / 9007199254740992.0;  // 2^-53
  const double u1 = (static_cast<double>(random_() >> 11U) + 1.0) * kScale;  // (0, 1]
  const double u2 = static_cast<double>(random_() >> 11U) * kScale;          // [0, 1)
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

}  // namespace station
