// Gates that turn points with an out-of-range SNR or total signal into bad
// points.
#include <algorithm>
#include <cmath>

#include "jobfile/job.h"
#include "viewer/filters.h"
#include "viewer/z_holder.h"

namespace viewer {

namespace {

// Marks point i bad when outside(i); progress at the first point of each line.
template <typename Outside>
void Gate(TZHolder& holder, const Outside& outside, std::size_t valueCount,
          const std::function<void(int)>& progress) {
  // Reports 0 before any check, so a caller sees 0 and then 100 even when the sizes do not match
  // and nothing is marked.
  progress(0);
  std::vector<float>& z = holder.Z();
  // A negative point count counts as zero, and a width below 1 counts as 1, so the modulo below
  // never divides by zero.
  const std::size_t points = static_cast<std::size_t>(std::max(holder.Points, 0));
  const std::size_t width = static_cast<std::size_t>(std::max(holder.PointsX, 1));
  // Nothing is marked unless both the value array and the heights hold at least Points entries.
  if (valueCount >= points && z.size() >= points) {
    for (std::size_t i = 0; i < points; ++i) {
      if (outside(i)) z[i] = jobfile::kBadZ;
      // Progress is reported at the start of each line and needs Points above 1, because the
      // percentage divides by points - 1; for example, with 101 points and a width of 50, i = 50
      // reports 50.
      if (i % width == 0 && points > 1) {
        progress(static_cast<int>(std::nearbyint(static_cast<double>(i) * 100.0 /
                                                 static_cast<double>(points - 1))));
      }
    }
  }
  progress(100);
}

}  // namespace

void TSnrFilter::Execute() {
  const std::vector<std::uint8_t>& snr = Holder->Snr();
  // The bounds are inclusive: a value equal to MinSnr or MaxSnr keeps its point.
  Gate(
      *Holder, [&](std::size_t i) { return snr[i] < MinSnr || snr[i] > MaxSnr; }, snr.size(),
      [this](int percent) { Progress(percent); });
  Done();
}

std::vector<std::uint8_t> TSnrFilter::MacroParameters() const { return {MaxSnr, MinSnr}; }

void TTotalFilter::Execute() {
  const std::vector<std::uint16_t>& total = Holder->Total();
  Gate(
      *Holder, [&](std::size_t i) { return total[i] < MinTotal || total[i] > MaxTotal; },
      total.size(), [this](int percent) { Progress(percent); });
  Done();
}

std::vector<std::uint8_t> TTotalFilter::MacroParameters() const {
  // Each bound goes out low byte first, maximum before minimum; for example, MaxTotal 0x1234 gives
  // 0x34 and then 0x12.
  return {static_cast<std::uint8_t>(MaxTotal & 0xFF), static_cast<std::uint8_t>(MaxTotal >> 8),
          static_cast<std::uint8_t>(MinTotal & 0xFF), static_cast<std::uint8_t>(MinTotal >> 8)};
}

}  // namespace viewer
