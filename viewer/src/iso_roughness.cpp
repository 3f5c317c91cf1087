// The profile roughness parameters over the Gaussian mean line or the
// least-squares line.
#include "viewer/iso_roughness.h"

#include <algorithm>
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
constexpr std::int32_t kUnfilteredSamplingLengths = 5;

bool IsBadHeight(float z) { return !std::isfinite(z) || jobfile::IsBadZ(z); }

std::string Mm(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g mm", value);
  return text;
}

// The sums of the roughness profile, one point at a time, and the extremes
// of the current sampling length.
class TRoughnessSums {
 public:
  void Add(double r) {
    const double r2 = r * r;
    sumAbs_ += std::fabs(r);
    sum2_ += r2;
    sum3_ += r2 * r;
    sum4_ += r2 * r2;
    ++count_;
    lengthHighest_ = std::max(lengthHighest_, r);
    lengthLowest_ = std::min(lengthLowest_, r);
  }
  // Closes the current sampling length (counting it for Rp, Rv and Rz when
  // `whole`; every point counts for Rt).
  void EndSamplingLength(bool whole) {
    highest_ = std::max(highest_, lengthHighest_);
    lowest_ = std::min(lowest_, lengthLowest_);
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
    out.Points = static_cast<std::int32_t>(count_);
    out.SamplingLengths = samplingLengths_;
    out.Ra = sumAbs_ / n;
    out.Rq = std::sqrt(sum2_ / n);
    out.Rt = highest_ - lowest_;
    if (samplingLengths_ > 0) {
      out.Rp = sumPeaks_ / samplingLengths_;
      out.Rv = sumDepths_ / samplingLengths_;
      out.Rz = out.Rp + out.Rv;
    }
    const double variance = sum2_ / n;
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
  if (pointsPerCutoff > 1e8) return Refuse("The points lie too close together for a cut-off of " + Mm(cutoffMm) + ".");
  if (!(pointsPerCutoff >= kMinPointsPerCutoff - 0.5)) {
    return Refuse("The points lie too far apart for a cut-off of " + Mm(cutoffMm) +
                  ": it takes at least five points per cut-off, " + Mm(cutoffMm / kMinPointsPerCutoff) +
                  " apart or closer.");
  }
  const TGaussianProfileFilter filter(cutoffMm, input.SpacingMm);
  const auto endPoints = static_cast<std::size_t>(filter.EndPoints());
  const auto samplingPoints = static_cast<std::size_t>(filter.CutoffPoints());
  const std::size_t neededPoints = samplingPoints + 2 * endPoints;

  TRoughness values;
  values.CutoffMm = cutoffMm;
  TRoughnessSums sums;
  TGaussianProfileFilter::TMeanLine meanLine;
  std::size_t longestPiece = 0;
  const std::size_t n = input.Heights.size();
  for (std::size_t start = 0; start < n;) {
    if (IsBadHeight(input.Heights[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < n && !IsBadHeight(input.Heights[end])) ++end;
    const std::size_t length = end - start;
    longestPiece = std::max(longestPiece, length);
    if (length < neededPoints) {
      ++values.PiecesLeftOut;
      start = end;
      continue;
    }
    const std::span<const float> piece = input.Heights.subspan(start, length);
    filter.Weigh(piece, meanLine);
    std::size_t toLengthEnd = samplingPoints;
    const auto first = static_cast<std::int64_t>(endPoints), last = static_cast<std::int64_t>(length - endPoints) - 1;
    meanLine.ForEach(first, last, [&](std::int64_t i, double mean) {
      const double r = static_cast<double>(piece[static_cast<std::size_t>(i)]) - mean;
      sums.Add(r);
      if (--toLengthEnd == 0) {
        sums.EndSamplingLength(true);
        toLengthEnd = samplingPoints;
      }
      if (input.KeepProfile) {
        values.RoughnessAbscissae.push_back(static_cast<double>(input.Abscissae[start + static_cast<std::size_t>(i)]));
        values.RoughnessHeights.push_back(r);
      }
    });
    sums.EndSamplingLength(false);
    start = end;
  }
  if (sums.Count() == 0) {
    return Refuse("The profile is too short for a cut-off of " + Mm(cutoffMm) + ": it takes " +
                  Mm(static_cast<double>(neededPoints) * input.SpacingMm) +
                  " of good points in one piece, and the longest piece has " +
                  Mm(static_cast<double>(longestPiece) * input.SpacingMm) + ".");
  }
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
  const double x0 = firstGood < n ? x(firstGood) : 0, z0 = firstGood < n ? z(firstGood) : 0;
  for (std::size_t i = firstGood; i < n; ++i) {
    if (IsBadHeight(input.Heights[i])) continue;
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
  sumXx -= sumX * sumX / count;
  sumXz -= sumX * sumZ / count;
  if (!(sumXx > 0)) {
    return Refuse("The profile's good points all lie at one abscissa: there is no line to take the roughness from.");
  }
  const double slope = sumXz / sumXx;

  TRoughness values;
  TRoughnessSums sums;
  std::int64_t seen = 0;
  std::int64_t part = 1;
  std::int64_t partEnd = good / kUnfilteredSamplingLengths;
  for (std::size_t i = firstGood; i < n; ++i) {
    if (IsBadHeight(input.Heights[i])) continue;
    const double r = (z(i) - meanZ) - slope * (x(i) - meanX);
    sums.Add(r);
    if (++seen == partEnd) {
      sums.EndSamplingLength(true);
      ++part;
      partEnd = good * part / kUnfilteredSamplingLengths;
    }
    if (input.KeepProfile) {
      values.RoughnessAbscissae.push_back(x(i));
      values.RoughnessHeights.push_back(r);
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
  if (input.Heights.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return Refuse("The profile has too many points for the roughness.");
  }
  if (!(input.SpacingMm > 0) || !std::isfinite(input.SpacingMm)) {
    return Refuse("The profile's point spacing must be a positive number of mm.");
  }
  if (input.CutoffMm && (!(*input.CutoffMm > 0) || !std::isfinite(*input.CutoffMm))) {
    return Refuse("The cut-off must be a positive number of mm.");
  }
  return input.CutoffMm ? Filtered(input, *input.CutoffMm) : Unfiltered(input);
}

bool ParseRoughnessCutoff(std::string_view text, std::optional<double>& cutoffMm) {
  if (text == "none") {
    cutoffMm.reset();
    return true;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return false;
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
  std::snprintf(text, sizeof text, "%g mm", *cutoffMm);
  return text;
}

}  // namespace viewer
