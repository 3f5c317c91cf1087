#pragma once

#include <cstddef>

namespace viewer::detail {

// Output arrays of at least this many bytes, half the last-level cache of
// the machines we measured, are written past the cache: the next pass reads
// them from memory anyway, and a cached write first reads every line.
inline constexpr std::size_t kStreamBytes = std::size_t{16} << 20;

// Whether this processor runs the AVX2 (with FMA) forms of the per-point
// passes.
bool HasAvx2();

}  // namespace viewer::detail
