// The roughness parameters of a 100 000-point profile, as ratios measured
// in one run:
//
//   filtered ratio     the parameters over the Gaussian mean line (0.8 mm
//                      cut-off, 1 um spacing: 800 points per cut-off) over
//                      one pass over the same heights (their sum and sum of
//                      squares) (goal: at most 10)
//   unfiltered ratio   the parameters over the least-squares line, same pass
//
// and, for the choice of how the mean line is weighted out, the mean line
// alone three ways: at nodes read between (what the viewer does), every
// point weighted in full, and by FFT (FFTW, plans made beforehand, not
// timed).
//
// --points=N and --cutoff=MM change the profile (quick checks).
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <numbers>
#include <random>
#include <unistd.h>
#include <vector>

#include "viewer/gaussian_profile_filter.h"
#include "viewer/iso_roughness.h"

namespace {

constexpr double kSpacingMm = 0.001;
constexpr int kRepetitions = 21;

// The machine is shared: a run of tens of milliseconds is preempted where
// one of a tenth is not, which would inflate the ratios by the load. The
// thread's own processor time leaves the waits out.
double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double MedianCpuMs(int repetitions, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const double start = CpuMs();
    body();
    times.push_back(CpuMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A measured-looking profile: a slow wave, a random walk of waviness and
// fine roughness.
void FillProfile(std::vector<float>& abscissae, std::vector<float>& heights, int points) {
  std::mt19937 random(5);
  std::normal_distribution<double> normal(0, 1);
  abscissae.resize(static_cast<std::size_t>(points));
  heights.resize(static_cast<std::size_t>(points));
  double walk = 0;
  for (std::size_t i = 0; i < abscissae.size(); ++i) {
    const double x = static_cast<double>(i) * kSpacingMm;
    walk += normal(random) * 2e-5;
    abscissae[i] = static_cast<float>(x);
    heights[i] = static_cast<float>(0.01 * std::sin(x / 7) + walk + normal(random) * 5e-4);
  }
}

// The Gaussian mean line by FFT: the heights zero-padded by one cut-off at
// each end (so that the circular convolution is the straight one), times
// the transform of the same weights; the same points as MeanLine, in the
// interior where no weight falls off.
class TFftMeanLine {
 public:
  TFftMeanLine(std::size_t points, double cutoffMm) {
    halfWidth_ = static_cast<std::size_t>(std::lround(cutoffMm / kSpacingMm));
    size_ = points + 2 * halfWidth_;
    spectrumSize_ = size_ / 2 + 1;
    signal_ = fftw_alloc_real(size_);
    spectrum_ = fftw_alloc_complex(spectrumSize_);
    weights_ = fftw_alloc_complex(spectrumSize_);
    forward_ = fftw_plan_dft_r2c_1d(static_cast<int>(size_), signal_, spectrum_, FFTW_ESTIMATE);
    backward_ = fftw_plan_dft_c2r_1d(static_cast<int>(size_), spectrum_, signal_, FFTW_ESTIMATE);

    const double alphaCutoff = std::sqrt(std::numbers::ln2 / std::numbers::pi) * cutoffMm;
    std::fill(signal_, signal_ + size_, 0.0);
    double sum = 0;
    for (std::size_t k = 0; k <= halfWidth_; ++k) {
      const double u = static_cast<double>(k) * kSpacingMm / alphaCutoff;
      const double w = std::exp(-std::numbers::pi * u * u);
      signal_[k] = w;
      if (k > 0) signal_[size_ - k] = w;
      sum += k > 0 ? 2 * w : w;
    }
    for (std::size_t k = 0; k < size_; ++k) signal_[k] /= sum * static_cast<double>(size_);
    fftw_execute_dft_r2c(forward_, signal_, weights_);
  }
  ~TFftMeanLine() {
    fftw_destroy_plan(forward_);
    fftw_destroy_plan(backward_);
    fftw_free(signal_);
    fftw_free(spectrum_);
    fftw_free(weights_);
  }
  TFftMeanLine(const TFftMeanLine&) = delete;
  TFftMeanLine& operator=(const TFftMeanLine&) = delete;

  void MeanLine(const std::vector<double>& heights, std::vector<double>& meanLine) {
    std::fill(signal_, signal_ + size_, 0.0);
    std::copy(heights.begin(), heights.end(), signal_ + halfWidth_);
    fftw_execute(forward_);
    for (std::size_t k = 0; k < spectrumSize_; ++k) {
      const double re = spectrum_[k][0] * weights_[k][0] - spectrum_[k][1] * weights_[k][1];
      const double im = spectrum_[k][0] * weights_[k][1] + spectrum_[k][1] * weights_[k][0];
      spectrum_[k][0] = re;
      spectrum_[k][1] = im;
    }
    fftw_execute(backward_);
    std::copy(signal_ + halfWidth_, signal_ + halfWidth_ + heights.size(), meanLine.begin());
  }

 private:
  std::size_t halfWidth_ = 0, size_ = 0, spectrumSize_ = 0;
  double* signal_ = nullptr;
  fftw_complex* spectrum_ = nullptr;
  fftw_complex* weights_ = nullptr;
  fftw_plan forward_ = nullptr, backward_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  int points = 100000;
  double cutoffMm = 0.8;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--points=", 9) == 0) points = std::max(1000, std::atoi(argv[i] + 9));
    if (std::strncmp(argv[i], "--cutoff=", 9) == 0) cutoffMm = std::atof(argv[i] + 9);
  }
  std::vector<float> abscissae, heights;
  FillProfile(abscissae, heights, points);

  volatile double sink = 0;
  const double passMs = MedianCpuMs(kRepetitions, [&] {
    double sum = 0, sum2 = 0;
    for (float z : heights) {
      const double v = static_cast<double>(z);
      sum += v;
      sum2 += v * v;
    }
    sink = sum + sum2;
  });

  viewer::TRoughnessInput input;
  input.Abscissae = abscissae;
  input.Heights = heights;
  input.SpacingMm = kSpacingMm;
  input.CutoffMm = cutoffMm;
  const viewer::TRoughnessResult filtered = viewer::IsoRoughness(input);
  if (!filtered.Values) {
    std::fprintf(stderr, "roughness bench: %s\n", filtered.Refusal.c_str());
    return 1;
  }
  const double filteredMs = MedianCpuMs(kRepetitions, [&] { sink = viewer::IsoRoughness(input).Values->Ra; });
  input.CutoffMm.reset();
  const double unfilteredMs = MedianCpuMs(kRepetitions, [&] { sink = viewer::IsoRoughness(input).Values->Ra; });

  std::vector<double> levelled(heights.begin(), heights.end());
  std::vector<double> nodesLine(levelled.size()), meanLine(levelled.size()), fftLine(levelled.size());
  viewer::TGaussianProfileFilter filter(cutoffMm, kSpacingMm);
  const int nodeStep = filter.NodeStep();
  const double nodesMs = MedianCpuMs(kRepetitions, [&] { filter.MeanLine(levelled, nodesLine); });
  filter.SetNodeStep(1);
  const double directMs = MedianCpuMs(5, [&] { filter.MeanLine(levelled, meanLine); });
  TFftMeanLine fft(levelled.size(), cutoffMm);
  const double fftMs = MedianCpuMs(kRepetitions, [&] { fft.MeanLine(levelled, fftLine); });
  // Where no weight falls off the profile, all three give the same line.
  double fftWorst = 0, nodesWorst = 0;
  const auto reach = static_cast<std::size_t>(filter.CutoffPoints());
  for (std::size_t i = reach; i + reach < levelled.size(); ++i) {
    fftWorst = std::max(fftWorst, std::fabs(fftLine[i] - meanLine[i]));
    nodesWorst = std::max(nodesWorst, std::fabs(nodesLine[i] - meanLine[i]));
  }

  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
  const viewer::TRoughness& v = *filtered.Values;
  std::printf("profile of %d points, spacing %g mm, cut-off %g mm (%d points, nodes every %d)\n", points,
              kSpacingMm, cutoffMm, filter.CutoffPoints(), nodeStep);
  std::printf("load average      %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("one pass          %8.3f ms\n", passMs);
  std::printf("filtered          %8.3f ms  Ra %.3g mm, Rz %.3g mm\n", filteredMs, v.Ra, v.Rz);
  std::printf("unfiltered        %8.3f ms\n", unfilteredMs);
  std::printf("filtered ratio    %8.2f   (goal: at most 10)\n", filteredMs / passMs);
  std::printf("unfiltered ratio  %8.2f\n", unfilteredMs / passMs);
  std::printf("mean line alone (doubles in, the whole line out):  nodes %.3f ms, every point %.3f ms, FFT %.3f ms (%.2f and %.2f times the nodes)\n",
              nodesMs, directMs, fftMs, directMs / nodesMs, fftMs / nodesMs);
  std::printf("against every point: nodes differ by %.2g mm at most, FFT by %.2g mm\n", nodesWorst, fftWorst);
  return 0;
}
