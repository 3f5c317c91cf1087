#include "color_table.h"

#include <algorithm>
#include <cmath>

#include "viewer/color_map.h"
#include "viewer/z_holder.h"

namespace viewer::detail {

namespace {

constexpr int kContourPeriodBins = 800;
constexpr int kContourWidthBins = 80;

std::uint32_t Shade(double value, bool invert) {
  // A share computed in float may overshoot 1 by a rounding; keep the shade
  // a byte.
  const double v = std::clamp(std::nearbyint(value), 0.0, 255.0);
  const auto shade = static_cast<std::uint32_t>(v);
  return invert ? 255u - shade : shade;
}

bool IsContour(const TZHolder& holder, int bin) {
  return holder.ViewMode == 1 && bin % kContourPeriodBins < kContourWidthBins;
}

// Equalised shading: a bin's shade is the share of good points below it.
void FillShading(const TZHolder& holder, ColorTable& table) {
  for (int b = 0; b < kHistogramBins; ++b) {
    const std::uint32_t v =
        Shade(static_cast<double>(holder.Cumulative[static_cast<std::size_t>(b)]) * 255.0, holder.InvertColor);
    table[static_cast<std::size_t>(b)] = IsContour(holder, b) ? kContourColor : RgbPixel(v, v, 0);
  }
}

// Cut levels split the shading at the two cut heights into three bands,
// each stretched over the full shade range by the share of points it holds.
void FillShadingBands(const TZHolder& holder, ColorTable& table) {
  const double g = static_cast<double>(holder.GoodPoints);
  const double minZ = static_cast<double>(holder.MinZ);
  const double binWidth = static_cast<double>(holder.BinWidth);
  const int lo = static_cast<int>(
      std::clamp(std::nearbyint((static_cast<double>(holder.LowerCut) - minZ) / binWidth), 0.0, double{kHistogramBins}));
  const int hi = static_cast<int>(
      std::clamp(std::nearbyint((static_cast<double>(holder.UpperCut) - minZ) / binWidth), -1.0, double{kHistogramBins}));
  auto count = [&](int from, int to) {  // good points in bins from..to
    std::int64_t n = 0;
    for (int b = std::max(from, 0); b <= std::min(to, kHistogramBins - 1); ++b) {
      n += holder.ZHistogram[static_cast<std::size_t>(b)];
    }
    return static_cast<double>(n);
  };
  const double nLo = count(0, lo);
  const double nMid = count(lo + 1, hi - 1);
  const double nHi = count(hi, kHistogramBins - 1);
  auto cumulative = [&](int b) {
    return static_cast<double>(holder.Cumulative[static_cast<std::size_t>(std::min(b, kHistogramBins - 1))]);
  };
  // A band without points shades its (bin-edge) points black.
  auto stretch = [&](double share, double n) { return n > 0 ? share * g / n * 255.0 : 0.0; };
  const bool invert = holder.InvertColor;
  for (int b = 0; b < kHistogramBins; ++b) {
    if (b < lo) {
      table[static_cast<std::size_t>(b)] = RgbPixel(0, Shade(stretch(cumulative(b), nLo), invert), 0);
    } else if (b <= hi) {
      const std::uint32_t v = Shade(stretch(cumulative(b) - cumulative(lo), nMid), invert);
      table[static_cast<std::size_t>(b)] = RgbPixel(v, v, 0);
    } else {
      table[static_cast<std::size_t>(b)] = RgbPixel(Shade(stretch(cumulative(b) - cumulative(hi), nHi), invert), 0, 0);
    }
  }
}

// Linear maps: t = (height of the bin - MinZ) / RangeZ. With cut levels on,
// the map's whole colour range is stretched between the two cut heights
// instead, and heights beyond a cut take the colour of that end: the cuts
// then work as a contrast control and, as with the shading, the
// topographic view shows no contours. Cut heights that meet or cross split
// the map into its two end colours at the lower cut.
void FillLinear(const TZHolder& holder, ColorTable& table) {
  const double minZ = static_cast<double>(holder.MinZ);
  const double binWidth = static_cast<double>(holder.BinWidth);
  double from = minZ;
  double span = static_cast<double>(holder.RangeZ);
  if (holder.CutLevels) {
    from = static_cast<double>(holder.LowerCut);
    span = static_cast<double>(holder.UpperCut) - from;
  }
  for (int b = 0; b < kHistogramBins; ++b) {
    const double offset = minZ + b * binWidth - from;
    double t = span > 0 ? offset / span : (offset < 0 ? 0.0 : 1.0);
    if (holder.InvertColor) t = 1.0 - std::clamp(t, 0.0, 1.0);
    const bool contour = !holder.CutLevels && IsContour(holder, b);
    table[static_cast<std::size_t>(b)] = contour ? kContourColor : LinearMapColor(holder.ColorMap, t);
  }
}

}  // namespace

void FillColorTable(const TZHolder& holder, ColorTable& table) {
  table[kBadSlot] = kBadPointColor;
  if (holder.ColorMap != ColorMap::Shading) {
    FillLinear(holder, table);
  } else if (holder.CutLevels) {
    FillShadingBands(holder, table);
  } else {
    FillShading(holder, table);
  }
}

}  // namespace viewer::detail
