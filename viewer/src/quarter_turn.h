#pragma once

// Quarter turns of a square grid of 4-byte values in place, in one pass.
#include <cstddef>

namespace viewer::detail {

// Turns the n x n grid so that new (line i, column j) = old (j, n - 1 - i)
// (clockwise) or old (n - 1 - j, i) (not clockwise). Returns false, with the
// grid untouched, where this way does not apply (no AVX2, or n not a
// multiple of 8): the caller turns it another way.
bool QuarterTurnSquare32(void* grid, std::size_t n, bool clockwise);

}  // namespace viewer::detail
