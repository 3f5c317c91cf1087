/*
 * Manages a holder's height levels. A level is made from a centre height and a colour;
 * AddLevelAtCell takes the height of a picked grid cell and a random colour, up to kMaxLevels.
 * Levels are removed one by one or all at once, and each can be formatted as a table row.
 */
#include "viewer/area_levels.h"

#include <utility>

#include "viewer/z_holder.h"

namespace viewer {

namespace {
constexpr int kValueWidth = 6;
}

// Keeps alpha and green and swaps the lowest byte with bits 16 to 23, so 0x00112233 becomes
// 0x00332211.
std::uint32_t SwapRedBlue(std::uint32_t color) {
  return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

TLevel MakeLevel(float centreZ, std::uint32_t color) {
  TLevel level;
  level.CentreZ = centreZ;
  level.HalfWidth = kLevelHalfWidthMm;
  level.Color = color;
  // PixelColor holds the same colour with red and blue swapped, beside Color as given.
  level.PixelColor = SwapRedBlue(color);
  return level;
}

bool AddLevelAtCell(TZHolder& holder, std::int32_t line, std::int32_t column, std::mt19937& random) {
  // A full list refuses a new level and returns false.
  if (holder.Levels.Items.size() >= static_cast<std::size_t>(kMaxLevels)) return false;
  if (line < 0 || column < 0 || line >= holder.PointsY || column >= holder.PointsX) return false;
  // Line-major index, matching the Z array's layout.
  const std::size_t i = static_cast<std::size_t>(line) * static_cast<std::size_t>(holder.PointsX) +
                        static_cast<std::size_t>(column);
  // Read only: write access would drop the plane's gathered sums.
  const std::vector<float>& z = std::as_const(holder).Z();
  // Z may hold fewer values than the grid's size; such a cell gives false.
  if (i >= z.size()) return false;
  // The colour is drawn uniformly from 0 to kLargestLevelColor inclusive, using the caller's
  // generator.
  std::uniform_int_distribution<std::uint32_t> colors(0, kLargestLevelColor);
  holder.Levels.Items.push_back(MakeLevel(z[i], colors(random)));
  return true;
}

bool DeleteLevel(TZHolder& holder, std::size_t index) {
  std::vector<TLevel>& items = holder.Levels.Items;
  // An index past the end returns false and leaves the list unchanged.
  if (index >= items.size()) return false;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void ClearLevels(TZHolder& holder) { holder.Levels.Items.clear(); }

std::vector<std::string> LevelRowTexts(const TLevel& level, const DisplayUnits& units) {
  // Three cells: the centre, ± the half width, and the length unit, with both values formatted to
  // width 6.
  return {FormatValue(kValueWidth, static_cast<double>(level.CentreZ), units),
          "±" + FormatValue(kValueWidth, static_cast<double>(level.HalfWidth), units), units.LengthUnit};
}

}  // namespace viewer
