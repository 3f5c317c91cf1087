#include "viewer_ui/axis_ticks.h"

#include <algorithm>
#include <cmath>

namespace viewer_ui {

namespace {

// The smallest of 1, 2, 5 times a power of ten that is at least `least`.
double RoundStepAtLeast(double least) {
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  for (const double mantissa : {1.0, 2.0, 5.0, 10.0}) {
    if (mantissa * power >= least * (1 - 1e-12)) return mantissa * power;
  }
  return 10.0 * power;
}

}  // namespace

std::vector<AxisTick> RoundTicks(double valueAtStart, double valueAtEnd, double lengthPx, double minSpacingPx) {
  std::vector<AxisTick> ticks;
  const double span = valueAtEnd - valueAtStart;
  if (!std::isfinite(valueAtStart) || !std::isfinite(valueAtEnd) || !(lengthPx > 0) || span == 0) {
    return ticks;
  }
  const double step = RoundStepAtLeast(std::fabs(span) * std::max(minSpacingPx, 1.0) / lengthPx);
  const double low = std::min(valueAtStart, valueAtEnd);
  const double high = std::max(valueAtStart, valueAtEnd);
  // Multiples of the step as k * step, so that zero comes out as exactly 0.
  const auto first = static_cast<long long>(std::ceil(low / step - 1e-9));
  const auto last = static_cast<long long>(std::floor(high / step + 1e-9));
  for (long long k = first; k <= last; ++k) {
    const double value = static_cast<double>(k) * step;
    ticks.push_back({(value - valueAtStart) / span * lengthPx, value});
  }
  if (span < 0) std::reverse(ticks.begin(), ticks.end());
  return ticks;
}

std::vector<AxisTick> ReadableTicks(double valueAtStart, double valueAtEnd, double lengthPx,
                                    const std::function<int(double value)>& labelWidthPx, int gapPx) {
  // Walk up the round steps (1, 2, 5, 10, ...) from the finest one a pixel
  // apart; the step only has to pass its labels' width once.
  double spacing = 1;
  std::vector<AxisTick> ticks;
  for (int round = 0; round < 40; ++round) {
    ticks = RoundTicks(valueAtStart, valueAtEnd, lengthPx, spacing);
    if (ticks.size() < 2) return ticks;
    int widest = 0;
    for (const AxisTick& tick : ticks) widest = std::max(widest, labelWidthPx(tick.Value));
    const double step = std::fabs(ticks[1].PositionPx - ticks[0].PositionPx);
    if (widest + gapPx <= step) return ticks;
    spacing = step * 1.0001;
  }
  return ticks;
}

AxisEnds EndsOfCells(double firstCentre, double lastCentre, int cells) {
  if (cells < 2) return {firstCentre, firstCentre};
  const double half = (lastCentre - firstCentre) / (cells - 1) / 2;
  return {firstCentre - half, lastCentre + half};
}

std::vector<PlacedLabel> PlaceLabels(const std::vector<AxisTick>& ticks, const std::vector<int>& widthsPx,
                                     int lengthPx, int titleWidthPx, int gapPx) {
  std::vector<PlacedLabel> placed;
  const int limit = lengthPx - (titleWidthPx > 0 ? titleWidthPx + gapPx : 0);
  int freeFrom = 0;
  for (std::size_t i = 0; i < ticks.size() && i < widthsPx.size(); ++i) {
    const int width = widthsPx[i];
    if (ticks[i].PositionPx < 0 || ticks[i].PositionPx > limit || width > limit) continue;
    // A tick near an end keeps its label by sliding it inward, the way a
    // ruler's end mark is read.
    const int centred = static_cast<int>(std::lround(ticks[i].PositionPx - width / 2.0));
    const int left = std::clamp(centred, 0, limit - width);
    if (left < freeFrom) continue;
    placed.push_back({i, left});
    freeFrom = left + width + gapPx;
  }
  return placed;
}

std::string AxisTitle(std::string_view name, std::string_view unit, bool growsAlong) {
  std::string title(name);
  if (!unit.empty()) title += " " + std::string(unit);
  return growsAlong ? title + " \u2192" : "\u2190 " + title;
}

}  // namespace viewer_ui
