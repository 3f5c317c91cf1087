// The chart's content per graph type: which series carry what, at which x,
// and the two axes, in the normal view (0..1 fractions) and in the extended
// view (pixels and raw counts).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "probeview/lens_words.h"

namespace probeview {

enum class GraphType : std::uint8_t {
  None = 0,
  RawA = 1,
  RawB = 2,
  RawAAndB = 3,
  RawAMinusB = 4,
  RawAPlusB = 5,
  Contrast = 6,
  Frequency = 7,
};
inline constexpr int kGraphTypeCount = 8;

// Out-of-range numbers (a settings record, a stored index) fall back to None.
GraphType GraphTypeOf(int index);
bool NeedsRawA(GraphType type);
bool NeedsRawB(GraphType type);

struct Axis {
  double Min = 0.0;
  double Max = 1.0;
  double Step = 0.1;
  std::string Title;
};

struct GraphAxes {
  Axis Bottom;  // the sample (or frequency) axis
  Axis Left;    // the value axis
  bool LabelsShown = false;  // tick labels only in the extended view
};

GraphAxes AxesOf(GraphType type, bool extendedView, const LensWords& lens);

// The smallest step of 1, 2 or 5 times a power of ten that is at least
// atLeast: tick labels stay short round numbers.
double RoundStep(double atLeast);

// The axis's own step when no more than maxLabels ticks fall on it, else the
// round step that keeps them to maxLabels (at least two), so that labels
// never run into each other however small the chart or large the font.
double FittedStep(const Axis& axis, int maxLabels);

struct Series {
  std::vector<double> X;
  std::vector<double> Y;
};

struct GraphData {
  Series Blue;  // the first series
  Series Red;   // the second series (raw B where shown)
};

// The signals of one tick; empty spans for what was not read.
struct GraphInput {
  std::span<const std::int16_t> RawA;
  std::span<const std::int16_t> RawB;
  std::span<const float> Contrast;
  std::span<const float> Spectrum;
};

// The normal view draws the normalised raw signals only when the lens's
// signal scale is valid; otherwise those series stay empty.
GraphData BuildGraph(GraphType type, bool extendedView, const LensWords& lens, const GraphInput& input);

}  // namespace probeview
