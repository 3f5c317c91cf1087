#pragma once

// Vector forms of the window filters for the inner windows of a line (all
// of whose windows lie inside the map). Only for processors with AVX2
// (HasAvx2()); the results are bit for bit those of the general way.
//
// The kernels read a window's lines through pointers rather than from the
// map, so that a filter can write its results straight back into the map
// while the lines a later window still needs wait in copies.
#include <cstddef>

namespace viewer::detail {

// The lines of an inner line's windows: rows[k] is map line
// line - radius + k, each width values long.
struct WindowRows {
  const float* const* rows;
  std::size_t width;
  std::size_t radius;
};

// Called for a column whose window holds a bad point (or a NaN): the
// general way writes out[column] instead.
using GeneralWindow = void (*)(void* context, std::size_t column);

// Whether the median kernels take a map of this width and radius (1 or 2):
// they need at least eight inner columns.
bool MedianKernelFits(std::size_t width, std::size_t radius);

// Medians of the inner columns of an inner line into out[column]; windows
// with a bad value are handed to `general`. Unless keep is null, the
// window's last line is copied to keep (width values) as it is read.
void InnerMediansAvx2(const WindowRows& w, float* out, float* keep, GeneralWindow general, void* context);

// 5 x 5 medians of the inner columns of two inner lines, line and line + 1
// (w.rows holds six lines), into upper[column] and lower[column]; windows
// with a bad value are handed to `general` with upperContext or
// lowerContext. Unless keep is null, the lower window's last line is copied
// to keep.
void InnerMedianPairsAvx2(const WindowRows& w, float* upper, float* lower, float* keep, GeneralWindow general,
                          void* upperContext, void* lowerContext);

// Whether the average kernels take a map of this width (radius 1..4).
bool AverageKernelFits(std::size_t width, std::size_t radius);

// The binary exponents (the float's exponent field, 1 for subnormals) of
// the nonzero good heights seen; low 0xFF and high 0 while there are none.
// An infinity or NaN sets high to 0xFF.
struct ExponentRange {
  int low = 0xFF;
  int high = 0;
};

ExponentRange Widest(ExponentRange a, ExponentRange b);

// Whether any sum of at most 90 good heights from that range is exact in
// double, whatever the order of its terms: 90 values below 2^(high + 1)
// sum below 2^(high + 8), every one a whole multiple of 2^(low - 23), so a
// sum needs at most high - low + 31 bits, which 53 hold while
// high - low <= 22.
bool SumsExact(ExponentRange range);

// The running column sums of the average: sums[c] and counts[c] hold the
// sum and number of the good heights of column c in the window's lines
// (bad heights add +0 and count 0). Arrays are SumColumns(width) long.
std::size_t SumColumns(std::size_t width);

// Adds one line into the sums and returns its exponent range.
ExponentRange AddLineAvx2(const float* line, std::size_t width, double* sums, double* counts);

// Adds the line entering the window and takes away the one leaving it, in
// that order; returns the entering line's exponent range. Unless keep is
// null, the entering line is copied to keep.
ExponentRange ReplaceLineAvx2(const float* entering, const float* leaving, std::size_t width, double* sums,
                              double* counts, float* keep);

// Means of the inner columns from the column sums into out[column]; own is
// the line's heights (kept where the window holds no good height, and with
// badOnly wherever the own height is good).
void WindowMeansAvx2(const double* sums, const double* counts, const float* own, std::size_t width,
                     std::size_t radius, bool badOnly, float* out);

}  // namespace viewer::detail
