#pragma once

// Vector forms of the window filters for the inner windows of a line (all
// of whose windows lie inside the map). Only for processors with AVX2
// (HasAvx2()); the results are bit for bit those of the general way.
#include <cstddef>

namespace viewer::detail {

struct WindowGrid {
  const float* z;
  std::size_t width;
  std::size_t height;
  std::size_t radius;
};

// Called for a column whose window holds a bad point (or a NaN): the
// general way writes out[column] instead.
using GeneralWindow = void (*)(void* context, std::size_t column);

// Whether the median kernels take a map of this width and radius (1 or 2):
// they need at least eight inner columns.
bool MedianKernelFits(const WindowGrid& g);

// Medians of the inner columns of an inner line into out[column]; windows
// with a bad value are handed to `general`.
void InnerMediansAvx2(const WindowGrid& g, std::size_t line, float* out, GeneralWindow general, void* context);

// 5 x 5 medians of the inner columns of two inner lines, line and line + 1,
// into upper[column] and lower[column]; windows with a bad value are handed
// to `general` with upperContext or lowerContext.
void InnerMedianPairsAvx2(const WindowGrid& g, std::size_t line, float* upper, float* lower, GeneralWindow general,
                          void* upperContext, void* lowerContext);

// Whether the average kernel takes a map of this width (radius 1..4).
bool AverageKernelFits(const WindowGrid& g);

// Means of the inner columns of an inner line into out[column], from sums
// in another order than the general way's. That order gives the same sums
// only while every sum is exact in double, which holds when the good
// heights of the window's rows span at most 22 binary orders of magnitude;
// returns false, with out partly written, when they span more.
bool InnerMeansAvx2(const WindowGrid& g, std::size_t line, bool badOnly, float* out);

}  // namespace viewer::detail
