/*
 * Turns the two raw probe signals into a mean-free contrast trace, takes its power spectrum with
 * FFTW and summarises that spectrum. ComputeContrast subtracts each raw sample from its lens
 * reference and forms (a - b) / (a + b) wherever the summed signal clears the dark threshold. It
 * then removes the trace's mean. SpectrumTransform allocates its FFTW buffers and plan once,
 * behind the Plan struct, and frees them on destruction. Each Compute call zero-pads the contrast
 * into that buffer, runs the plan, folds the complex terms into per-bin power and hands the power
 * to NormaliseSpectrum, which scales it to unit sum and measures band shares and the peak.
 */
#include "probeview/signal_analysis.h"

#include <fftw3.h>

#include <algorithm>
#include <numeric>

namespace probeview {

namespace {

// A summed signal this close to the references is dark noise, not contrast.
constexpr int kDarkSignalCounts = 20;
// Every bin is divided by this constant, so it cancels out in NormaliseSpectrum whenever the total
// is non-zero.
constexpr float kPowerScale = 256.0F;
// The band edges are inclusive. WLow sums bins 0..17, which is 18 bins, and WHigh runs from bin
// 280 to the last bin.
constexpr std::size_t kWLowLastBin = 17;
constexpr std::size_t kWHighFirstBin = 280;
// Ecp sums the peak bin and up to 5 bins on each side, so at most 11 bins.
constexpr std::size_t kEcpHalfWidth = 5;

// Both ends are inclusive, hence the + 1 on last. The caller must keep first <= last <
// kSpectrumBins.
float SumBins(const std::array<float, kSpectrumBins>& power, std::size_t first, std::size_t last) {
  return std::accumulate(power.begin() + static_cast<std::ptrdiff_t>(first),
                         power.begin() + static_cast<std::ptrdiff_t>(last) + 1, 0.0F);
}

}  // namespace

// Only the shorter signal's length is used, and extra samples in the longer one are ignored. For
// example, references 3000/3100 with raw 2500/3000 give a = 500 and b = 100, so the contrast is
// 400 / 600 = 0.667 before the mean is taken off.
std::vector<float> ComputeContrast(const LensWords& lens, std::span<const std::int16_t> rawA,
                                   std::span<const std::int16_t> rawB) {
  const std::size_t count = std::min(rawA.size(), rawB.size());
  std::vector<float> contrast(count, 0.0F);
  // An empty input returns an empty vector, which also avoids dividing by a zero count below.
  if (count == 0) return contrast;
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const int a = lens.ReferenceA - rawA[i];
    const int b = lens.ReferenceB - rawB[i];
    if (a + b > kDarkSignalCounts) contrast[i] = static_cast<float>(a - b) / static_cast<float>(a + b);
    sum += static_cast<double>(contrast[i]);
  }
  // The sum is kept in double so rounding does not build up over long traces. Subtracting the mean
  // removes the constant part that would otherwise dominate bin 0 of the spectrum.
  const auto mean = static_cast<float>(sum / static_cast<double>(count));
  for (float& value : contrast) value -= mean;
  return contrast;
}

// Works in place. Power values are sums of squares and so never negative, which means a zero total
// can only come from an all-zero spectrum. That spectrum is left unscaled, and every statistic
// comes out 0 with PeakBin 0.
SpectrumStatistics NormaliseSpectrum(std::array<float, kSpectrumBins>& power) {
  const float total = std::accumulate(power.begin(), power.end(), 0.0F);
  if (total != 0.0F)
    for (float& bin : power) bin /= total;
  SpectrumStatistics statistics;
  statistics.WLow = SumBins(power, 0, kWLowLastBin);
  statistics.WHigh = SumBins(power, kWHighFirstBin, kSpectrumBins - 1);
  // std::max_element returns the first of equal maxima, so ties resolve to the lowest bin.
  statistics.PeakBin = static_cast<std::size_t>(std::max_element(power.begin(), power.end()) - power.begin());
  // The window is clipped at both ends of the spectrum. A peak at bin 3 sums bins 0..8, and a peak
  // in the last bin sums the last six bins.
  const std::size_t first = statistics.PeakBin > kEcpHalfWidth ? statistics.PeakBin - kEcpHalfWidth : 0;
  const std::size_t last = std::min(statistics.PeakBin + kEcpHalfWidth, kSpectrumBins - 1);
  statistics.Ecp = SumBins(power, first, last);
  return statistics;
}

// The plan is bound to these two exact buffers. Samples holds kSpectrumPoints real inputs, and
// Terms holds the kSpectrumPoints / 2 + 1 complex outputs of a real-to-complex transform.
struct SpectrumTransform::Plan {
  float* Samples = nullptr;
  fftwf_complex* Terms = nullptr;
  fftwf_plan Forward = nullptr;
};

// Compute must write into Samples and read from Terms, because fftwf_execute always transforms the
// buffers the plan was made with.
SpectrumTransform::SpectrumTransform() : plan_(std::make_unique<Plan>()) {
  plan_->Samples = fftwf_alloc_real(kSpectrumPoints);
  plan_->Terms = fftwf_alloc_complex(kSpectrumPoints / 2 + 1);
  // Estimating keeps the first tick quick; at 2048 points a measured plan
  // would gain nothing the operator could see.
  plan_->Forward = fftwf_plan_dft_r2c_1d(static_cast<int>(kSpectrumPoints), plan_->Samples, plan_->Terms,
                                         FFTW_ESTIMATE);
}

// The plan is destroyed before the buffers it refers to are freed.
SpectrumTransform::~SpectrumTransform() {
  fftwf_destroy_plan(plan_->Forward);
  fftwf_free(plan_->Terms);
  fftwf_free(plan_->Samples);
}

// Contrast longer than kSpectrumPoints is truncated, and anything shorter is zero-padded. A
// 600-sample trace copies 599 values and leaves the rest of the buffer at zero.
Spectrum SpectrumTransform::Compute(std::span<const float> contrast) {
  const std::size_t used = std::min(contrast.size(), kSpectrumPoints);
  // Only the first count - 1 values are transformed, so that the spectra
  // stay comparable with those the station has always shown.
  const std::size_t copied = used > 0 ? used - 1 : 0;
  // The whole buffer is cleared on every call. Otherwise samples from an earlier, longer trace
  // would stay in the padding.
  std::fill(plan_->Samples, plan_->Samples + kSpectrumPoints, 0.0F);
  std::copy_n(contrast.begin(), copied, plan_->Samples);
  fftwf_execute(plan_->Forward);

  Spectrum spectrum;
  const fftwf_complex* terms = plan_->Terms;
  // Bin 0 combines the real part of term 0 with the real part of term kSpectrumBins. kSpectrumBins
  // must not exceed kSpectrumPoints / 2, or the second read falls outside Terms.
  const float zero = terms[0][0];
  const float highest = terms[kSpectrumBins][0];
  spectrum.Power[0] = (zero * zero + highest * highest) / kPowerScale;
  // Bins 1 onwards are plain squared magnitudes, re^2 + im^2, scaled by kPowerScale.
  for (std::size_t k = 1; k < kSpectrumBins; ++k)
    spectrum.Power[k] = (terms[k][0] * terms[k][0] + terms[k][1] * terms[k][1]) / kPowerScale;
  spectrum.Statistics = NormaliseSpectrum(spectrum.Power);
  return spectrum;
}

}  // namespace probeview
