// The plane through three grid points chosen by their coordinates.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "viewer/plane_level.h"
#include "viewer/z_holder.h"

namespace viewer {

namespace {

// The nearest of the first `count` coordinates to a value, with the range
// a value may take to count as on the map: the coordinates' extent and half
// a mean step beyond it (the edge point's own cell), and a hair more, so
// that an edge typed back from its displayed text is not refused.
struct AxisPick {
  std::int32_t Index = 0;
  bool Inside = false;
  double Low = 0;
  double High = 0;
};
// Needs count of at least one and v holding at least count values, since min_element and
// max_element are dereferenced; FitPlaneThroughPoints checks both. For coordinates 0, 1, 2, 3 the
// margin is 3 / 3 / 2 = 0.5 plus a hair, so 3.4 counts as inside and 3.6 does not.
AxisPick Pick(const std::vector<float>& v, std::int32_t count, double value) {
  AxisPick pick;
  const auto first = v.begin();
  const auto last = v.begin() + count;
  pick.Low = static_cast<double>(*std::min_element(first, last));
  pick.High = static_cast<double>(*std::max_element(first, last));
  // A single coordinate gives no step, so only the hair is allowed around it.
  const double halfStep = count > 1 ? (pick.High - pick.Low) / (count - 1) / 2 : 0.0;
  const double hair = 1e-9 * std::max({1.0, std::fabs(pick.Low), std::fabs(pick.High)});
  const double margin = halfStep + hair;
  pick.Inside = value >= pick.Low - margin && value <= pick.High + margin;
  double best = std::numeric_limits<double>::infinity();
  // The strict comparison keeps the lower index when a value lies exactly between two coordinates.
  for (std::int32_t i = 0; i < count; ++i) {
    const double distance = std::fabs(static_cast<double>(v[static_cast<std::size_t>(i)]) - value);
    if (distance < best) {
      best = distance;
      pick.Index = i;
    }
  }
  return pick;
}

// Refusals show the seven digits a float coordinate holds.
std::string Number(double value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
  return std::string(text, end.ptr);
}

}  // namespace

// Stops at the first point that fails and reports only that one; Points before it are already
// filled, and Plane is set only when all three pass.
TThreePointPlane FitPlaneThroughPoints(const TZHolder& holder, const std::array<TMapPoint, 3>& points) {
  TThreePointPlane result;
  const std::int32_t columns = holder.PointsX;
  const std::int32_t lines = holder.PointsY;
  // Checks the sizes before any indexing, so arrays shorter than the stated counts are refused as
  // an empty map.
  if (columns <= 0 || lines <= 0 || holder.X().size() < static_cast<std::size_t>(columns) ||
      holder.Y().size() < static_cast<std::size_t>(lines) ||
      holder.Z().size() < static_cast<std::size_t>(columns) * static_cast<std::size_t>(lines)) {
    result.Refusal = TPointRefusal{TPointRefusal::Reason::EmptyMap};
    return result;
  }
  for (std::size_t p = 0; p < 3; ++p) {
    const AxisPick column = Pick(holder.X(), columns, points[p].X);
    const AxisPick line = Pick(holder.Y(), lines, points[p].Y);
    TPointRefusal refusal;
    refusal.Point = static_cast<int>(p);
    // When both coordinates lie outside, X is the one reported.
    if (!column.Inside || !line.Inside) {
      const bool inX = column.Inside;
      refusal.Why = inX ? TPointRefusal::Reason::OutsideY : TPointRefusal::Reason::OutsideX;
      refusal.Value = inX ? points[p].Y : points[p].X;
      refusal.LowMm = inX ? line.Low : column.Low;
      refusal.HighMm = inX ? line.High : column.High;
      result.Refusal = refusal;
      return result;
    }
    // Heights are stored line by line, so the index is line times columns plus column.
    const float z = holder.Z()[static_cast<std::size_t>(line.Index) * static_cast<std::size_t>(columns) +
                               static_cast<std::size_t>(column.Index)];
    // The first test also fails for NaN, and the second for infinities.
    if (!(z > -1e10f) || !std::isfinite(z)) {
      refusal.Why = TPointRefusal::Reason::BadHeight;
      refusal.Column = column.Index;
      refusal.Line = line.Index;
      result.Refusal = refusal;
      return result;
    }
    // Keeps the grid coordinates, not the typed ones, so the plane passes through the heights
    // actually read.
    result.Points[p] = {column.Index, line.Index,
                                                  static_cast<double>(holder.X()[static_cast<std::size_t>(column.Index)]),
                                                  static_cast<double>(holder.Y()[static_cast<std::size_t>(line.Index)]),
                                                  static_cast<double>(z)};
  }

  // Solved about the first point: the edges to the other two span the
  // plane unless they are parallel (or one has no length).
  const TGridPoint& o = result.Points[0];
  const double ux = result.Points[1].X - o.X, uy = result.Points[1].Y - o.Y, uz = result.Points[1].Z - o.Z;
  const double vx = result.Points[2].X - o.X, vy = result.Points[2].Y - o.Y, vz = result.Points[2].Z - o.Z;
  // det is the cross product of the two edges in the XY plane; Cramer's rule then solves Bx·ux +
  // By·uy = uz and Bx·vx + By·vy = vz for the slopes.
  const double det = ux * vy - uy * vx;
  // The tolerance scales with both edge lengths. If two points snap to the same grid point, one
  // edge has zero length, both sides are zero, and the points are refused.
  if (std::fabs(det) <= 1e-9 * std::hypot(ux, uy) * std::hypot(vx, vy)) {
    result.Refusal = TPointRefusal{TPointRefusal::Reason::OneLine};
    return result;
  }
  TPlane plane;
  plane.Bx = (uz * vy - vz * uy) / det;
  plane.By = (ux * vz - vx * uz) / det;
  // The offset makes the plane pass through the first point, since both slopes already fit the
  // other two.
  plane.A = o.Z - plane.Bx * o.X - plane.By * o.Y;
  result.Plane = plane;
  return result;
}

// Points are shown counted from one. Stored values are in millimetres and are scaled by unitFactor
// before printing.
std::string DescribeRefusal(const TPointRefusal& refusal, double unitFactor, std::string_view unit) {
  const std::string point = "Point " + std::to_string(refusal.Point + 1);
  const std::string unitText(unit);
  switch (refusal.Why) {
    case TPointRefusal::Reason::EmptyMap:
      return "The map has no points.";
    case TPointRefusal::Reason::OutsideX:
    case TPointRefusal::Reason::OutsideY: {
      const char* axis = refusal.Why == TPointRefusal::Reason::OutsideX ? "X" : "Y";
      return point + ": " + axis + " " + Number(refusal.Value * unitFactor) + " " + unitText +
             " lies outside the map (" + axis + " from " + Number(refusal.LowMm * unitFactor) + " to " +
             Number(refusal.HighMm * unitFactor) + " " + unitText + ").";
    }
    case TPointRefusal::Reason::BadHeight:
      return point + " falls on a bad point (column " + std::to_string(refusal.Column) + ", line " +
             std::to_string(refusal.Line) + ").";
    case TPointRefusal::Reason::OneLine:
      return "The three points lie on one line, or two of them on the same grid point: they define no plane.";
  }
  // Reached only for a Reason value not handled above, and gives an empty text.
  return {};
}

}  // namespace viewer
