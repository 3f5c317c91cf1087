/*
 * Measures profile geometry against fitted shapes: the area enclosed between two crossing lines
 * and the profile, how far a curve strays from a line or a circle, and a sphere centre averaged
 * from circles fitted along X and along Y. The area is found by a pure function on spans of
 * abscissae and heights; the object overload cuts the holder's arrays to a common length, passes
 * the fitted shapes in and may show the corner points. TProcessing keeps its own clones of profile
 * objects, from which the circle centres are gathered.
 */
#include "viewer/profile_processing.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "jobfile/job.h"
#include "viewer/profile_panel.h"

namespace viewer {

namespace {

struct TPlanePoint {
  double X = 0;
  double Z = 0;
};

// Where `line` meets the segment from `near` to `far`, ends included; the
// end nearer the crossing when the whole segment lies on the line.
std::optional<TPlanePoint> MeetingOnSegment(const TLineShape& line, TPlanePoint near, TPlanePoint far) {
  // Signed height of each end above the line; a product above zero puts both ends on the same
  // side, so the segment does not meet it.
  const double dNear = near.Z - line.ValueAt(near.X);
  const double dFar = far.Z - line.ValueAt(far.X);
  if (dNear * dFar > 0) return std::nullopt;
  // With a product of at most zero, equal values can only both be zero: the whole segment lies on
  // the line.
  if (dNear == dFar) return near;
  // Linear interpolation of the zero: dNear 2 and dFar −1 give t = 2 / 3.
  const double t = dNear / (dNear - dFar);
  return TPlanePoint{near.X + t * (far.X - near.X), near.Z + t * (far.Z - near.Z)};
}

// Twice the signed area of the triangle (o, p, q).
double DoubleSignedArea(TPlanePoint o, TPlanePoint p, TPlanePoint q) {
  return (p.X - o.X) * (q.Z - o.Z) - (q.X - o.X) * (p.Z - o.Z);
}

}  // namespace

// The area enclosed by the two lines and the profile between their meetings with it. P0 is the
// lines' crossing, at A's height; from the sample nearest it the search goes back for the first
// segment met by A, else by B, giving P1, and forward the same way for P2. Segments with a bad end
// are passed over in the search, but the area then needs every sample from P1's segment through
// P2's to be good.
TAreaBetween AreaBetweenLines(const TLineShape& a, const TLineShape& b, std::span<const float> abscissae,
                              std::span<const float> heights, int direction) {
  TAreaBetween result;
  const std::optional<double> x0 = CrossingAbscissa(a, b);
  if (!x0) {
    result.Code = AreaCode::Parallel;
    return result;
  }
  const auto count = static_cast<std::int32_t>(std::min(abscissae.size(), heights.size()));
  const std::int32_t i = NearestIndexOn(abscissae, count, direction, *x0);
  const TPlanePoint p0{*x0, a.ValueAt(*x0)};
  result.P0 = {p0.X, p0.Z, i};

  const auto pointAt = [&](std::int32_t k) {
    const auto at = static_cast<std::size_t>(k);
    return TPlanePoint{abscissae[at], heights[at]};
  };
  const auto good = [&](std::int32_t k) { return !jobfile::IsBadZ(heights[static_cast<std::size_t>(k)]); };
  // The segment from `near` towards `far`: line A's meeting, else line B's.
  const auto meeting = [&](std::int32_t near, std::int32_t far) -> std::optional<TPlanePoint> {
    if (!good(near) || !good(far)) return std::nullopt;
    if (auto m = MeetingOnSegment(a, pointAt(near), pointAt(far))) return m;
    return MeetingOnSegment(b, pointAt(near), pointAt(far));
  };

  std::optional<TPlanePoint> p1, p2;
  std::int32_t index1 = 0, index2 = 0;
  // index1 is the lower end of the segment found, so P1 lies between samples index1 and index1 +
  // 1.
  for (std::int32_t k = i; k >= 1 && !p1; --k) {
    p1 = meeting(k, k - 1);
    index1 = k - 1;
  }
  // index2 is likewise the lower end of its segment; since index1 < i ≤ index2, the fan below
  // always has its two end triangles.
  for (std::int32_t k = i; k + 1 < count && !p2; ++k) {
    p2 = meeting(k, k + 1);
    index2 = k;
  }
  if (!p1 || !p2) {
    result.Code = AreaCode::TriangleBuild;
    return result;
  }
  result.P1 = {p1->X, p1->Z, index1};
  result.P2 = {p2->X, p2->Z, index2};
  for (std::int32_t k = index1; k <= index2 + 1; ++k) {
    if (!good(k)) {
      result.Code = AreaCode::BadPoints;
      return result;
    }
  }
  // A fan of triangles from the crossing; signed, so that the sum is the
  // polygon's area even where the profile turns back towards the crossing.
  double twice = DoubleSignedArea(p0, *p1, pointAt(index1 + 1));
  for (std::int32_t k = index1 + 1; k < index2; ++k) twice += DoubleSignedArea(p0, pointAt(k), pointAt(k + 1));
  twice += DoubleSignedArea(p0, pointAt(index2), *p2);
  // Half the absolute summed doubled area is the area of the polygon P0, P1, the samples index1 +
  // 1 through index2, and P2.
  result.AreaMm2 = std::fabs(twice) / 2;
  return result;
}

// Runs the area on the holder's samples, cut to the smallest of Points, the abscissa array for the
// direction and the heights. On success with a list given, appends the three corners as points
// named P0, P1 and P2, their across coordinate taken from the holder's first column or row.
TAreaBetween AreaBetweenLines(const TProfileLineObject& a, const TProfileLineObject& b, const TZHolder& holder,
                              int direction, TPointExList* shownPoints) {
  const std::vector<float>& abscissae = AbscissaeOf(holder, direction);
  const std::size_t count =
      std::min({static_cast<std::size_t>(std::max(holder.Points, 0)), abscissae.size(), holder.Z().size()});
  const TAreaBetween result = AreaBetweenLines(ShapeOf(a), ShapeOf(b), std::span(abscissae).first(count),
                                               std::span(holder.Z()).first(count), direction);
  if (result.Code != AreaCode::Done || shownPoints == nullptr) return result;
  const TObjectContext context = ContextOf(holder);
  const TAreaCorner* corners[] = {&result.P0, &result.P1, &result.P2};
  for (std::size_t k = 0; k < std::size(corners); ++k) {
    TPointEx point;
    point.Name = "P" + std::to_string(k);
    point.PointKind = direction == kAlongY ? 1 : 0;
    point.Index = corners[k]->Index;
    point.Abscissa = static_cast<float>(corners[k]->Abscissa);
    point.Z = static_cast<float>(corners[k]->Z);
    point.X = direction == kAlongY ? context.FirstX : point.Abscissa;
    point.Y = direction == kAlongY ? point.Abscissa : context.FirstY;
    shownPoints->Add(std::move(point));
  }
  return result;
}

// Done has no text and yields an empty string.
std::string AreaCodeText(AreaCode code) {
  switch (code) {
    case AreaCode::TriangleBuild:
      return "Triangle build";
    case AreaCode::BadPoints:
      return "Profile contains bad points";
    case AreaCode::Parallel:
      return kParallelLinesText;
    case AreaCode::Done:
      break;
  }
  return {};
}

std::string AreaErrorMessage(AreaCode code) {
  // Done and Parallel pass through as they are; the other codes are wrapped in a general error
  // message.
  if (code == AreaCode::Done || code == AreaCode::Parallel) return AreaCodeText(code);
  return "Area calculation error occurred. (" + AreaCodeText(code) + ")";
}

// Flatness of a curve about a line: each point's signed perpendicular distance, positive above the
// line, from rotating its offset from the line's point at the curve's first abscissa by
// −atan(slope). Up and Down keep the largest distance on each side; for a level line through 0 and
// heights 2 and −1, Up is 2, Down 1 and Total 3.
TLinearity LinearityOf(std::span<const TPointEx> curve, const TLineShape& line) {
  TLinearity result;
  if (curve.empty()) {
    result.Refusal = "The curve has no points.";
    return result;
  }
  const double a = curve.front().Abscissa;
  const double b = line.ValueAt(a);
  const double theta = -std::atan(line.Slope);
  for (const TPointEx& point : curve) {
    const double h = (static_cast<double>(point.Abscissa) - a) * std::sin(theta) +
                     (static_cast<double>(point.Z) - b) * std::cos(theta);
    result.Up = std::max(result.Up, h);
    result.Down = std::max(result.Down, -h);
  }
  result.Total = result.Up + result.Down;
  return result;
}

TLinearity Linearity(const TProfileObject& curve, const TProfileLineObject& line) {
  return LinearityOf(curve.FitPoints, ShapeOf(line));
}

// Roundness of a curve about a circle: each point's distance from the centre minus the radius; Out
// keeps the largest excess outside, In the largest shortfall inside, and Total their sum. An empty
// curve or a radius that is not positive is refused.
TCircularity CircularityOf(std::span<const TPointEx> curve, const TCircleShape& circle) {
  TCircularity result;
  if (curve.empty()) {
    result.Refusal = "The curve has no points.";
    return result;
  }
  if (!(circle.Radius > 0)) {
    result.Refusal = "The circle has no radius.";
    return result;
  }
  for (const TPointEx& point : curve) {
    const double d = std::hypot(static_cast<double>(point.Abscissa) - circle.CentreX,
                                static_cast<double>(point.Z) - circle.CentreZ) -
                     circle.Radius;
    result.Out = std::max(result.Out, d);
    result.In = std::max(result.In, -d);
  }
  result.Total = result.In + result.Out;
  return result;
}

TCircularity Circularity(const TProfileObject& curve, const TProfileCircleObject& circle) {
  return CircularityOf(curve.FitPoints, ShapeOf(circle));
}

// Averages CentreX of circles fitted along X for the centre's X, and of those fitted along Y for
// its Y, since along Y the abscissa is a Y coordinate. Circles along X at 10 and 12 and one along
// Y at 4 give (11, 4) with Few, as one direction has a single circle; a direction with none gives
// the default result.
TCircleCentres CircleCentresOf(std::span<const TCircleCentre> circles) {
  double sumX = 0, sumY = 0;
  int countX = 0, countY = 0;
  for (const TCircleCentre& circle : circles) {
    if (circle.Direction == kAlongX) {
      sumX += circle.CentreX;
      ++countX;
    } else if (circle.Direction == kAlongY) {
      sumY += circle.CentreX;
      ++countY;
    }
  }
  TCircleCentres result;
  if (countX == 0 || countY == 0) return result;
  result.X = sumX / countX;
  result.Y = sumY / countY;
  result.Code = countX == 1 || countY == 1 ? CentresCode::Few : CentresCode::Enough;
  return result;
}

// Stores a clone, so the processing list holds its own copy apart from the panel's object.
TObjectResult TProcessing::Add(const TProfileObject& object) { return objects_.AddObject(object.Clone()); }

void TProcessing::ClearObjects() {
  // Copies made no panel points, so none are there to remove.
  TPointExList none;
  objects_.ClearKinds(kAllKinds, none);
}

TCircleCentres TProcessing::CircleCentres() const {
  std::vector<TCircleCentre> circles;
  for (const TProfileObject* object : objects_.ObjectsOfKinds(kCircleKinds)) {
    // The static cast relies on kCircleKinds yielding only circle objects.
    circles.push_back({object->ProfileDirection, static_cast<const TProfileCircleObject*>(object)->CentreX});
  }
  return CircleCentresOf(circles);
}

}  // namespace viewer
