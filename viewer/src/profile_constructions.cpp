/*
 * Builds profile objects from others: a line through two points, one object joined from several,
 * and a circle of given area fitted in the corner of two lines. The geometry works on plain shapes
 * and reports trouble as refusal text rather than failing. The builders name the new object, take
 * its direction and series, and hand it to the panel's object list, returning AddObject's result.
 * The line and the joined object are computed first, so a refusal returns before the list changes.
 */
#include "viewer/profile_constructions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace viewer {

namespace {

// Angles are stored in single precision; below this the corner is taken as
// straight (an effective radius beyond any part's size).
constexpr double kSmallestCorner = 1e-9;

// atan gives (-pi/2, pi/2), and adding pi to negative angles maps every slope to [0, pi): slope -1
// becomes 3 pi/4. Two lines' directions then average to one of their corner's bisectors.
double DirectionOf(double slope) {
  const double alpha = std::atan(slope);
  return alpha < 0 ? alpha + std::numbers::pi : alpha;
}

bool HoldsIndex(const std::vector<TPointEx>& points, std::int32_t index) {
  return std::any_of(points.begin(), points.end(), [index](const TPointEx& p) { return p.Index == index; });
}

// Copies of the points whose profile index `into` does not hold yet.
void MergeByIndex(std::vector<TPointEx>& into, const std::vector<TPointEx>& from, const std::string& name) {
  for (const TPointEx& point : from) {
    // The first point of each index wins, also within one object's own list, since points already
    // added are checked too.
    if (HoldsIndex(into, point.Index)) continue;
    into.push_back(point);
    into.back().Name = name;
  }
}

}  // namespace

TLineShape ShapeOf(const TProfileLineObject& line) { return {line.Slope, line.Offset, line.Angle}; }

TCircleShape ShapeOf(const TProfileCircleObject& circle) {
  return {circle.CentreX, circle.CentreZ, circle.Radius, circle.Side};
}

std::optional<double> CrossingAbscissa(const TLineShape& a, const TLineShape& b) {
  const double slopes = a.Slope - b.Slope;
  // Equal slopes never cross, and a difference so small that x overflows is refused too. Example:
  // slope 1 with offset 0 and slope -1 with offset 2 cross at x = 1.
  if (slopes == 0) return std::nullopt;
  const double x = (b.Offset - a.Offset) / slopes;
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

TEffectiveRadius EffectiveRadiusGeometry(EffectiveRadiusType type, double areaMm2, const TLineShape& b,
                                         const TLineShape& a) {
  const std::optional<double> x0 = CrossingAbscissa(a, b);
  // c is half the angle between the lines, in radians: angles of 30 and 90 degrees give pi/6.
  const double c = std::fabs(a.AngleDeg - b.AngleDeg) * std::numbers::pi / 360.0;
  if (!x0 || c == 0) return {std::nullopt, kParallelLinesText};
  if (!(areaMm2 > 0) || !std::isfinite(areaMm2)) return {std::nullopt, "The area must be greater than 0."};
  // A circle of radius r touching both lines, in a corner of opening 2c, leaves r^2 (cot c - (pi/2
  // - c)) of area between itself and the corner, so the given area fixes r. At c = pi/4, e is
  // about 0.2146, and 2 mm^2 gives r of about 3.05.
  const double e = std::fabs(1.0 / std::tan(c) - (std::numbers::pi / 2 - c));
  const double r = std::sqrt(areaMm2 / e);
  // As the lines near one line, c nears pi/2 and e falls to zero, leaving r unbounded.
  if (!(e > kSmallestCorner) || !std::isfinite(r)) {
    return {std::nullopt, "The lines meet in a straight angle: no circle fits between them."};
  }
  // Along the bisector of the corner the lines' angles span, at the distance
  // that puts both lines at r from the centre. The unit direction is used
  // rather than the bisector's slope, which is infinite for a symmetric
  // corner.
  const double beta = (DirectionOf(a.Slope) + DirectionOf(b.Slope)) / 2;
  // At h = r / sin c from the crossing along the bisector, the centre lies r from each line: c =
  // pi/4 and r = 3.05 give h of about 4.32.
  const double h = r / std::sin(c);
  // The direction is turned to point right; the flip then puts a convex circle's centre below the
  // crossing and any other circle's centre above it.
  double dx = h * std::fabs(std::cos(beta));
  double dz = h * std::sin(beta) * (std::cos(beta) < 0 ? -1.0 : 1.0);
  const bool flip = type == EffectiveRadiusType::Convex ? dz > 0 : dz < 0;
  if (flip) {
    dx = -dx;
    dz = -dz;
  }
  TCircleShape circle;
  circle.CentreX = *x0 + dx;
  // Both lines pass through the crossing, so either one gives its height.
  circle.CentreZ = a.ValueAt(*x0) + dz;
  circle.Radius = r;
  circle.Side = type == EffectiveRadiusType::Convex ? -1 : 1;
  return {circle, {}};
}

TObjectResult LineThroughPoints(const TPanelProfile& profile, const TPointEx& b, const TPointEx& a) {
  TProfileObjectList& objects = profile.Marks.Objects();
  // Equal abscissae make no line, so they are refused before anything is built.
  if (a.Abscissa == b.Abscissa)
    return {nullptr, "The two points lie at one place along the profile: a line needs two."};
  auto line = std::make_unique<TProfileLineObject>();
  line->Name = ObjectLetter(objects.Count());
  line->ProfileDirection = static_cast<std::uint8_t>(profile.Direction);
  line->Series = profile.Series;
  line->OnSamples = false;
  for (const TPointEx* point : {&a, &b}) {
    line->FitPoints.push_back(*point);
    line->FitPoints.back().Name = line->Name;
    line->FitPoints.back().OnObjectId = -1;
  }
  const TObjectContext context = ContextOf(profile.Holder);
  if (std::string refusal = line->Compute(context, true); !refusal.empty()) return {nullptr, refusal};
  return objects.AddObject(std::move(line), &profile.Marks.Points(), context);
}

TObjectResult JoinCurves(const TPanelProfile& profile, bool deleteJoined, ObjectKind kind,
                         const std::vector<const TProfileObject*>& objects) {
  // Only kinds after Base and up to Curve in the enum's order are accepted.
  if (kind == ObjectKind::Base || static_cast<int>(kind) > static_cast<int>(ObjectKind::Curve)) {
    return {nullptr, "Joined objects make a line, a circle, a roughness line or a curve."};
  }
  if (objects.empty() || std::find(objects.begin(), objects.end(), nullptr) != objects.end()) {
    return {nullptr, "Choose the objects to join."};
  }
  TProfileObjectList& list = profile.Marks.Objects();
  std::unique_ptr<TProfileObject> joined = MakeObject(kind);
  joined->Name = ObjectLetter(list.Count());
  // Direction and series come from the first chosen object.
  joined->ProfileDirection = objects.front()->ProfileDirection;
  joined->Series = objects.front()->Series;
  if (auto* circle = dynamic_cast<TProfileCircleObject*>(joined.get())) {
    circle->ExtendedMode = profile.Marks.ExtendedCircles();
    circle->RadiusFactor = profile.Holder.RadiusFactor;
  }
  bool onSamples = true;
  for (const TProfileObject* object : objects) {
    MergeByIndex(joined->FitPoints, object->FitPoints, joined->Name);
    MergeByIndex(joined->SkippedPoints, object->SkippedPoints, joined->Name);
    // The joined object counts as on samples only when every joined object is.
    onSamples = onSamples && object->OnSamples;
  }
  joined->OnSamples = onSamples;
  const TObjectContext context = ContextOf(profile.Holder);
  // Computed before anything is deleted: a refusal leaves the objects as
  // they were.
  if (std::string refusal = joined->Compute(context, true); !refusal.empty()) return {nullptr, refusal};
  if (deleteJoined) {
    // Found by address, not by Id: a copy from the processing list may carry
    // the Id of another object of the panel, and only the panel's own go.
    for (const TProfileObject* object : objects) {
      // Only the first entry at that address is deleted; an object not in the list is left alone.
      for (std::size_t i = 0; i < list.Count(); ++i) {
        if (&list.At(i) != object) continue;
        list.DeleteObject(i, profile.Marks.Points());
        break;
      }
    }
  }
  const TObjectResult added = list.AddObject(std::move(joined), &profile.Marks.Points(), context);
  list.GiveLetters();
  return added;
}

TObjectResult EffectiveRadiusCircle(const TPanelProfile& profile, EffectiveRadiusType type, double areaMm2,
                                    const TProfileLineObject& b, const TProfileLineObject& a) {
  const TEffectiveRadius geometry = EffectiveRadiusGeometry(type, areaMm2, ShapeOf(b), ShapeOf(a));
  if (!geometry.Circle) return {nullptr, geometry.Refusal};
  auto circle = std::make_unique<TProfileCircleObject>();
  circle->Name = "eR";
  circle->ProfileDirection = static_cast<std::uint8_t>(profile.Direction);
  circle->Series = profile.Series;
  circle->OnSamples = false;
  circle->CentreX = geometry.Circle->CentreX;
  circle->CentreZ = geometry.Circle->CentreZ;
  circle->Radius = geometry.Circle->Radius;
  circle->Side = geometry.Circle->Side;
  const TZHolder& holder = profile.Holder;
  const std::vector<float>& abscissae = AbscissaeOf(holder, profile.Direction);
  const std::size_t count =
      std::min({static_cast<std::size_t>(std::max(holder.Points, 0)), abscissae.size(), holder.Z().size()});
  for (std::size_t i = 0; i < count; ++i) {
    const double abscissa = abscissae[i];
    // Only samples strictly inside the circle's width are used; a NaN abscissa fails the test and
    // is skipped.
    if (!(std::fabs(abscissa - circle->CentreX) < circle->Radius)) continue;
    const double height = circle->ValueAt(abscissa);
    if (!IsGoodValue(height)) continue;
    TPointEx point = ProfilePointAt(holder, profile.Direction, static_cast<std::int32_t>(i));
    point.Name = circle->Name;
    point.Z = static_cast<float>(height);
    point.Snr = 0;
    point.Total = 0;
    circle->FitPoints.push_back(std::move(point));
  }
  return profile.Marks.Objects().AddObject(std::move(circle), &profile.Marks.Points(), ContextOf(holder));
}

}  // namespace viewer
