// The profile roughness parameters over the Gaussian mean line or the
// least-squares line.
#include "viewer/iso_roughness.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "jobfile/job.h"
#include "viewer/gaussian_profile_filter.h"

namespace viewer {

namespace {

// Fewer points per cut-off leave the weights too coarse to be Gaussian.
constexpr double kMinPointsPerCutoff = 5;
// Without a cut-off, the good points are split into this many parts of nearly equal count, which
// act as sampling lengths.
constexpr std::int32_t kUnfilteredSamplingLengths = 5;

// No float lies strictly between -1e10 and the bad-point limit
// -9999999999.9999, so "above -1e10 and finite" is "good", and NaN fails it.
constexpr float kBadLimit = -1e10f;
static_assert(static_cast<double>(kBadLimit) <= -9999999999.9999 && kBadLimit == jobfile::kBadZ);

// A height is bad when it is not above the limit (NaN included) or when it is positive infinity.
bool IsBadHeight(float z) { return !(z > kBadLimit) || z > std::numeric_limits<float>::max(); }

// The first bad point from `from` on, or the end; whole chunks are tested
// without a branch per point, which vectorises.
std::size_t NextBad(std::span<const float> heights, std::size_t from) {
  // Each 64-point chunk is counted without a branch; at the first chunk with a bad point the loop
  // stops at that chunk's start, and the scalar loop below finds the exact index and also handles
  // the tail shorter than a chunk.
  constexpr std::size_t kChunk = 64;
  std::size_t i = from;
  for (; i + kChunk <= heights.size(); i += kChunk) {
    unsigned good = 0;
    for (std::size_t j = 0; j < kChunk; ++j) {
      const float z = heights[i + j];
      good += static_cast<unsigned>(z > kBadLimit) & static_cast<unsigned>(z <= std::numeric_limits<float>::max());
    }
    if (good != kChunk) break;
  }
  while (i < heights.size() && !IsBadHeight(heights[i])) ++i;
  return i;
}

std::size_t LongestPiece(std::span<const float> heights) {
  std::size_t longest = 0;
  // Setting start to end makes the loop's increment step past the bad point that ended the piece;
  // an empty or all-bad profile gives 0.
  for (std::size_t start = 0; start < heights.size(); ++start) {
    if (IsBadHeight(heights[start])) continue;
    const std::size_t end = NextBad(heights, start);
    longest = std::max(longest, end - start);
    start = end;
  }
  return longest;
}

std::string Mm(double value) {
  char text[32];
  // For example, 0.08 becomes "0.08 mm" and 1234.5 becomes "1235 mm".
  std::snprintf(text, sizeof text, "%.4g mm", value);
  return text;
}

// Roughness values go through a block of this many at a time.
constexpr std::size_t kBlock = 1024;
using TBlock = std::array<double, kBlock>;

// The sums of the roughness profile, a block of values at a time, and the
// extremes of the current sampling length.
class TRoughnessSums {
 public:
  // Four running sums of each kind, so that the additions do not wait on
  // each other.
  void Add(const double* r, std::size_t count) {
    // Every lane starts from the current sampling length's extremes, so the highs and lows carry
    // over between calls on one length; the tail of fewer than four values goes into lane 0.
    constexpr std::size_t kLanes = 4;
    double abs[kLanes] = {}, p2[kLanes] = {}, p3[kLanes] = {}, p4[kLanes] = {};
    double high[kLanes], low[kLanes];
    for (std::size_t j = 0; j < kLanes; ++j) {
      high[j] = lengthHighest_;
      low[j] = lengthLowest_;
    }
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
      for (std::size_t j = 0; j < kLanes; ++j) {
        const double v = r[i + j], v2 = v * v;
        abs[j] += std::fabs(v);
        p2[j] += v2;
        p3[j] += v2 * v;
        p4[j] += v2 * v2;
        high[j] = std::max(high[j], v);
        low[j] = std::min(low[j], v);
      }
    }
    for (; i < count; ++i) {
      const double v = r[i], v2 = v * v;
      abs[0] += std::fabs(v);
      p2[0] += v2;
      p3[0] += v2 * v;
      p4[0] += v2 * v2;
      high[0] = std::max(high[0], v);
      low[0] = std::min(low[0], v);
    }
    sumAbs_ += (abs[0] + abs[1]) + (abs[2] + abs[3]);
    sum2_ += (p2[0] + p2[1]) + (p2[2] + p2[3]);
    sum3_ += (p3[0] + p3[1]) + (p3[2] + p3[3]);
    sum4_ += (p4[0] + p4[1]) + (p4[2] + p4[3]);
    lengthHighest_ = std::max(std::max(high[0], high[1]), std::max(high[2], high[3]));
    lengthLowest_ = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
    count_ += static_cast<std::int64_t>(count);
  }
  // Closes the current sampling length (counting it for Rp, Rv and Rz when
  // `whole`; every point counts for Rt).
  void EndSamplingLength(bool whole) {
    // Rt takes every point, partial lengths included, so the global extremes are updated before
    // the whole-length test.
    highest_ = std::max(highest_, lengthHighest_);
    lowest_ = std::min(lowest_, lengthLowest_);
    // A length that received no values still has its extremes at plus and minus infinity and is
    // not counted.
    if (whole && lengthHighest_ >= lengthLowest_) {
      sumPeaks_ += lengthHighest_;
      sumDepths_ -= lengthLowest_;
      ++samplingLengths_;
    }
    lengthHighest_ = -std::numeric_limits<double>::infinity();
    lengthLowest_ = std::numeric_limits<double>::infinity();
  }
  std::int64_t Count() const { return count_; }
  std::int32_t SamplingLengths() const { return samplingLengths_; }

  void Finish(TRoughness& out) const {
    const double n = static_cast<double>(count_);
    // The cast to int32 holds because IsoRoughness refuses profiles with more points than the
    // int32 maximum.
    out.Points = static_cast<std::int32_t>(count_);
    out.SamplingLengths = samplingLengths_;
    // The values are heights less the mean line, so Ra and Rq are measured about zero.
    out.Ra = sumAbs_ / n;
    out.Rq = std::sqrt(sum2_ / n);
    out.Rt = highest_ - lowest_;
    // When no whole sampling length was closed, Rp, Rv and Rz are left as TRoughness holds them.
    if (samplingLengths_ > 0) {
      out.Rp = sumPeaks_ / samplingLengths_;
      out.Rv = sumDepths_ / samplingLengths_;
      out.Rz = out.Rp + out.Rv;
    }
    const double variance = sum2_ / n;
    // A flat profile has zero variance, so Rsk and Rku are not set.
    if (variance > 0) {
      out.Rsk = sum3_ / n / (variance * std::sqrt(variance));
      out.Rku = sum4_ / n / (variance * variance);
    }
  }

 private:
  double sumAbs_ = 0, sum2_ = 0, sum3_ = 0, sum4_ = 0;
  std::int64_t count_ = 0;
  double highest_ = -std::numeric_limits<double>::infinity();
  double lowest_ = std::numeric_limits<double>::infinity();
  double lengthHighest_ = -std::numeric_limits<double>::infinity();
  double lengthLowest_ = std::numeric_limits<double>::infinity();
  double sumPeaks_ = 0, sumDepths_ = 0;
  std::int32_t samplingLengths_ = 0;
};

TRoughnessResult Refuse(std::string message) { return {std::nullopt, std::move(message)}; }

TRoughnessResult Filtered(const TRoughnessInput& input, double cutoffMm) {
  const double pointsPerCutoff = cutoffMm / input.SpacingMm;
  // These checks refuse, with a message, what the filter's constructor would throw on.
  if (pointsPerCutoff > 1e8) return Refuse("The points lie too close together for a cut-off of " + Mm(cutoffMm) + ".");
  // The negation also catches NaN; for example, a cut-off of 0.8 mm with a spacing of 0.2 mm gives
  // 4 points, which is refused with "0.16 mm apart or closer".
  if (!(pointsPerCutoff >= kMinPointsPerCutoff - 0.5)) {
    return Refuse("The points lie too far apart for a cut-off of " + Mm(cutoffMm) +
                  ": it takes at least five points per cut-off, " + Mm(cutoffMm / kMinPointsPerCutoff) +
                  " apart or closer.");
  }
  // For example, a cut-off of 0.8 mm with a spacing of 0.001 mm gives 800 sampling points, 400 end
  // points and 1600 needed points: one cut-off evaluated, plus half a cut-off at each end for the
  // mean line.
  const auto samplingPoints = static_cast<std::size_t>(std::lround(pointsPerCutoff));
  const std::size_t endPoints = samplingPoints / 2;
  const std::size_t neededPoints = samplingPoints + 2 * endPoints;
  const auto tooShort = [&](std::size_t longestPiece) {
    return Refuse("The profile is too short for a cut-off of " + Mm(cutoffMm) + ": it takes " +
                  Mm(static_cast<double>(neededPoints) * input.SpacingMm) +
                  " of good points in one piece, and the longest piece has " +
                  Mm(static_cast<double>(longestPiece) * input.SpacingMm) + ".");
  };
  // Before the weights are made: their number follows the cut-off, not the
  // profile.
  if (input.Heights.size() < neededPoints) return tooShort(LongestPiece(input.Heights));
  // Together with the checks in IsoRoughness, the checks above cover every case the constructor
  // throws on.
  const TGaussianProfileFilter filter(cutoffMm, input.SpacingMm);

  TRoughness values;
  values.CutoffMm = cutoffMm;
  TRoughnessSums sums;
  TGaussianProfileFilter::TMeanLine meanLine;
  TBlock block;
  std::size_t longestPiece = 0;
  const std::size_t n = input.Heights.size();
  // Each run of good points between bad ones is filtered on its own; runs shorter than
  // neededPoints are counted in PiecesLeftOut.
  for (std::size_t start = 0; start < n;) {
    if (IsBadHeight(input.Heights[start])) {
      ++start;
      continue;
    }
    const std::size_t end = NextBad(input.Heights, start);
    const std::size_t length = end - start;
    longestPiece = std::max(longestPiece, length);
    if (length < neededPoints) {
      ++values.PiecesLeftOut;
      start = end;
      continue;
    }
    const std::span<const float> piece = input.Heights.subspan(start, length);
    // The one meanLine is reweighed for each piece, and its nodes are replaced each time.
    filter.Weigh(piece, meanLine);
    std::size_t toLengthEnd = samplingPoints;
    for (std::size_t i = endPoints; i < length - endPoints;) {
      // A block never passes the end of a sampling length, so each length's extremes are complete
      // when it is closed.
      const std::size_t count = std::min({kBlock, length - endPoints - i, toLengthEnd});
      meanLine.Fill(static_cast<std::int64_t>(i), static_cast<std::int64_t>(count), block.data());
      // The block first holds the mean line and is then overwritten with height minus mean line,
      // which is the roughness.
      for (std::size_t j = 0; j < count; ++j) block[j] = static_cast<double>(piece[i + j]) - block[j];
      sums.Add(block.data(), count);
      if (input.KeepProfile) {
        for (std::size_t j = 0; j < count; ++j) {
          // The index i counts from the piece's start, so the abscissa sits at start + i.
          values.RoughnessAbscissae.push_back(static_cast<double>(input.Abscissae[start + i + j]));
        }
        values.RoughnessHeights.insert(values.RoughnessHeights.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
      }
      i += count;
      toLengthEnd -= count;
      if (toLengthEnd == 0) {
        sums.EndSamplingLength(true);
        toLengthEnd = samplingPoints;
      }
    }
    // The last part-length closes as not whole; for example, 2000 points give 1200 evaluated
    // points, which is one whole length of 800 and 400 points that count for Ra, Rq and Rt only.
    sums.EndSamplingLength(false);
    start = end;
  }
  // When no piece was long enough, the message reports the longest piece found.
  if (sums.Count() == 0) return tooShort(longestPiece);
  sums.Finish(values);
  return {std::move(values), {}};
}

TRoughnessResult Unfiltered(const TRoughnessInput& input) {
  const std::size_t n = input.Heights.size();
  const auto x = [&](std::size_t i) { return static_cast<double>(input.Abscissae[i]); };
  const auto z = [&](std::size_t i) { return static_cast<double>(input.Heights[i]); };
  // The sums about the first good point, in one pass: the profile's offset
  // and position cost no digits.
  std::size_t firstGood = 0;
  while (firstGood < n && IsBadHeight(input.Heights[firstGood])) ++firstGood;
  std::int64_t good = 0;
  double sumX = 0, sumZ = 0, sumXx = 0, sumXz = 0;
  // The offsets are taken from the first good point, so a large offset or position does not cost
  // digits in the sums.
  const double x0 = firstGood < n ? x(firstGood) : 0, z0 = firstGood < n ? z(firstGood) : 0;
  for (std::size_t i = firstGood; i < n; ++i) {
    if (IsBadHeight(input.Heights[i])) continue;
    // A good height whose abscissa is NaN or infinite refuses the whole profile.
    if (!std::isfinite(x(i))) return Refuse("Point " + std::to_string(i) + " has a height but its abscissa is not a number.");
    const double dx = x(i) - x0, dz = z(i) - z0;
    ++good;
    sumX += dx;
    sumZ += dz;
    sumXx += dx * dx;
    sumXz += dx * dz;
  }
  if (good < kUnfilteredRoughnessMinPoints) {
    return Refuse("The roughness takes at least " + std::to_string(kUnfilteredRoughnessMinPoints) +
                  " good points; the profile has " + std::to_string(good) + ".");
  }
  const double count = static_cast<double>(good);
  const double meanX = x0 + sumX / count;
  const double meanZ = z0 + sumZ / count;
  // These lines turn the sums into sums about the mean: Sxx - Sx^2 / n equals the sum of (dx -
  // mean dx)^2.
  sumXx -= sumX * sumX / count;
  sumXz -= sumX * sumZ / count;
  // A value of zero, or a negative one from rounding, means every good point has the same
  // abscissa.
  if (!(sumXx > 0)) {
    return Refuse("The profile's good points all lie at one abscissa: there is no line to take the roughness from.");
  }
  const double slope = sumXz / sumXx;

  TRoughness values;
  TRoughnessSums sums;
  TBlock block;
  std::size_t filled = 0;
  std::int64_t seen = 0;
  std::int64_t part = 1;
  // Part p ends at good point good * p / 5; for example, 12 good points end parts at 2, 4, 7, 9
  // and 12.
  std::int64_t partEnd = good / kUnfilteredSamplingLengths;
  for (std::size_t i = firstGood; i < n; ++i) {
    if (IsBadHeight(input.Heights[i])) continue;
    // The residual is measured from the least-squares line through (meanX, meanZ).
    block[filled++] = (z(i) - meanZ) - slope * (x(i) - meanX);
    if (input.KeepProfile) values.RoughnessAbscissae.push_back(x(i));
    const bool lengthEnds = ++seen == partEnd;
    // The block is flushed at each part's end, so the part's extremes are added before
    // EndSamplingLength closes it.
    if (filled == kBlock || lengthEnds) {
      sums.Add(block.data(), filled);
      if (input.KeepProfile) {
        values.RoughnessHeights.insert(values.RoughnessHeights.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(filled));
      }
      filled = 0;
    }
    if (lengthEnds) {
      sums.EndSamplingLength(true);
      ++part;
      partEnd = good * part / kUnfilteredSamplingLengths;
    }
  }
  sums.Finish(values);
  return {std::move(values), {}};
}

}  // namespace

TRoughnessResult IsoRoughness(const TRoughnessInput& input) {
  if (input.Abscissae.size() != input.Heights.size()) {
    return Refuse("The profile's abscissae and heights differ in number (" + std::to_string(input.Abscissae.size()) +
                  " and " + std::to_string(input.Heights.size()) + ").");
  }
  // The limit matches the int32 point count in TRoughness.
  if (input.Heights.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return Refuse("The profile has too many points for the roughness.");
  }
  if (!(input.SpacingMm > 0) || !std::isfinite(input.SpacingMm)) {
    return Refuse("The profile's point spacing must be a positive number of mm.");
  }
  if (input.CutoffMm && (!(*input.CutoffMm > 0) || !std::isfinite(*input.CutoffMm))) {
    return Refuse("The cut-off must be a positive number of mm.");
  }
  // With no cut-off, the least-squares line stands in for the Gaussian mean line.
  return input.CutoffMm ? Filtered(input, *input.CutoffMm) : Unfiltered(input);
}

bool ParseRoughnessCutoff(std::string_view text, std::optional<double>& cutoffMm) {
  if (text == "none") {
    cutoffMm.reset();
    return true;
  }
  double value = 0;
  // std::from_chars accepts no leading whitespace or '+', and text that is not fully used, such as
  // "0.8 mm", is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  // The parsed double must equal one of the offered cut-offs exactly; on failure cutoffMm is left
  // unchanged.
  for (double offered : kRoughnessCutoffsMm) {
    if (value == offered) {
      cutoffMm = offered;
      return true;
    }
  }
  return false;
}

std::string RoughnessCutoffText(const std::optional<double>& cutoffMm) {
  if (!cutoffMm) return "none";
  char text[32];
  // For example, 2.5 becomes "2.5 mm".
  std::snprintf(text, sizeof text, "%g mm", *cutoffMm);
  return text;
}

}  // namespace viewer
