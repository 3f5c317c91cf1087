/*
 * Turns a user's choice on a profile panel into a new marked point: an extreme height, the foot of
 * a perpendicular, a line's end or middle, the crossing of two lines, a point on an object, a
 * radial point on a circle, or a sphere centre on the area map. The profile makers build a
 * TPointEx from the profile's samples or from a fitted shape's geometry, then hand it to
 * AddMadePoint, which names it by its place and appends it to the panel's list. Results carry
 * either the new point's id or a message saying why no point was made; a full list gives neither.
 */
#include "viewer/profile_point_ops.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "jobfile/job.h"
#include "viewer/profile_panel.h"
#include "viewer/z_holder.h"

namespace viewer {

namespace {

constexpr const char* kBeyondProfileText = "The point lies beyond the profile.";

// The number of samples that may be indexed: holder.Points, taken as zero when negative, capped by
// the lengths of both the abscissa array for `direction` and the height array, so any index below
// it is in range for both.
std::int32_t UsableCount(const TZHolder& holder, int direction) {
  const std::size_t arrays = std::min(AbscissaeOf(holder, direction).size(), holder.Z().size());
  return static_cast<std::int32_t>(std::min(static_cast<std::size_t>(std::max(holder.Points, 0)), arrays));
}

// Named by its place and appended; a full list takes nothing, silently.
TPointResult AddMadePoint(TPointExList& points, TPointEx point) {
  if (points.Full()) return {};
  // The letter comes from the count before the add, so the first point gets PointLetter(0) and the
  // second PointLetter(1).
  point.Name = PointLetter(points.Count());
  points.Add(std::move(point));
  // The id returned is read back from the list's last item after the add.
  return {points.Items().back().Id, {}};
}

// A point off the profile's samples at `abscissa`, made on `objectId`; across
// the profile it takes `across` (a Y along X, an X along Y).
TPointEx PointAlong(int direction, double abscissa, double z, double across, std::int32_t objectId) {
  TPointEx point;
  // PointKind is 1 for a profile along Y and 0 for any other direction.
  point.PointKind = direction == kAlongY ? 1 : 0;
  point.Abscissa = static_cast<float>(abscissa);
  point.Z = static_cast<float>(z);
  point.X = static_cast<float>(direction == kAlongY ? across : abscissa);
  point.Y = static_cast<float>(direction == kAlongY ? abscissa : across);
  point.OnObjectId = objectId;
  return point;
}

// The coordinate a profile point holds across the profile: X on a profile along Y, Y otherwise;
// passing it on keeps a made point on the same section as the point it came from.
double AcrossOf(const TPointEx& point, int direction) {
  return direction == kAlongY ? static_cast<double>(point.X) : static_cast<double>(point.Y);
}

}  // namespace

// Foot of the perpendicular from (abscissa, z) onto z = Slope·x + Offset. For slope 1, offset 0
// and the point (0, 2): (0 + 1·2) / 2 = 1, so the foot is (1, 1).
double PerpendicularFootAbscissa(const TLineShape& line, double abscissa, double z) {
  // The projection onto the line's direction (1, slope): no division by the
  // slope, so a level line needs no case of its own.
  const double s = line.Slope;
  return (abscissa + s * (z - line.Offset)) / (1 + s * s);
}

// The abscissa where the ray from the circle's centre through (abscissa, z) meets the circle. With
// centre (0, 0), radius 5 and point (6, 8): distance 10, so 0 + 6 / 10 · 5 = 3. A point on the
// centre, or a radius that is not positive or is NaN, gives nullopt.
std::optional<double> RadialAbscissa(const TCircleShape& circle, double abscissa, double z) {
  const double dx = abscissa - circle.CentreX;
  const double dz = z - circle.CentreZ;
  const double distance = std::hypot(dx, dz);
  if (!(distance > 0) || !(circle.Radius > 0)) return std::nullopt;
  return circle.CentreX + dx / distance * circle.Radius;
}

// The extension a line needs to reach `x`, from x's distance to the nearer end of the line's
// abscissa range: for ends 0 and 10 and x = 15, d = 5, so ceil(5 / 10 · 250 + 100) = 225, then
// clamped to [kMinExtension, kMaxExtension]. An empty or reversed range, or a NaN result, keeps
// `current`.
std::int32_t ExtensionToReach(double x, double smallest, double largest, std::int32_t current) {
  const double span = largest - smallest;
  if (!(span > 0)) return current;
  const double d = std::min(std::fabs(largest - x), std::fabs(smallest - x));
  const double wanted = std::ceil(d / span * 250 + 100);
  if (std::isnan(wanted)) return current;
  return static_cast<std::int32_t>(std::clamp(wanted, double{kMinExtension}, double{kMaxExtension}));
}

// Puts the averaged circle centre onto the area map as a point. No centres is refused; too few
// asks first and needs `continueConfirmed` on a later call. The centre must fall on a map cell;
// the point is made at that cell, then its X and Y are overwritten with the exact centre rather
// than the cell's.
TSphereCentre AddSphereCentre(TPointExList& areaPoints, const TZHolder& mainHolder, const TCircleCentres& centres,
                              bool continueConfirmed) {
  if (centres.Code == CentresCode::None) return {SphereCentreOutcome::NotEnoughCircles, kNotEnoughCirclesText};
  if (centres.Code == CentresCode::Few && !continueConfirmed) {
    return {SphereCentreOutcome::AskToContinue, kFewCirclesText};
  }
  // Nearest cell index to a coordinate, e.g. step 0.5 and 2.2 give round(4.4) = 4; a step that is
  // not positive, or a cell outside [0, cells), gives nullopt.
  const auto cellOf = [](double at, float step, std::int32_t cells) -> std::optional<std::int32_t> {
    if (!(step > 0)) return std::nullopt;
    const double cell = std::round(at / static_cast<double>(step));
    if (!(cell >= 0 && cell < cells)) return std::nullopt;
    return static_cast<std::int32_t>(cell);
  };
  const std::optional<std::int32_t> column = cellOf(centres.X, mainHolder.StepX, mainHolder.PointsX);
  const std::optional<std::int32_t> line = cellOf(centres.Y, mainHolder.StepY, mainHolder.PointsY);
  if (!column || !line) return {SphereCentreOutcome::OutsideMap, "The sphere centre lies outside the map."};
  // Checked before the add, so a full list reports ListFull with no message instead of reaching
  // AddPointAtCell.
  if (areaPoints.Full()) return {SphereCentreOutcome::ListFull, {}};
  if (!AddPointAtCell(areaPoints, mainHolder, *line, *column)) {
    return {SphereCentreOutcome::OutsideMap, "The sphere centre lies outside the map."};
  }
  // The new point is found again by its id, since Update visits every point in the list.
  const std::int32_t id = areaPoints.Items().back().Id;
  areaPoints.Update([&](TPointEx& point) {
    if (point.Id != id) return;
    point.X = static_cast<float>(centres.X);
    point.Y = static_cast<float>(centres.Y);
  });
  return {SphereCentreOutcome::Added, {}};
}

// The highest or lowest sample, taken from the fitted points of `object` when one is given, else
// from the profile's own samples skipping bad heights. Comparisons are strict, so on a tie the
// first such point wins. Either way the chosen index is rechecked against the usable count, since
// an object's fit point may carry an index beyond it.
TPointResult AddExtremePoint(const TPanelProfile& profile, ExtremeMethod method, const TProfileObject* object) {
  const bool highest = method == ExtremeMethod::Highest;
  const auto better = [highest](float z, float best) { return highest ? z > best : z < best; };
  std::int32_t index = -1;
  if (object != nullptr) {
    const TPointEx* best = nullptr;
    for (const TPointEx& point : object->FitPoints) {
      if (best == nullptr || better(point.Z, best->Z)) best = &point;
    }
    if (best == nullptr) return {std::nullopt, "The object has no points."};
    index = best->Index;
  } else {
    const std::vector<float>& z = profile.Holder.Z();
    for (std::int32_t i = 0; i < UsableCount(profile.Holder, profile.Direction); ++i) {
      const float height = z[static_cast<std::size_t>(i)];
      if (!jobfile::IsBadZ(height) && (index < 0 || better(height, z[static_cast<std::size_t>(index)]))) index = i;
    }
    if (index < 0) return {std::nullopt, "The profile has no good point."};
  }
  if (index < 0 || index >= UsableCount(profile.Holder, profile.Direction)) return {std::nullopt, kBeyondProfileText};
  TPointEx point = ProfilePointAt(profile.Holder, profile.Direction, index);
  point.Snr = 0;
  point.Total = 0;
  return AddMadePoint(profile.Marks.Points(), std::move(point));
}

// The foot of the perpendicular from `point` onto the line, with the line's own height there and
// `point`'s across coordinate, attached to the line by its id.
TPointResult AddPerpendicularFoot(const TPanelProfile& profile, const TProfileLineObject& line, const TPointEx& point) {
  const double x = PerpendicularFootAbscissa(ShapeOf(line), point.Abscissa, point.Z);
  return AddMadePoint(profile.Marks.Points(),
                      PointAlong(profile.Direction, x, line.ValueAt(x), AcrossOf(point, profile.Direction), line.Id));
}

// Copies the position of the line's first, middle or last fit point, e.g. index 2 of 4 for Middle,
// but takes its height from the fitted line at that abscissa rather than from the fit point.
TPointResult AddLinePoint(const TPanelProfile& profile, LinePointMethod method, const TProfileLineObject& line) {
  const std::size_t count = line.FitPoints.size();
  if (count == 0) return {std::nullopt, "The line has no points."};
  const std::size_t at = method == LinePointMethod::Begin    ? 0
                         : method == LinePointMethod::Middle ? count / 2
                                                             : count - 1;
  const TPointEx& from = line.FitPoints[at];
  TPointEx point;
  point.PointKind = from.PointKind;
  point.X = from.X;
  point.Abscissa = from.Abscissa;
  point.Y = from.Y;
  point.Index = from.Index;
  point.Z = static_cast<float>(line.ValueAt(from.Abscissa));
  point.OnObjectId = line.Id;
  return AddMadePoint(profile.Marks.Points(), std::move(point));
}

// The point where lines A and B cross, at A's height, placed on the holder's first column or row
// across the profile. Each line flagged for extension then gets the extension that reaches the
// crossing; the objects are reported changed once, and only if some extension differs. The
// extensions are applied even when a full list made no point.
TPointResult AddIntersection(const TPanelProfile& profile, bool extendB, bool extendA, TProfileLineObject& b,
                             TProfileLineObject& a) {
  const std::optional<double> x = CrossingAbscissa(ShapeOf(a), ShapeOf(b));
  if (!x) return {std::nullopt, kParallelLinesText};
  const TObjectContext context = ContextOf(profile.Holder);
  const double across = profile.Direction == kAlongY ? context.FirstX : context.FirstY;
  const TPointResult made =
      AddMadePoint(profile.Marks.Points(), PointAlong(profile.Direction, *x, a.ValueAt(*x), across, a.Id));
  bool extended = false;
  // `line` is a pointer, so the copied pair still writes through to the caller's object.
  for (auto [line, extend] : {std::pair{&a, extendA}, std::pair{&b, extendB}}) {
    if (!extend || line->FitPoints.empty()) continue;
    const auto [low, high] =
        std::minmax_element(line->FitPoints.begin(), line->FitPoints.end(),
                            [](const TPointEx& p, const TPointEx& q) { return p.Abscissa < q.Abscissa; });
    const std::int32_t extension = ExtensionToReach(*x, low->Abscissa, high->Abscissa, line->Extension);
    extended = extended || extension != line->Extension;
    line->Extension = extension;
  }
  if (extended) profile.Marks.Objects().Changed();
  return made;
}

TPointResult AddPointOnObject(const TPanelProfile& profile, const TProfileObject& object, std::int32_t index) {
  if (index < 0 || index >= UsableCount(profile.Holder, profile.Direction)) return {std::nullopt, kBeyondProfileText};
  TPointEx point = ProfilePointAt(profile.Holder, profile.Direction, index);
  const double height = object.ValueAt(point.Abscissa);
  if (!IsGoodValue(height)) return {std::nullopt, "The object has no height at this place."};
  point.Z = static_cast<float>(height);
  point.Snr = 0;
  point.Total = 0;
  point.OnObjectId = object.Id;
  return AddMadePoint(profile.Marks.Points(), std::move(point));
}

// The circle's point on the ray from its centre through `point`, at the height of the circle's
// drawn half chosen by Side: z = CentreZ − √(R² − dx²)·Side.
TPointResult AddRadialPoint(const TPanelProfile& profile, const TProfileCircleObject& circle, const TPointEx& point) {
  if (!(circle.Radius > 0)) return {std::nullopt, "The circle has no radius."};
  const std::optional<double> x = RadialAbscissa(ShapeOf(circle), point.Abscissa, point.Z);
  if (!x) return {std::nullopt, "The point lies on the circle's centre: it gives no direction."};
  // The height on the drawn half. A point level with the centre sends the
  // ray to the circle's side, where the half's height is the centre's: the
  // rounding of x must not push it off the circle.
  const double dx = *x - circle.CentreX;
  const double q = std::max(0.0, circle.Radius * circle.Radius - dx * dx);
  const double z = circle.CentreZ - std::sqrt(q) * circle.Side;
  return AddMadePoint(profile.Marks.Points(),
                      PointAlong(profile.Direction, *x, z, AcrossOf(point, profile.Direction), circle.Id));
}

}  // namespace viewer
