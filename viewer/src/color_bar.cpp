#include "viewer/color_bar.h"

#include <algorithm>
#include <cmath>

#include "color_table.h"
#include "viewer/round_steps.h"
#include "viewer/value_format.h"
#include "viewer/z_holder.h"

namespace viewer {

namespace {

// The colour pass's own test: anything not above this (NaN too) is bad.
constexpr float kBadLimit = -1e10f;

std::uint32_t ColorWith(const detail::ColorTable& table, const TZHolder& holder, float z) {
  if (!(z > kBadLimit) || jobfile::IsBadZ(z)) return kBadPointColor;
  if (!holder.CutLevels && holder.ViewMode == 0) {
    const int level = holder.Levels.Find(z);
    if (level >= 0) return holder.Levels.Items[static_cast<std::size_t>(level)].PixelColor & ~kOpaque;
  }
  return table[static_cast<std::size_t>(holder.BinOf(z))];
}

bool Linear(const TZHolder& holder) { return holder.ColorMap != ColorMap::Shading; }

double PositionOf(const TZHolder& holder, float z) {
  if (Linear(holder)) {
    const double span = static_cast<double>(holder.MaxZ) - static_cast<double>(holder.MinZ);
    return span > 0 ? (static_cast<double>(z) - static_cast<double>(holder.MinZ)) / span : 0.0;
  }
  return static_cast<double>(holder.Cumulative[static_cast<std::size_t>(holder.BinOf(z))]);
}

// The height whose colour the bar shows at a position: for the shading the
// bin that holds that share of the points (the last bin whose cumulative
// share does not pass it, which always holds points), so that every cell
// shows a colour the map has.
float HeightAt(const TZHolder& holder, double position) {
  if (Linear(holder)) {
    return static_cast<float>(static_cast<double>(holder.MinZ) +
                              position * (static_cast<double>(holder.MaxZ) - static_cast<double>(holder.MinZ)));
  }
  const auto& cumulative = holder.Cumulative;
  const auto above = std::upper_bound(cumulative.begin(), cumulative.end(), static_cast<float>(position));
  const auto bin = std::max<std::ptrdiff_t>(0, (above - cumulative.begin()) - 1);
  return static_cast<float>(static_cast<double>(holder.MinZ) +
                            static_cast<double>(bin) * static_cast<double>(holder.BinWidth));
}

}  // namespace

std::uint32_t ColorOfHeight(const TZHolder& holder, float zMm) {
  detail::ColorTable table;
  detail::FillColorTable(holder, table);
  return ColorWith(table, holder, zMm);
}

ColorBar BuildColorBar(const TZHolder& holder, int steps, int tickCount) {
  ColorBar bar;
  if (holder.GoodPoints <= 0) return bar;
  detail::ColorTable table;
  detail::FillColorTable(holder, table);

  steps = std::max(steps, 1);
  bar.Cells.reserve(static_cast<std::size_t>(steps));
  for (int k = 0; k < steps; ++k) {
    const double position = (k + 0.5) / steps;
    bar.Cells.push_back(ColorWith(table, holder, HeightAt(holder, position)));
  }

  bar.Ticks.push_back({holder.MinZ, 0.0});
  // Round in the unit the operator reads.
  const double factor = UnitsFor(holder.Units).Factor;
  const double low = static_cast<double>(holder.MinZ) * factor;
  const double high = static_cast<double>(holder.MaxZ) * factor;
  const double step = RoundStep(high - low, std::max(tickCount, 2) - 1);
  for (const double value : RoundValues(low, high, step)) {
    // The ends are marked with their own, exact heights.
    if (value - low < step * 1e-6 || high - value < step * 1e-6) continue;
    const auto z = static_cast<float>(value / factor);
    bar.Ticks.push_back({z, std::clamp(PositionOf(holder, z), 0.0, 1.0)});
  }
  bar.Ticks.push_back({holder.MaxZ, 1.0});
  return bar;
}

}  // namespace viewer
