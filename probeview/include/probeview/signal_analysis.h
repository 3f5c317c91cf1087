// Contrast of the two raw signals and the power spectrum of the contrast,
// with the spectrum's three statistics.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "probeview/lens_words.h"

namespace probeview {

inline constexpr std::size_t kRawSampleCapacity = 2112;  // 4224 bytes of 16-bit samples
inline constexpr std::size_t kSpectrumPoints = 2048;
inline constexpr std::size_t kSpectrumBins = 1024;

// Contrast of sample i is (A' - B') / (A' + B') with A' = ReferenceA - a[i],
// B' = ReferenceB - b[i]; a sample whose summed signal A' + B' is at most 20
// counts is noise and counts as 0.  The mean of all values (zeros included)
// is then removed.  The count is the shorter of the two signals; empty in,
// empty out.
std::vector<float> ComputeContrast(const LensWords& lens, std::span<const std::int16_t> rawA,
                                   std::span<const std::int16_t> rawB);

struct SpectrumStatistics {
  float WLow = 0.0F;   // share of bins 0..17
  float WHigh = 0.0F;  // share of bins 280..1023
  float Ecp = 0.0F;    // share of the 11 bins around the largest (cut at both ends)
  std::size_t PeakBin = 0;  // the first largest bin
};

struct Spectrum {
  std::array<float, kSpectrumBins> Power{};  // normalised to sum 1 (all zero stays zero)
  SpectrumStatistics Statistics;
};

// A 2048-point single-precision real transform, planned once.  The contrast
// minus its last value, zero-padded to 2048 samples, is transformed; bin 0
// holds the zero- and the highest-frequency terms together, bins 1..1023 the
// others, each as (re² + im²) / 256, then normalised.  More than 2048
// contrast values: the first 2048 are used.  Not thread-safe (one per view).
class SpectrumTransform {
 public:
  SpectrumTransform();
  ~SpectrumTransform();
  SpectrumTransform(const SpectrumTransform&) = delete;
  SpectrumTransform& operator=(const SpectrumTransform&) = delete;

  Spectrum Compute(std::span<const float> contrast);

 private:
  struct Plan;
  std::unique_ptr<Plan> plan_;
};

// The normalisation and statistics alone, for bins computed elsewhere.
SpectrumStatistics NormaliseSpectrum(std::array<float, kSpectrumBins>& power);

}  // namespace probeview
