#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "viewer/levels.h"
#include "viewer/value_format.h"

namespace viewer {

class TZHolder;

// The "Level Object" tool takes at most this many levels.
inline constexpr int kMaxLevels = 16;
inline constexpr float kLevelHalfWidthMm = 0.05f;
// Display colours are drawn from 0 to this value (any colour but white).
inline constexpr std::uint32_t kLargestLevelColor = 16777214u;

// The same colour with red and blue exchanged: a display colour (red in the
// low byte) as a pixel (blue in the low byte), and back.
std::uint32_t SwapRedBlue(std::uint32_t color);

// A level around `centreZ` in display colour `color`. A bad height as the
// centre gives a level that no height falls into.
TLevel MakeLevel(float centreZ, std::uint32_t color);

// Adds a level around the height of a cell of the holder's grid in a colour
// drawn from `random`. False, changing nothing, for a cell outside the grid
// or when kMaxLevels levels exist. The caller recolours the holder, which
// collects the level's points.
bool AddLevelAtCell(TZHolder& holder, std::int32_t line, std::int32_t column, std::mt19937& random);
// False for an index outside the list.
bool DeleteLevel(TZHolder& holder, std::size_t index);
void ClearLevels(TZHolder& holder);

// Texts of the "Level(s)" grid after its colour cell: the centre height,
// "±" and the half width (shared format, 6 characters), the length unit.
std::vector<std::string> LevelRowTexts(const TLevel& level, const DisplayUnits& units);

}  // namespace viewer
