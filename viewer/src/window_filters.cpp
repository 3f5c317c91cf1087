// Average and median filters over a square window of good heights.
//
// A pass writes its results straight into the map, cut into bands of
// lines that threads take one at a time. Within a band, a line is copied
// aside just before its results overwrite it, for the windows below that
// still need it (a ring of 2 radius + 2 lines; the vector kernels copy a
// window's newest line there as they read it, which saves reading it
// again). The lines just outside a band, which the neighbouring bands
// overwrite at any moment, are copied before the pass starts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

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

constexpr std::size_t kMaxRadius = 4;  // window 9 x 9
constexpr std::size_t kMaxWindow = (2 * kMaxRadius + 1) * (2 * kMaxRadius + 1);
// A pair of lines' windows: 2 radius + 2 lines.
constexpr std::size_t kMaxWindowLines = 2 * kMaxRadius + 2;
// Heights filtered between two progress reports: few enough for a steady
// progress bar, enough that starting the threads again costs little.
constexpr std::size_t kPointsPerStage = std::size_t{1} << 20;
constexpr std::size_t kNoLine = ~std::size_t{0};

// The same test as jobfile::IsBadZ, in float so that it vectorises: no float
// lies strictly between -1e10 and -9999999999.9999.
constexpr float kBadLimit = -1e10f;
static_assert(static_cast<double>(kBadLimit) <= -9999999999.9999);

// Columns handled together by the portable fast ways; their window values
// fit in L1.
constexpr std::size_t kBlock = 64;

// The lines of one line's windows: rows[k] is map line line - radius + k,
// for k in [first, last] (the lines inside the map).
struct LineWindows {
  std::array<const float*, kMaxWindowLines> rows;
  std::size_t first;
  std::size_t last;
  std::size_t width;
  std::size_t radius;
  const float* Own() const { return rows[radius]; }
};

// Mean of the good heights of the window, summed line by line in double;
// nothing when the window holds none.
bool WindowMean(const LineWindows& w, std::size_t column, float& out) {
  const std::size_t left = column >= w.radius ? column - w.radius : 0;
  const std::size_t right = std::min(w.width - 1, column + w.radius);
  double sum = 0;
  int n = 0;
  for (std::size_t k = w.first; k <= w.last; ++k) {
    const float* row = w.rows[k];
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
bool WindowMedian(const LineWindows& w, std::size_t column, float& out) {
  const std::size_t left = column >= w.radius ? column - w.radius : 0;
  const std::size_t right = std::min(w.width - 1, column + w.radius);
  std::array<float, kMaxWindow> values;
  std::size_t n = 0;
  for (std::size_t k = w.first; k <= w.last; ++k) {
    const float* row = w.rows[k];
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

// Windows of the columns [first, first + count) of an inner line, value k
// of the window (row-major) of column first + j at values[k][j].
void GatherWindows(const LineWindows& w, std::size_t first, std::size_t count,
                   std::array<std::array<float, kBlock>, kMaxWindow>& values) {
  const std::size_t side = 2 * w.radius + 1;
  for (std::size_t dy = 0; dy < side; ++dy) {
    const float* row = w.rows[dy] + first - w.radius;
    for (std::size_t dx = 0; dx < side; ++dx) {
      float* to = values[dy * side + dx].data();
      const float* from = row + dx;
      for (std::size_t j = 0; j < count; ++j) to[j] = from[j];
    }
  }
}

// Inner columns of an inner line; the same arithmetic as WindowMean, in the
// same order, bad values adding nothing (a NaN is no bad value). The window's rows are turned into
// doubles (0 for a bad value) once per block rather than once per window.
template <std::size_t kRadius>
void InnerMeans(const LineWindows& w, bool badOnly, float* out) {
  constexpr std::size_t kSide = 2 * kRadius + 1;
  constexpr std::size_t kSpan = kBlock + 2 * kMaxRadius;
  const float* in = w.Own();
  std::array<std::array<double, kSpan>, kSide> values;
  std::array<std::array<double, kSpan>, kSide> good;
  for (std::size_t first = kRadius; first + kRadius < w.width; first += kBlock) {
    const std::size_t count = std::min(kBlock, w.width - kRadius - first);
    const std::size_t span = count + 2 * kRadius;
    for (std::size_t dy = 0; dy < kSide; ++dy) {
      const float* row = w.rows[dy] + first - kRadius;
      double* toValue = values[dy].data();
      double* toGood = good[dy].data();
      std::size_t j = 0;
#if defined(__SSE2__)
      const __m128 limit = _mm_set1_ps(kBadLimit);
      const __m128d one = _mm_set1_pd(1.0);
      for (; j + 4 <= span; j += 4) {
        const __m128 v = _mm_loadu_ps(row + j);
        const __m128 isGood = _mm_cmpnle_ps(v, limit);
        const __m128d goodLow = _mm_castps_pd(_mm_unpacklo_ps(isGood, isGood));
        const __m128d goodHigh = _mm_castps_pd(_mm_unpackhi_ps(isGood, isGood));
        _mm_storeu_pd(toValue + j, _mm_and_pd(_mm_cvtps_pd(v), goodLow));
        _mm_storeu_pd(toValue + j + 2, _mm_and_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), goodHigh));
        _mm_storeu_pd(toGood + j, _mm_and_pd(one, goodLow));
        _mm_storeu_pd(toGood + j + 2, _mm_and_pd(one, goodHigh));
      }
#endif
      for (; j < span; ++j) {
        const bool isGood = !(row[j] <= kBadLimit);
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
      const bool keep = n[j] == 0 || (badOnly && !(own <= kBadLimit));
      out[first + j] = keep ? own : static_cast<float>(mean[j]);
    }
  }
}

// One band of lines, filtered by one thread at a time; on a cache line of
// its own, as its neighbours change theirs on other threads.
struct alignas(64) Band {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;       // the next line to filter
  float* above = nullptr;     // lines begin - radius .. begin - 1 as they were
  float* below = nullptr;     // lines end .. end + radius - 1 as they were
  float* ring = nullptr;      // band line i as it was, at slot i % (2 radius + 2)
  double* sums = nullptr;     // the average's running column sums
  double* counts = nullptr;
  std::size_t summed = kNoLine;  // the line whose windows the sums hold
  // The exponent range of line i, at i % (2 radius + 2), while it may be in
  // the sums.
  std::array<detail::ExponentRange, kMaxWindowLines> ranges{};
  // The line each slot of the ring holds.
  std::array<std::size_t, kMaxWindowLines> ringLines = Unfilled();

  static std::array<std::size_t, kMaxWindowLines> Unfilled() {
    std::array<std::size_t, kMaxWindowLines> lines;
    lines.fill(kNoLine);
    return lines;
  }
};

class WindowPass {
 public:
  WindowPass(float* z, std::size_t width, std::size_t height, std::size_t radius, bool median, bool badOnly)
      : z_(z), width_(width), height_(height), radius_(radius), median_(median), badOnly_(badOnly) {
    const std::size_t windowSize = (2 * radius + 1) * (2 * radius + 1);
    const bool networkFits = windowSize <= detail::kMaxNetworkValues;
    if (median && networkFits) network_ = detail::MiddleSelectionNetwork(windowSize);
    const bool innerWindows = width > 2 * radius && height > 2 * radius;
    // Filling only bad points leaves little to compute: the general way.
    fast_ = innerWindows && radius > 0 && !(median && (badOnly || !networkFits));
    vectors_ = detail::HasAvx2() && (median ? detail::MedianKernelFits(width, radius)
                                            : detail::AverageKernelFits(width, radius));
    // Two 5 x 5 median lines at once share most of their work.
    pairs_ = fast_ && median && vectors_ && radius == 2;
  }

  bool RunningSums() const { return fast_ && !median_ && vectors_; }
  std::size_t LinesPerBand() const { return 4 * radius_ + 2; }

  // The lines just outside the band, before any band overwrites them.
  void KeepNeighbours(Band& band) const {
    for (std::size_t i = band.begin >= radius_ ? band.begin - radius_ : 0; i < band.begin; ++i) {
      std::copy_n(z_ + i * width_, width_, band.above + (i + radius_ - band.begin) * width_);
    }
    for (std::size_t i = band.end; i < std::min(height_, band.end + radius_); ++i) {
      std::copy_n(z_ + i * width_, width_, band.below + (i - band.end) * width_);
    }
  }

  // Filters the band's lines from band.next up to stop.
  void FilterLines(Band& band, std::size_t stop) const {
    for (std::size_t line = band.next; line < stop; ++line) {
      if (pairs_ && line + 1 < stop && Inner(line) && Inner(line + 1)) {
        FilterPair(band, line);
        ++line;
      } else {
        FilterLine(band, line);
      }
    }
    band.next = stop;
  }

 private:
  struct GeneralContext {
    const WindowPass* pass;
    const LineWindows* windows;
    float* out;
  };

  static void RunGeneral(void* raw, std::size_t column) {
    const auto* context = static_cast<const GeneralContext*>(raw);
    context->pass->General(*context->windows, column, context->out);
  }

  bool Inner(std::size_t line) const { return line >= radius_ && line + radius_ < height_; }

  // Map line i as it was before the pass; the band's lines up to newest
  // have been copied aside.
  const float* Line(const Band& band, std::size_t i, std::size_t newest) const {
    if (i < band.begin) return band.above + (i + radius_ - band.begin) * width_;
    if (i >= band.end) return band.below + (i - band.end) * width_;
    if (i <= newest) return band.ring + Slot(i) * width_;
    return z_ + i * width_;
  }

  std::size_t Slot(std::size_t line) const { return line % (2 * radius_ + 2); }

  void KeepLine(Band& band, std::size_t line) const {
    if (band.ringLines[Slot(line)] == line) return;
    std::copy_n(z_ + line * width_, width_, band.ring + Slot(line) * width_);
    band.ringLines[Slot(line)] = line;
  }

  // Where a kernel copies line as it reads it (nothing for a line of
  // another band): its slot holds line - 2 radius - 2, which no window of
  // the lines filtered now reads.
  float* RingFor(Band& band, std::size_t line) const {
    if (line >= band.end) return nullptr;
    band.ringLines[Slot(line)] = line;
    return band.ring + Slot(line) * width_;
  }

  LineWindows Windows(const Band& band, std::size_t line, std::size_t newest) const {
    LineWindows w{};
    w.width = width_;
    w.radius = radius_;
    w.first = line >= radius_ ? 0 : radius_ - line;
    w.last = radius_ + std::min(height_ - 1 - line, radius_);
    for (std::size_t k = w.first; k <= w.last; ++k) w.rows[k] = Line(band, line - radius_ + k, newest);
    return w;
  }

  void General(const LineWindows& w, std::size_t column, float* out) const {
    out[column] = w.Own()[column];
    if (badOnly_ && !jobfile::IsBadZ(out[column])) return;
    if (median_) {
      WindowMedian(w, column, out[column]);
    } else {
      WindowMean(w, column, out[column]);
    }
  }

  void Edges(const LineWindows& w, float* out) const {
    for (std::size_t c = 0; c < radius_; ++c) {
      General(w, c, out);
      General(w, width_ - 1 - c, out);
    }
  }

  void FilterLine(Band& band, std::size_t line) const {
    KeepLine(band, line);
    const LineWindows w = Windows(band, line, line);
    float* out = z_ + line * width_;
    if (!fast_ || !Inner(line)) {
      for (std::size_t c = 0; c < width_; ++c) General(w, c, out);
      return;
    }
    Edges(w, out);
    if (median_ && vectors_) {
      GeneralContext context{this, &w, out};
      detail::InnerMediansAvx2({w.rows.data(), width_, radius_}, out, RingFor(band, line + radius_), RunGeneral,
                               &context);
    } else if (median_) {
      InnerMedians(w, out);
    } else if (!vectors_ || !RunningMeans(band, line, w, out)) {
      switch (radius_) {
        case 1: InnerMeans<1>(w, badOnly_, out); break;
        case 2: InnerMeans<2>(w, badOnly_, out); break;
        case 3: InnerMeans<3>(w, badOnly_, out); break;
        default: InnerMeans<4>(w, badOnly_, out); break;
      }
    }
  }

  void FilterPair(Band& band, std::size_t line) const {
    KeepLine(band, line);
    KeepLine(band, line + 1);
    const LineWindows upper = Windows(band, line, line + 1);
    const LineWindows lower = Windows(band, line + 1, line + 1);
    std::array<const float*, kMaxWindowLines> rows{};
    std::copy_n(upper.rows.begin(), 2 * radius_ + 1, rows.begin());
    rows[2 * radius_ + 1] = lower.rows[2 * radius_];
    float* upperOut = z_ + line * width_;
    float* lowerOut = upperOut + width_;
    Edges(upper, upperOut);
    Edges(lower, lowerOut);
    GeneralContext upperContext{this, &upper, upperOut};
    GeneralContext lowerContext{this, &lower, lowerOut};
    detail::InnerMedianPairsAvx2({rows.data(), width_, radius_}, upperOut, lowerOut,
                                 RingFor(band, line + 1 + radius_), RunGeneral, &upperContext, &lowerContext);
  }

  // Inner columns of an inner line through the selection network; a window
  // holding a bad value goes the general way.
  void InnerMedians(const LineWindows& w, float* out) const {
    std::array<std::array<float, kBlock>, kMaxWindow> values;
    const std::size_t size = (2 * radius_ + 1) * (2 * radius_ + 1);
    for (std::size_t first = radius_; first + radius_ < width_; first += kBlock) {
      const std::size_t count = std::min(kBlock, width_ - radius_ - first);
      GatherWindows(w, first, count, values);
      std::array<float, kBlock> lowest = values[0];
      for (std::size_t k = 1; k < size; ++k) {
        for (std::size_t j = 0; j < count; ++j) lowest[j] = std::min(lowest[j], values[k][j]);
      }
      for (const detail::CompareExchange& ce : network_) {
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
          General(w, first + j, out);
        }
      }
    }
  }

  // The window's column sums carried from the line above: the line that
  // enters is added and the one that leaves taken away. Sums in another
  // order than the general way's are the same only while every sum is
  // exact, which holds when the sums have only ever held heights of a
  // range detail::SumsExact accepts: every value they take on, in between
  // too, is a sum of at most 90 such heights (the 2 radius + 2 lines of a
  // column while one line enters before the other leaves, or the window's
  // (2 radius + 1)² heights), and so is exact, whatever came before.
  // Otherwise the sums start again from the window's own lines, and when
  // even those span too wide a range the line goes the ordered way.
  bool RunningMeans(Band& band, std::size_t line, const LineWindows& w, float* out) const {
    const std::size_t slots = 2 * radius_ + 2;
    auto widest = [&](std::size_t from, std::size_t to) {
      detail::ExponentRange range;
      for (std::size_t i = from; i <= to; ++i) range = detail::Widest(range, band.ranges[i % slots]);
      return range;
    };
    bool exact = false;
    if (band.summed != kNoLine && band.summed + 1 == line) {
      const float* leaving = Line(band, line - radius_ - 1, line);
      band.ranges[(line + radius_) % slots] = detail::ReplaceLineAvx2(
          w.rows[2 * radius_], leaving, width_, band.sums, band.counts, RingFor(band, line + radius_));
      exact = detail::SumsExact(widest(line - radius_ - 1, line + radius_));
    }
    if (!exact) {
      const std::size_t columns = detail::SumColumns(width_);
      std::fill_n(band.sums, columns, 0.0);
      std::fill_n(band.counts, columns, 0.0);
      for (std::size_t k = 0; k <= 2 * radius_; ++k) {
        band.ranges[(line - radius_ + k) % slots] =
            detail::AddLineAvx2(w.rows[k], width_, band.sums, band.counts);
      }
      exact = detail::SumsExact(widest(line - radius_, line + radius_));
    }
    if (!exact) {
      band.summed = kNoLine;
      return false;
    }
    band.summed = line;
    detail::WindowMeansAvx2(band.sums, band.counts, w.Own(), width_, radius_, badOnly_, out);
    return true;
  }

  float* z_;
  std::size_t width_;
  std::size_t height_;
  std::size_t radius_;
  bool median_;
  bool badOnly_;
  bool fast_ = false;
  bool vectors_ = false;
  bool pairs_ = false;
  std::vector<detail::CompareExchange> network_;
};

}  // namespace

void TWindowFilter::Execute() {
  std::vector<float> lines;
  std::vector<double> sums;
  for (int pass = 0; pass < Passes; ++pass) RunPass(lines, sums);
}

void TWindowFilter::RunPass(std::vector<float>& lines, std::vector<double>& sums) {
  Progress(0);
  TZHolder& holder = *Holder;
  const std::size_t width = static_cast<std::size_t>(std::max(holder.PointsX, 0));
  const std::size_t height = static_cast<std::size_t>(std::max(holder.PointsY, 0));
  std::vector<float>& heights = holder.Z();
  if (heights.size() >= width * height && width * height > 0) {
    const auto radius =
        static_cast<std::size_t>(std::clamp<std::int32_t>(Radius, 0, static_cast<std::int32_t>(kMaxRadius)));
    const WindowPass pass(heights.data(), width, height, radius, Kind == FilterKind::Median, BadPointsOnly);
    // More bands than threads, so that a thread the machine holds back
    // leaves its bands to the others; where bands are cut changes no
    // result.
    const std::size_t threads = ThreadCount();
    const std::size_t bandCount = std::clamp<std::size_t>(threads > 1 ? 4 * threads : 1, 1, height);
    const std::size_t bandLines = pass.LinesPerBand() * width;
    const std::size_t bandSums = pass.RunningSums() ? detail::SumColumns(width) : 0;
    lines.resize(bandCount * bandLines);
    sums.resize(bandCount * 2 * bandSums);
    std::vector<Band> bands(bandCount);
    for (std::size_t b = 0; b < bandCount; ++b) {
      Band& band = bands[b];
      band.begin = height * b / bandCount;
      band.end = height * (b + 1) / bandCount;
      band.next = band.begin;
      band.above = lines.data() + b * bandLines;
      band.below = band.above + radius * width;
      band.ring = band.below + radius * width;
      band.sums = sums.data() + b * 2 * bandSums;
      band.counts = band.sums + bandSums;
      pass.KeepNeighbours(band);
    }
    const std::size_t stageLines = std::max<std::size_t>(1, kPointsPerStage / (width * bandCount));
    for (std::size_t done = 0; done < height;) {
      ParallelFor(bandCount, 1, [&](std::size_t b, std::size_t, std::size_t) {
        Band& band = bands[b];
        pass.FilterLines(band, std::min(band.end, band.next + stageLines));
      });
      done = 0;
      for (const Band& band : bands) done += band.next - band.begin;
      Progress(static_cast<int>(static_cast<std::uint64_t>(done) * 100 / height));
    }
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
