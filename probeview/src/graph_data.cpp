/*
 * Turns one tick's raw signals, contrast and spectrum into chart series and axes for each graph
 * type. AxesOf and BuildGraph use the same x scale. In the normal view, sample i of n sits at i /
 * n on a 0..1 axis. In the extended view it sits at the lens's first pixel plus four per sample.
 * The spectrum always sits at bin / 1024. RoundStep and FittedStep choose tick spacings that the
 * chart can label without overlap.
 */
#include "probeview/graph_data.h"

#include <algorithm>
#include <cmath>

#include "probeview/signal_analysis.h"

namespace probeview {

namespace {

constexpr double kFrequencyAxisEnd = 0.15;
// X of sample i in the extended view is FirstPixel + 4 i; SampleX and PixelAxis both use it, so
// points and ticks line up.
constexpr double kPixelsPerSample = 4.0;

Axis PixelAxis(bool extendedView, const LensWords& lens) {
  if (!extendedView) return {0.0, 1.0, 0.05, ""};
  const double first = lens.FirstPixel;
  const double last = first + kPixelsPerSample * lens.PixelCount;
  // A lens without a pixel count still gets an axis the chart can draw.
  if (last <= first) return {first, first + 1.0, 1.0, "Pixel"};
  // About ten ticks, but on whole round pixel numbers: a tenth of the end
  // (844.4 for a line of 2111 samples) gives labels too long to stand apart.
  return {first, last, std::max(1.0, RoundStep(last / 10.0)), "Pixel"};
}

// Normal views show reference-relative fractions of the signal scale, so A - B spans -1..1 and A +
// B spans 0..2. Extended views show raw counts: 0..4096 per signal, doubled for the sum and
// mirrored for the difference.
Axis ValueAxis(GraphType type, bool extendedView) {
  const std::string title = extendedView ? "Intensity" : "";
  switch (type) {
    case GraphType::RawAMinusB:
      return extendedView ? Axis{-4096.0, 4096.0, 400.0, title} : Axis{-1.0, 1.0, 0.2, ""};
    case GraphType::RawAPlusB:
      return extendedView ? Axis{0.0, 8192.0, 400.0, title} : Axis{0.0, 2.0, 0.2, ""};
    case GraphType::Contrast:
      return {-1.0, 1.0, 0.2, extendedView ? "Contrast" : ""};
    default:
      return extendedView ? Axis{0.0, 4096.0, 200.0, title} : Axis{0.0, 1.0, 0.1, ""};
  }
}

double SampleX(std::size_t i, std::size_t count, bool extendedView, const LensWords& lens) {
  if (extendedView) return lens.FirstPixel + kPixelsPerSample * static_cast<double>(i);
  return static_cast<double>(i) / static_cast<double>(count);
}

template <typename ValueOf>
Series SampleSeries(std::size_t count, bool extendedView, const LensWords& lens, ValueOf valueOf) {
  Series series;
  series.X.reserve(count);
  series.Y.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    series.X.push_back(SampleX(i, count, extendedView, lens));
    series.Y.push_back(valueOf(i));
  }
  return series;
}

}  // namespace

// Example: 3 has decade 1, and 1 and 2 are too small, so it returns 5. 844.4 has decade 100, and
// 100, 200 and 500 are all too small, so it returns 1000. Zero, negative and non-finite input fall
// back to 1.
double RoundStep(double atLeast) {
  if (!(atLeast > 0.0) || !std::isfinite(atLeast)) return 1.0;
  const double decade = std::pow(10.0, std::floor(std::log10(atLeast)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    // The tolerance keeps 0.2 from becoming 0.5 through rounding in log10.
    if (factor * decade >= atLeast * (1.0 - 1e-9)) return factor * decade;
  }
  return 10.0 * decade;
}

// Example: a span of 8444 with step 1000 would need nine ticks, so with maxLabels 5 the step
// becomes RoundStep(8444 / 4 = 2111), which is 5000. A zero, negative or NaN span keeps the axis's
// own step.
double FittedStep(const Axis& axis, int maxLabels) {
  const double span = axis.Max - axis.Min;
  if (!(span > 0.0)) return axis.Step;
  const int labels = std::max(2, maxLabels);
  if (axis.Step > 0.0 && std::floor(span / axis.Step + 1e-9) + 1.0 <= labels) return axis.Step;
  return RoundStep(span / (labels - 1));
}

GraphType GraphTypeOf(int index) {
  return index >= 0 && index < kGraphTypeCount ? static_cast<GraphType>(index) : GraphType::None;
}

// Contrast and Frequency need both signals because the contrast is computed from A and B.
bool NeedsRawA(GraphType type) { return type != GraphType::None && type != GraphType::RawB; }

bool NeedsRawB(GraphType type) { return type != GraphType::None && type != GraphType::RawA; }

GraphAxes AxesOf(GraphType type, bool extendedView, const LensWords& lens) {
  GraphAxes axes;
  axes.LabelsShown = extendedView;
  if (type == GraphType::Frequency) {
    // The spectrum's x runs over 0..1 of the bins, so this axis shows only the bins up to about
    // 0.15 × 1024, roughly bin 153.
    axes.Bottom = {0.0, kFrequencyAxisEnd, kFrequencyAxisEnd / 10.0, extendedView ? "Frequency" : ""};
    axes.Left = {0.0, kFrequencyAxisEnd, kFrequencyAxisEnd / 10.0, extendedView ? "Power" : ""};
    return axes;
  }
  axes.Bottom = PixelAxis(extendedView, lens);
  axes.Left = ValueAxis(type, extendedView);
  return axes;
}

GraphData BuildGraph(GraphType type, bool extendedView, const LensWords& lens, const GraphInput& input) {
  GraphData graph;
  const auto& a = input.RawA;
  const auto& b = input.RawB;
  const double scale = lens.SignalScale();
  const bool normalised = !extendedView;
  // Without a usable scale, the normalised raw series would divide by zero. Contrast and spectrum
  // do not use the scale and are still built.
  if (normalised && !lens.SignalScaleValid() && type >= GraphType::RawA && type <= GraphType::RawAPlusB)
    return graph;
  auto shownA = [&](std::size_t i) {
    // Example: ReferenceA 3000, sample 1000 and scale 2000 give 1.0, the drop below the no-light
    // level as a share of the scale.
    return normalised ? (lens.ReferenceA - a[i]) / scale : static_cast<double>(a[i]);
  };
  auto shownB = [&](std::size_t i) {
    return normalised ? (lens.ReferenceB - b[i]) / scale : static_cast<double>(b[i]);
  };
  // The combined types use only the samples that both reads delivered.
  const std::size_t both = std::min(a.size(), b.size());
  switch (type) {
    case GraphType::None:
      break;
    case GraphType::RawA:
      graph.Blue = SampleSeries(a.size(), extendedView, lens, shownA);
      break;
    case GraphType::RawB:
      graph.Red = SampleSeries(b.size(), extendedView, lens, shownB);
      break;
    case GraphType::RawAAndB:
      graph.Blue = SampleSeries(both, extendedView, lens, shownA);
      graph.Red = SampleSeries(both, extendedView, lens, shownB);
      break;
    case GraphType::RawAMinusB:
      graph.Blue = SampleSeries(both, extendedView, lens, [&](std::size_t i) { return shownA(i) - shownB(i); });
      break;
    case GraphType::RawAPlusB:
      graph.Blue = SampleSeries(both, extendedView, lens, [&](std::size_t i) { return shownA(i) + shownB(i); });
      break;
    case GraphType::Contrast:
      graph.Blue = SampleSeries(input.Contrast.size(), extendedView, lens,
                                [&](std::size_t i) { return static_cast<double>(input.Contrast[i]); });
      break;
    case GraphType::Frequency:
      for (std::size_t k = 0; k < input.Spectrum.size(); ++k) {
        graph.Blue.X.push_back(static_cast<double>(k) / static_cast<double>(kSpectrumBins));
        graph.Blue.Y.push_back(input.Spectrum[k]);
      }
      break;
  }
  return graph;
}

}  // namespace probeview
