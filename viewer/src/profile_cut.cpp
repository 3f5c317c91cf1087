// Profiles cut from the map: along a line, along a column, between two grid
// points and through a point at an angle.
#include "viewer/profile_cut.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <memory>
#include <utility>

#include "jobfile/job.h"

namespace viewer {

namespace {

using Index = std::size_t;

// Every cut calls this first: it requires positive counts, Z for every grid point, one X per
// column and one Y per line, so later index arithmetic stays inside the arrays.
bool WholeMap(const TZHolder& map) {
  const auto points = static_cast<Index>(map.PointsX) * static_cast<Index>(map.PointsY);
  return map.PointsX > 0 && map.PointsY > 0 && map.Z().size() >= points && map.X().size() >= Index(map.PointsX) &&
         map.Y().size() >= Index(map.PointsY);
}

// SNR and total arrays count only when they cover the whole grid; otherwise a cut leaves them out
// of the profile.
bool HasPerPoint(const auto& values, const TZHolder& map) {
  return values.size() >= static_cast<Index>(map.PointsX) * static_cast<Index>(map.PointsY);
}

// A refusal carries no cut, only the message shown to the user.
TCutResult Refuse(std::string message) { return {std::nullopt, TCutRefusal{std::move(message)}}; }

constexpr const char* kNoMap = "The map holds no complete grid of heights to cut a profile from.";

// A new holder for a profile: the source's settings that a profile keeps,
// ZFactor 1 (its heights are the map's, already scaled), no raw signals.
std::unique_ptr<TZHolder> NewProfileHolder(const TZHolder& map) {
  auto holder = std::make_unique<TZHolder>();
  holder->DataFlags = map.DataFlags;
  holder->DistanceMax = map.DistanceMax;
  holder->DistanceMin = map.DistanceMin;
  holder->RadiusFactor = map.RadiusFactor;
  holder->ScanTableKind = map.ScanTableKind;
  holder->Units = map.Units;
  holder->ZFactor = 1;
  holder->RawFlags = 0;
  return holder;
}

// Wraps the filled holder in a profile of the given direction and rebuilds it before returning. It
// records the end spots and the interpolation actually used; ProfileBetweenPoints passes its
// resolved choice, while the line and column cuts report Auto.
TCutResult Finish(std::unique_ptr<TZHolder> holder, int direction, TGridSpot from, TGridSpot to,
                  ProfileInterpolation used) {
  TProfile profile(std::move(holder), direction);
  profile.Rebuild();
  return {TProfileCut{std::move(profile), from, to, used}, std::nullopt};
}

// One sample's values, or a bad one (SNR and total 0).
struct Sample {
  float Z = jobfile::kBadZ;
  std::uint8_t Snr = 0;
  std::uint16_t Total = 0;
};

// The map's values at two grid points t and u (indexes into the arrays)
// for a sample at `share` of the way from t to u (0 when t is u).
class Interpolator {
 public:
  // Keeps references to the map's vectors, so it must not outlive the map. Whether SNR and total
  // exist is decided once here.
  Interpolator(const TZHolder& map, BadNeighbour bad)
      : z_(map.Z()), snr_(map.Snr()), total_(map.Total()), hasSnr_(HasPerPoint(map.Snr(), map)),
        hasTotal_(HasPerPoint(map.Total(), map)), bad_(bad) {}

  // At the ends (share 0 or 1, or t equal to u), the sample is that point's own values, bad or
  // not, whatever the other point holds. Between the ends, one bad neighbour gives a bad sample
  // under MakesBad; otherwise the good neighbour's values are used unblended. Example: with Z 10
  // at t and 20 at u and share 0.25, the result is 0.75·10 + 0.25·20 = 12.5.
  Sample At(Index t, Index u, double share) const {
    const bool badT = jobfile::IsBadZ(z_[t]);
    const bool badU = jobfile::IsBadZ(z_[u]);
    if (t == u || share == 0.0) return badT ? Sample{} : Values(t);
    if (share == 1.0) return badU ? Sample{} : Values(u);
    if (badT && badU) return {};
    if (badT || badU) return bad_ == BadNeighbour::MakesBad ? Sample{} : Values(badT ? u : t);
    const double wt = 1.0 - share;
    Sample sample;
    sample.Z = static_cast<float>(wt * static_cast<double>(z_[t]) + share * static_cast<double>(z_[u]));
    // SNR and total are blended like Z, then rounded to whole numbers with nearbyint.
    if (hasSnr_) sample.Snr = static_cast<std::uint8_t>(std::nearbyint(wt * snr_[t] + share * snr_[u]));
    if (hasTotal_) sample.Total = static_cast<std::uint16_t>(std::nearbyint(wt * total_[t] + share * total_[u]));
    return sample;
  }

 private:
  // SNR and total read as 0 when the map has none.
  Sample Values(Index i) const {
    return {z_[i], hasSnr_ ? snr_[i] : std::uint8_t{0}, hasTotal_ ? total_[i] : std::uint16_t{0}};
  }

  const std::vector<float>& z_;
  const std::vector<std::uint8_t>& snr_;
  const std::vector<std::uint16_t>& total_;
  bool hasSnr_;
  bool hasTotal_;
  BadNeighbour bad_;
};

// Column is checked against PointsX and Line against PointsY.
bool Inside(const TZHolder& map, TGridSpot spot) {
  return spot.Column >= 0 && spot.Column < map.PointsX && spot.Line >= 0 && spot.Line < map.PointsY;
}

// The index of the value nearest to v among the first `count`, or nothing
// when v lies further than half a mean step beyond the extreme values (and
// a hair more, so that an edge typed back from its displayed text counts).
std::optional<std::int32_t> NearestOn(const std::vector<float>& values, std::int32_t count, double v) {
  if (count <= 0 || values.size() < static_cast<Index>(count) || !std::isfinite(v)) return std::nullopt;
  const auto first = values.begin();
  const auto last = values.begin() + count;
  const auto low = static_cast<double>(*std::min_element(first, last));
  const auto high = static_cast<double>(*std::max_element(first, last));
  // Example: eleven values from 0 to 10 give a half step of 10 / 10 / 2 = 0.5, so 10.4 maps to
  // index 10 and 10.6 is refused.
  const double halfStep = count > 1 ? (high - low) / (count - 1) / 2 : 0.0;
  // The tolerance grows with the magnitude of the extremes but never falls below 1e-9.
  const double margin = halfStep + 1e-9 * std::max({1.0, std::fabs(low), std::fabs(high)});
  if (v < low - margin || v > high + margin) return std::nullopt;
  std::int32_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  // A linear scan, so the values need not be sorted; with the strict comparison, a tie keeps the
  // lower index.
  for (std::int32_t i = 0; i < count; ++i) {
    const double distance = std::fabs(static_cast<double>(values[static_cast<Index>(i)]) - v);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace

TCutResult XProfile(const TZHolder& map, std::int32_t line) {
  if (!WholeMap(map)) return Refuse(kNoMap);
  // The message numbers lines from 1.
  if (line < 0 || line >= map.PointsY) return Refuse("The map has no line " + std::to_string(line + 1) + ".");
  const auto n = static_cast<Index>(map.PointsX);
  const Index first = static_cast<Index>(line) * n;
  auto holder = NewProfileHolder(map);
  holder->PointsX = map.PointsX;
  holder->PointsY = 1;
  holder->LengthX = map.LengthX;
  holder->WidthY = map.StepY;
  THolderArrays& own = holder->Own();
  own.X.assign(map.X().begin(), map.X().begin() + static_cast<std::ptrdiff_t>(n));
  own.Y.assign(n, map.Y()[static_cast<Index>(line)]);
  own.Z.assign(map.Z().begin() + static_cast<std::ptrdiff_t>(first),
               map.Z().begin() + static_cast<std::ptrdiff_t>(first + n));
  if (HasPerPoint(map.Snr(), map)) {
    own.Snr.assign(map.Snr().begin() + static_cast<std::ptrdiff_t>(first),
                   map.Snr().begin() + static_cast<std::ptrdiff_t>(first + n));
  }
  if (HasPerPoint(map.Total(), map)) {
    own.Total.assign(map.Total().begin() + static_cast<std::ptrdiff_t>(first),
                     map.Total().begin() + static_cast<std::ptrdiff_t>(first + n));
  }
  // The line result is copied only when the map has one for each line.
  if (map.LineData().size() >= static_cast<Index>(map.PointsY)) own.LineData.assign(1, map.LineData()[Index(line)]);
  return Finish(std::move(holder), kAlongX, {0, line}, {map.PointsX - 1, line}, ProfileInterpolation::Auto);
}

// Gathers one column by striding through the row-major Z: the sample for a line sits at
// line·PointsX + column. SNR and total are gathered the same way. The profile's LengthX becomes
// the map's StepX, and no line result is copied.
TCutResult YProfile(const TZHolder& map, std::int32_t column) {
  if (!WholeMap(map)) return Refuse(kNoMap);
  if (column < 0 || column >= map.PointsX) {
    return Refuse("The map has no column " + std::to_string(column + 1) + ".");
  }
  const auto n = static_cast<Index>(map.PointsY);
  const auto width = static_cast<Index>(map.PointsX);
  const auto c = static_cast<Index>(column);
  auto holder = NewProfileHolder(map);
  holder->PointsX = 1;
  holder->PointsY = map.PointsY;
  holder->LengthX = map.StepX;
  holder->WidthY = map.WidthY;
  THolderArrays& own = holder->Own();
  own.X.assign(n, map.X()[c]);
  own.Y.assign(map.Y().begin(), map.Y().begin() + static_cast<std::ptrdiff_t>(n));
  own.Z.resize(n);
  for (Index line = 0; line < n; ++line) own.Z[line] = map.Z()[line * width + c];
  if (HasPerPoint(map.Snr(), map)) {
    own.Snr.resize(n);
    for (Index line = 0; line < n; ++line) own.Snr[line] = map.Snr()[line * width + c];
  }
  if (HasPerPoint(map.Total(), map)) {
    own.Total.resize(n);
    for (Index line = 0; line < n; ++line) own.Total[line] = map.Total()[line * width + c];
  }
  return Finish(std::move(holder), kAlongY, {column, 0}, {column, map.PointsY - 1}, ProfileInterpolation::Auto);
}

// Note the argument order: B comes before A. The differences are taken as B minus A in 64-bit
// arithmetic, so they cannot overflow.
TCutResult ProfileBetweenPoints(const TZHolder& map, BadNeighbour bad, ProfileInterpolation interpolation,
                                TGridSpot b, TGridSpot a) {
  if (!WholeMap(map)) return Refuse(kNoMap);
  if (!Inside(map, a)) return Refuse("Point A lies outside the map.");
  if (!Inside(map, b)) return Refuse("Point B lies outside the map.");
  const std::int64_t columns = std::int64_t{b.Column} - a.Column;
  const std::int64_t lines = std::int64_t{b.Line} - a.Line;
  if (columns == 0 && lines == 0) return Refuse("Points A and B are the same point of the map.");
  // Auto steps along whichever axis the segment spans more of, preferring one sample per column on
  // a tie. Example: A at (0,0) and B at (4,2) span 4 columns and 2 lines, so Y is chosen and 5
  // samples are taken.
  if (interpolation == ProfileInterpolation::Auto) {
    interpolation = std::llabs(columns) >= std::llabs(lines) ? ProfileInterpolation::Y : ProfileInterpolation::X;
  }
  const bool perColumn = interpolation == ProfileInterpolation::Y;
  if (perColumn && columns == 0) {
    return Refuse("Interpolation \"Y\" takes one sample per column, and points A and B lie in one column.");
  }
  if (!perColumn && lines == 0) {
    return Refuse("Interpolation \"X\" takes one sample per line, and points A and B lie on one line.");
  }

  // The segment's length on the map's own coordinates.
  const double dx = static_cast<double>(map.X()[Index(b.Column)]) - static_cast<double>(map.X()[Index(a.Column)]);
  const double dy = static_cast<double>(map.Y()[Index(b.Line)]) - static_cast<double>(map.Y()[Index(a.Line)]);
  const double distance = std::hypot(dx, dy);
  const std::int64_t steps = perColumn ? std::llabs(columns) : std::llabs(lines);
  const std::int64_t samples = steps + 1;
  const auto n = static_cast<Index>(samples);

  auto holder = NewProfileHolder(map);
  // The result is a single line of samples whose X values are distances from A, running from 0 to
  // the segment's length.
  holder->PointsX = static_cast<std::int32_t>(samples);
  holder->PointsY = 1;
  holder->LengthX = static_cast<float>(distance);
  holder->WidthY = 0;
  THolderArrays& own = holder->Own();
  own.X.resize(n);
  own.Y.assign(n, 0.0f);
  own.Z.resize(n);
  const bool hasSnr = HasPerPoint(map.Snr(), map);
  const bool hasTotal = HasPerPoint(map.Total(), map);
  if (hasSnr) own.Snr.resize(n);
  if (hasTotal) own.Total.resize(n);

  const Interpolator values(map, bad);
  const auto width = static_cast<Index>(map.PointsX);
  // across is the signed index difference on the interpolated axis, sign is the direction of
  // travel on the stepped axis, and start is A's index on the interpolated axis.
  const std::int64_t across = perColumn ? lines : columns;  // the interpolated axis
  const std::int64_t sign = (perColumn ? columns : lines) > 0 ? 1 : -1;
  const std::int64_t start = perColumn ? a.Line : a.Column;
  for (std::int64_t i = 0; i < samples; ++i) {
    // i * across is exact, so the last sample sits on B's grid point exactly.
    const double offset = static_cast<double>(i * across) / static_cast<double>(steps);
    const double o = static_cast<double>(start) + offset;
    const double t = std::floor(o);
    const auto ti = static_cast<std::int64_t>(t);
    // u is clamped to the last index. This only matters when o lies on that last index, where the
    // share is 0 and t alone is used.
    const std::int64_t ui = std::min(ti + 1, (perColumn ? std::int64_t{map.PointsY} : std::int64_t{map.PointsX}) - 1);
    const std::int64_t fixed = (perColumn ? a.Column : a.Line) + i * sign;
    // With one sample per column, t and u pick lines within the stepped column; otherwise they
    // pick columns within the stepped line.
    const Index it = perColumn ? Index(ti) * width + Index(fixed) : Index(fixed) * width + Index(ti);
    const Index iu = perColumn ? Index(ui) * width + Index(fixed) : Index(fixed) * width + Index(ui);
    const Sample sample = values.At(it, iu, o - t);
    const auto k = static_cast<Index>(i);
    // Samples are spaced evenly along the segment's length, so the last one lies exactly at
    // distance.
    own.X[k] = static_cast<float>(distance * (static_cast<double>(i) / static_cast<double>(steps)));
    own.Z[k] = sample.Z;
    if (hasSnr) own.Snr[k] = sample.Snr;
    if (hasTotal) own.Total[k] = sample.Total;
  }
  return Finish(std::move(holder), kFree, a, b, interpolation);
}

TCutResult ProfileThroughPoint(const TZHolder& map, double angleDegrees, TGridSpot point) {
  if (!WholeMap(map)) return Refuse(kNoMap);
  if (!Inside(map, point)) return Refuse("The point lies outside the map.");
  if (!std::isfinite(angleDegrees)) return Refuse("The angle must be a number of degrees.");
  // Exact directions along the axes: a line parallel to Y must not lean by
  // the rounding of cos 90°.
  double turn = std::fmod(angleDegrees, 360.0);
  // fmod keeps the sign of a negative angle, so adding 360 moves the turn into [0, 360). For
  // example, −90 becomes 270.
  if (turn < 0) turn += 360.0;
  double cosine = std::cos(turn * std::numbers::pi / 180.0);
  double sine = std::sin(turn * std::numbers::pi / 180.0);
  if (turn == 0.0 || turn == 180.0) {
    cosine = turn == 0.0 ? 1.0 : -1.0;
    sine = 0.0;
  } else if (turn == 90.0 || turn == 270.0) {
    cosine = 0.0;
    sine = turn == 90.0 ? 1.0 : -1.0;
  }
  // On the map's own coordinates, 0..LengthX by 0..WidthY: the grid point
  // (c, l) lies at (c StepX, l StepY).
  const double stepX = map.PointsX > 1 ? static_cast<double>(map.StepX) : 0.0;
  const double stepY = map.PointsY > 1 ? static_cast<double>(map.StepY) : 0.0;
  // The point's position is measured from the grid's first point using steps, not read from the X
  // and Y arrays.
  const double px = point.Column * stepX;
  const double py = point.Line * stepY;
  const double high[2] = {(map.PointsX - 1) * stepX, (map.PointsY - 1) * stepY};
  const double from[2] = {px, py};
  const double along[2] = {cosine, sine};
  // Clips the line to the rectangle from 0 to high: enter and leave are the parameters at which it
  // crosses the last boundary going in and the first going out. An axis the line runs parallel to
  // is skipped, since the point lies within its range. Example: on a 3×3 grid with step 1, the
  // point (1,1) at 45° gives t = ±1.414 on both axes, so the ends are the spots (0,0) and (2,2).
  double enter = -std::numeric_limits<double>::infinity();
  double leave = std::numeric_limits<double>::infinity();
  for (int axis = 0; axis < 2; ++axis) {
    if (along[axis] == 0.0) continue;
    const double t0 = (0.0 - from[axis]) / along[axis];
    const double t1 = (high[axis] - from[axis]) / along[axis];
    enter = std::max(enter, std::min(t0, t1));
    leave = std::min(leave, std::max(t0, t1));
  }
  // Rounds a position to the nearest grid index on each axis and clamps it into range.
  const auto spotAt = [&](double t) {
    const auto round = [](double v, double step, std::int32_t count) {
      const double index = step > 0 ? std::nearbyint(v / step) : 0.0;
      return static_cast<std::int32_t>(std::clamp(index, 0.0, static_cast<double>(count - 1)));
    };
    return TGridSpot{round(px + t * cosine, stepX, map.PointsX), round(py + t * sine, stepY, map.PointsY)};
  };
  TGridSpot a = spotAt(enter);
  TGridSpot b = spotAt(leave);
  const double ax = px + enter * cosine;
  const double bx = px + leave * cosine;
  const double ay = py + enter * sine;
  const double by = py + leave * sine;
  // A is the end with the smaller X; on a line parallel to Y, the upper end.
  if (bx < ax || (bx == ax && by > ay)) std::swap(a, b);
  // This happens when the line only grazes a corner, or when both ends round to the same grid
  // point.
  if (a == b) return Refuse("The line through the point at this angle only touches the map at one point.");
  // B is passed first to match ProfileBetweenPoints' argument order. A neighbour that is bad makes
  // the sample bad.
  return ProfileBetweenPoints(map, BadNeighbour::MakesBad, ProfileInterpolation::Auto, b, a);
}

// Matched against the map's X coordinates over its PointsX columns.
std::optional<std::int32_t> NearestColumn(const TZHolder& map, double xMm) {
  return NearestOn(map.X(), map.PointsX, xMm);
}

std::optional<std::int32_t> NearestLine(const TZHolder& map, double yMm) {
  return NearestOn(map.Y(), map.PointsY, yMm);
}

// Nothing is returned unless both coordinates fall within range of the grid.
std::optional<TGridSpot> NearestGridSpot(const TZHolder& map, double xMm, double yMm) {
  const std::optional<std::int32_t> column = NearestColumn(map, xMm);
  const std::optional<std::int32_t> line = NearestLine(map, yMm);
  if (!column || !line) return std::nullopt;
  return TGridSpot{*column, *line};
}

}  // namespace viewer
