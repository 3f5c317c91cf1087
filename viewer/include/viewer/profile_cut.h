#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "viewer/profile.h"
#include "viewer/z_holder.h"

namespace viewer {

// A grid point of the map: column and line indexes, not millimetres.
struct TGridSpot {
  std::int32_t Column = 0;
  std::int32_t Line = 0;
  bool operator==(const TGridSpot&) const = default;
};

// How a profile between two points finds its heights between grid points.
enum class ProfileInterpolation : std::uint8_t {
  Auto = 0,  // Y when the segment spans at least as many columns as lines, else X
  X = 1,     // one sample per line, interpolated between the two nearest columns
  Y = 2,     // one sample per column, interpolated between the two nearest lines
};

// What a sample between two grid points is when one of them is bad.
enum class BadNeighbour : std::uint8_t {
  MakesBad,   // the sample is bad when either neighbour is
  LeftOut,    // the sample takes the good neighbour's values; bad only when both are
};

// A profile cut from the map, with the grid points at its two ends (for the
// preview's line) and the interpolation it used (X or Y; Auto along an axis).
struct TProfileCut {
  TProfile Profile;
  TGridSpot From;
  TGridSpot To;
  ProfileInterpolation Used = ProfileInterpolation::Auto;
};

// Why no profile was cut, in the operator's words.
struct TCutRefusal {
  std::string Message;
};

// The outcome of a cut: the profile or the refusal.
struct TCutResult {
  std::optional<TProfileCut> Cut;
  std::optional<TCutRefusal> Refusal;
};

// The line of heights at `line` along X: every column's X and values, the
// line's Y repeated, the line's own record. Refused for a line outside the
// map or a map whose arrays are not whole.
TCutResult XProfile(const TZHolder& map, std::int32_t line);
// The column of heights at `column` along Y.
TCutResult YProfile(const TZHolder& map, std::int32_t column);

// The profile from A to B, its abscissa the distance from A (0 at A, the
// distance A-B exactly at B). Samples fall on every line (interpolation X)
// or every column (Y) that the segment crosses, from A's grid point to B's,
// so the first sample is A's point and the last B's. A sample between two
// grid points is weighted by where it falls between them; SNR and total
// are weighted the same way and rounded to the nearest whole number
// (halves to even). A bad neighbour never counts as a height: see
// BadNeighbour. Refused when A or B lies outside the map, when the two are
// one grid point, and when the interpolation asked for runs along an axis
// on which A and B lie on one line or column.
TCutResult ProfileBetweenPoints(const TZHolder& map, BadNeighbour bad, ProfileInterpolation interpolation,
                                TGridSpot b, TGridSpot a);

// The profile along the straight line through a grid point at an angle
// (degrees, counter-clockwise from the X axis in millimetres), from edge to
// edge of the map: A is the end with the smaller X (on a line parallel to
// Y, the end at the last line), each end taken to its nearest grid point;
// then ProfileBetweenPoints with Auto and MakesBad. Refused when the line
// only touches the map at a corner.
TCutResult ProfileThroughPoint(const TZHolder& map, double angleDegrees, TGridSpot point);

// The grid point nearest to a point given in mm on the map's X and Y
// arrays; nothing when it lies further than half a step beyond the edge
// points.
std::optional<TGridSpot> NearestGridSpot(const TZHolder& map, double xMm, double yMm);
// The line nearest to Y, or the column nearest to X, with the same limit.
std::optional<std::int32_t> NearestLine(const TZHolder& map, double yMm);
std::optional<std::int32_t> NearestColumn(const TZHolder& map, double xMm);

}  // namespace viewer
