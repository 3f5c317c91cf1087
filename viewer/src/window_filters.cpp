// Average and median filters over a square window of good heights.
#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cpu_features.h"
#include "jobfile/job.h"
#include "selection_network.h"
#include "viewer/filters.h"
#include "viewer/parallel_for.h"
#include "viewer/z_holder.h"
#include "window_kernels.h"

namespace viewer {

namespace {

constexpr std::int32_t kMaxRadius = 4;  // window 9 x 9
constexpr std::size_t kMaxWindow = (2 * kMaxRadius + 1) * (2 * kMaxRadius + 1);
// Lines per progress report; each group is spread over the worker threads.
constexpr std::size_t kLinesPerGroup = 64;
constexpr std::size_t kLinesPerChunk = 4;

using Grid = detail::WindowGrid;

// Mean of the good heights of the window, summed line by line in double;
// nothing when the window holds none.
bool WindowMean(const Grid& g, std::size_t line, std::size_t column, float& out) {
  const std::size_t top = line >= g.radius ? line - g.radius : 0;
  const std::size_t bottom = std::min(g.height - 1, line + g.radius);
  const std::size_t left = column >= g.radius ? column - g.radius : 0;
  const std::size_t right = std::min(g.width - 1, column + g.radius);
  double sum = 0;
  int n = 0;
  for (std::size_t r = top; r <= bottom; ++r) {
    const float* row = g.z + r * g.width;
    for (std::size_t c = left; c <= right; ++c) {
      if (jobfile::IsBadZ(row[c])) continue;
      sum += static_cast<double>(row[c]);
      ++n;
    }
  }
  if (n == 0) return false;
  out = static_cast<float>(sum / n);
  return true;
}

// Value at index n div 2 of the sorted good heights of the window.
bool WindowMedian(const Grid& g, std::size_t line, std::size_t column, float& out) {
  const std::size_t top = line >= g.radius ? line - g.radius : 0;
  const std::size_t bottom = std::min(g.height - 1, line + g.radius);
  const std::size_t left = column >= g.radius ? column - g.radius : 0;
  const std::size_t right = std::min(g.width - 1, column + g.radius);
  std::array<float, kMaxWindow> values;
  std::size_t n = 0;
  for (std::size_t r = top; r <= bottom; ++r) {
    const float* row = g.z + r * g.width;
    for (std::size_t c = left; c <= right; ++c) {
      if (!jobfile::IsBadZ(row[c])) values[n++] = row[c];
    }
  }
  if (n == 0) return false;
  float* middle = values.data() + n / 2;
  std::nth_element(values.data(), middle, values.data() + n);
  out = *middle;
  return true;
}

// The same test as jobfile::IsBadZ, in float so that it vectorises: no float
// lies strictly between -1e10 and -9999999999.9999.
constexpr float kBadLimit = -1e10f;
static_assert(static_cast<double>(kBadLimit) <= -9999999999.9999);

// Columns handled together by the fast paths; their window values fit in L1.
constexpr std::size_t kBlock = 64;

// Windows of the columns [first, first + count) of an inner line (all of
// whose windows lie inside the map), value k of the window (row-major) of
// column first + j at values[k][j].
void GatherWindows(const Grid& g, std::size_t line, std::size_t first, std::size_t count,
                   std::array<std::array<float, kBlock>, kMaxWindow>& values) {
  const std::size_t side = 2 * g.radius + 1;
  for (std::size_t dy = 0; dy < side; ++dy) {
    const float* row = g.z + (line + dy - g.radius) * g.width + first - g.radius;
    for (std::size_t dx = 0; dx < side; ++dx) {
      float* to = values[dy * side + dx].data();
      const float* from = row + dx;
      for (std::size_t j = 0; j < count; ++j) to[j] = from[j];
    }
  }
}

// Inner columns of an inner line; the same arithmetic as WindowMean, in the
// same order, bad values adding nothing. The window's rows are turned into
// doubles (0 for a bad value) once per block rather than once per window.
template <std::size_t kRadius>
void InnerMeans(const Grid& g, std::size_t line, bool badOnly, float* out) {
  constexpr std::size_t kSide = 2 * kRadius + 1;
  const std::size_t side = kSide;
  const float* in = g.z + line * g.width;
  constexpr std::size_t kSpan = kBlock + 2 * kMaxRadius;
  std::array<std::array<double, kSpan>, 2 * kMaxRadius + 1> values;
  std::array<std::array<double, kSpan>, 2 * kMaxRadius + 1> good;
  for (std::size_t first = g.radius; first + g.radius < g.width; first += kBlock) {
    const std::size_t count = std::min(kBlock, g.width - g.radius - first);
    const std::size_t span = count + 2 * g.radius;
    for (std::size_t dy = 0; dy < side; ++dy) {
      const float* row = g.z + (line + dy - g.radius) * g.width + first - g.radius;
      double* toValue = values[dy].data();
      double* toGood = good[dy].data();
      std::size_t j = 0;
#if defined(__SSE2__)
      const __m128 limit = _mm_set1_ps(kBadLimit);
      const __m128d one = _mm_set1_pd(1.0);
      for (; j + 4 <= span; j += 4) {
        const __m128 v = _mm_loadu_ps(row + j);
        const __m128 isGood = _mm_cmpgt_ps(v, limit);
        const __m128d goodLow = _mm_castps_pd(_mm_unpacklo_ps(isGood, isGood));
        const __m128d goodHigh = _mm_castps_pd(_mm_unpackhi_ps(isGood, isGood));
        _mm_storeu_pd(toValue + j, _mm_and_pd(_mm_cvtps_pd(v), goodLow));
        _mm_storeu_pd(toValue + j + 2, _mm_and_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), goodHigh));
        _mm_storeu_pd(toGood + j, _mm_and_pd(one, goodLow));
        _mm_storeu_pd(toGood + j + 2, _mm_and_pd(one, goodHigh));
      }
#endif
      for (; j < span; ++j) {
        const bool isGood = row[j] > kBadLimit;
        toValue[j] = isGood ? static_cast<double>(row[j]) : 0.0;
        toGood[j] = isGood ? 1.0 : 0.0;
      }
    }
    std::array<double, kBlock> n;
    std::array<double, kBlock> mean;
    // Window loops unrolled inside the loop over columns: the sums stay in
    // registers.
    for (std::size_t j = 0; j < count; ++j) {
      double sum = 0;
      double counted = 0;
      for (std::size_t dy = 0; dy < kSide; ++dy) {
        for (std::size_t dx = 0; dx < kSide; ++dx) {
          sum += values[dy][j + dx];
          counted += good[dy][j + dx];
        }
      }
      n[j] = counted;
      mean[j] = sum / counted;
    }
    for (std::size_t j = 0; j < count; ++j) {
      const float own = in[first + j];
      const bool keep = n[j] == 0 || (badOnly && own > kBadLimit);
      out[first + j] = keep ? own : static_cast<float>(mean[j]);
    }
  }
}

// Inner columns of an inner line through the selection network; a window
// holding a bad value goes the general way.
void InnerMedians(const Grid& g, std::size_t line, const std::vector<detail::CompareExchange>& network,
                  float* out) {
  std::array<std::array<float, kBlock>, kMaxWindow> values;
  const std::size_t size = (2 * g.radius + 1) * (2 * g.radius + 1);
  for (std::size_t first = g.radius; first + g.radius < g.width; first += kBlock) {
    const std::size_t count = std::min(kBlock, g.width - g.radius - first);
    GatherWindows(g, line, first, count, values);
    std::array<float, kBlock> lowest = values[0];
    for (std::size_t k = 1; k < size; ++k) {
      for (std::size_t j = 0; j < count; ++j) lowest[j] = std::min(lowest[j], values[k][j]);
    }
    for (const detail::CompareExchange& ce : network) {
      float* a = values[ce.low].data();
      float* b = values[ce.high].data();
      for (std::size_t j = 0; j < count; ++j) {
        const float low = std::min(a[j], b[j]);
        const float high = std::max(a[j], b[j]);
        a[j] = low;
        b[j] = high;
      }
    }
    const float* middle = values[size / 2].data();
    for (std::size_t j = 0; j < count; ++j) {
      if (lowest[j] > kBadLimit) {
        out[first + j] = middle[j];
      } else {
        out[first + j] = g.z[line * g.width + first + j];
        WindowMedian(g, line, first + j, out[first + j]);
      }
    }
  }
}

}  // namespace

void TWindowFilter::Execute() {
  // One work buffer for all passes: fresh pages cost more than a pass.
  std::vector<float> work;
  for (int pass = 0; pass < Passes; ++pass) RunPass(work);
}

void TWindowFilter::RunPass(std::vector<float>& work) {
  Progress(0);
  TZHolder& holder = *Holder;
  const std::size_t width = static_cast<std::size_t>(std::max(holder.PointsX, 0));
  const std::size_t height = static_cast<std::size_t>(std::max(holder.PointsY, 0));
  std::vector<float>& heights = holder.Z();
  if (heights.size() >= width * height && width * height > 0) {
    // Results wait in two group-sized buffers: a group's lines go back into
    // the map once the next group, the last to read them, is done. Far less
    // than a map-sized buffer, and no fresh pages to fault in on big maps.
    static_assert(kLinesPerGroup >= static_cast<std::size_t>(kMaxRadius));
    const std::size_t groupValues = kLinesPerGroup * width;
    work.resize(2 * std::min(height, kLinesPerGroup) * width);
    const Grid grid{heights.data(), width, height,
                    static_cast<std::size_t>(std::clamp(Radius, 0, kMaxRadius))};
    const bool median = Kind == FilterKind::Median;
    const bool badOnly = BadPointsOnly;
    const std::size_t windowSize = (2 * grid.radius + 1) * (2 * grid.radius + 1);
    const bool networkFits = windowSize <= detail::kMaxNetworkValues;
    const std::vector<detail::CompareExchange> network =
        median && networkFits ? detail::MiddleSelectionNetwork(windowSize)
                              : std::vector<detail::CompareExchange>{};
    const bool innerWindows = width > 2 * grid.radius && height > 2 * grid.radius;
    // Filling only bad points leaves little to compute: the general way.
    const bool fast = innerWindows && grid.radius > 0 && !(median && (badOnly || !networkFits));
    auto general = [&](std::size_t line, std::size_t c, float* out) {
      out[c] = grid.z[line * width + c];
      if (badOnly && !jobfile::IsBadZ(out[c])) return;
      if (median) {
        WindowMedian(grid, line, c, out[c]);
      } else {
        WindowMean(grid, line, c, out[c]);
      }
    };
    const bool vectors = detail::HasAvx2() && (median ? detail::MedianKernelFits(grid)
                                                      : detail::AverageKernelFits(grid));
    struct GeneralContext {
      const decltype(general)* run;
      std::size_t line;
      float* out;
    };
    const detail::GeneralWindow runGeneral = [](void* raw, std::size_t column) {
      auto* context = static_cast<GeneralContext*>(raw);
      (*context->run)(context->line, column, context->out);
    };
    auto outOf = [&](std::size_t line) {
      return work.data() + ((line / kLinesPerGroup) % 2) * groupValues + (line % kLinesPerGroup) * width;
    };
    auto innerLine = [&](std::size_t line) { return line >= grid.radius && line + grid.radius < height; };
    auto edges = [&](std::size_t line, float* out) {
      for (std::size_t c = 0; c < grid.radius; ++c) {
        general(line, c, out);
        general(line, width - 1 - c, out);
      }
    };
    // Two 5 x 5 median lines at once share most of their work.
    const bool pairs = fast && median && vectors && grid.radius == 2;
    auto filterPair = [&](std::size_t line) {
      GeneralContext upper{&general, line, outOf(line)};
      GeneralContext lower{&general, line + 1, outOf(line + 1)};
      edges(line, upper.out);
      edges(line + 1, lower.out);
      detail::InnerMedianPairsAvx2(grid, line, upper.out, lower.out, runGeneral, &upper, &lower);
    };
    auto filterLine = [&](std::size_t line) {
      float* out = outOf(line);
      if (!fast || !innerLine(line)) {
        for (std::size_t c = 0; c < width; ++c) general(line, c, out);
        return;
      }
      edges(line, out);
      if (median && vectors) {
        GeneralContext generalContext{&general, line, out};
        detail::InnerMediansAvx2(grid, line, out, runGeneral, &generalContext);
      } else if (median) {
        InnerMedians(grid, line, network, out);
      } else if (!vectors || !detail::InnerMeansAvx2(grid, line, badOnly, out)) {
        switch (grid.radius) {
          case 1: InnerMeans<1>(grid, line, badOnly, out); break;
          case 2: InnerMeans<2>(grid, line, badOnly, out); break;
          case 3: InnerMeans<3>(grid, line, badOnly, out); break;
          default: InnerMeans<4>(grid, line, badOnly, out); break;
        }
      }
    };
    auto writeBack = [&](std::size_t firstLine, std::size_t lines) {
      const float* from = work.data() + ((firstLine / kLinesPerGroup) % 2) * groupValues;
      std::copy(from, from + lines * width, heights.begin() + static_cast<std::ptrdiff_t>(firstLine * width));
    };
    for (std::size_t first = 0; first < height; first += kLinesPerGroup) {
      const std::size_t count = std::min(kLinesPerGroup, height - first);
      ParallelFor(count, kLinesPerChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t l = begin; l < end; ++l) {
          const std::size_t line = first + l;
          if (pairs && l + 1 < end && innerLine(line) && innerLine(line + 1)) {
            filterPair(line);
            ++l;
          } else {
            filterLine(line);
          }
        }
      });
      if (first > 0) writeBack(first - kLinesPerGroup, kLinesPerGroup);
      if (height > 1) {
        const std::size_t last = first + count - 1;
        Progress(static_cast<int>(std::nearbyint(static_cast<double>(last) * 100.0 /
                                                 static_cast<double>(height - 1))));
      }
    }
    const std::size_t lastGroup = (height - 1) / kLinesPerGroup * kLinesPerGroup;
    writeBack(lastGroup, height - lastGroup);
  }
  Progress(100);
  Done();
}

std::vector<std::uint8_t> TWindowFilter::MacroParameters() const {
  const auto radius = static_cast<std::uint32_t>(Radius);
  return {static_cast<std::uint8_t>(BadPointsOnly ? 1 : 0),
          static_cast<std::uint8_t>(radius & 0xFF), static_cast<std::uint8_t>((radius >> 8) & 0xFF),
          static_cast<std::uint8_t>((radius >> 16) & 0xFF), static_cast<std::uint8_t>(radius >> 24)};
}

}  // namespace viewer
