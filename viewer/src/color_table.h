#pragma once

// The colour of every height bin of a holder, as its colouring options say:
// the one table both the map's colouring and the colour bar read, so the
// bar can never show a colour the map does not.
#include <array>
#include <cstdint>

#include "bin_passes.h"

namespace viewer {

class TZHolder;

namespace detail {

// Pixel colours without alpha, one per height bin, and the bad colour in
// kBadSlot. Levels are not in it: they take points by height, not by bin.
using ColorTable = std::array<std::uint32_t, kHeightBins + 1>;

void FillColorTable(const TZHolder& holder, ColorTable& table);

}  // namespace detail
}  // namespace viewer
