#pragma once

#include <cstdint>
#include <vector>

namespace viewer {

class TZHolder;

// The pixel colour (blue in the low byte, no alpha) the holder paints a
// point of height zMm with its present colouring options: the bad colour
// for a bad height, a level's colour where the standard view paints it,
// else its height bin's colour. Heights beyond the map's extremes take the
// colour of the end bin.
std::uint32_t ColorOfHeight(const TZHolder& holder, float zMm);

// A mark on the colour bar: a height and where it sits along the bar.
struct ColorBarTick {
  float HeightMm = 0;
  double Position = 0;  // 0 at the bottom (MinZ) .. 1 at the top (MaxZ)
  bool operator==(const ColorBarTick&) const = default;
};

// What the colour bar beside a map shows. Positions run from the map's
// lowest good height at the bottom (0) to its highest at the top (1): in
// proportion to height for the linear maps, and for the equalised shading
// at the share of good points below the height, so that round heights sit
// unevenly and show where the shading stretches and squeezes.
struct ColorBar {
  // The colour of `steps` equal cells, bottom first: cell k is painted
  // with the colour of the height at position (k + 0.5) / steps.
  std::vector<std::uint32_t> Cells;
  // Ascending: MinZ at 0, round heights (1, 2 or 5 times a power of ten in
  // the job's display unit) between, MaxZ at 1.
  std::vector<ColorBarTick> Ticks;

  bool Empty() const { return Cells.empty() && Ticks.empty(); }
};

// The colour bar of the holder as it is coloured now. `steps` is held to at
// least 1; `tickCount` is about how many ticks are wanted, ends included
// (below 2: the ends alone). A map without good points gives an empty bar.
ColorBar BuildColorBar(const TZHolder& holder, int steps, int tickCount);

}  // namespace viewer
