#pragma once

#include <cstdint>

namespace viewer {

// Where the plane fit takes its sums about: the heights about one of their
// own (the first good one), X about the middle column's value, Y about the
// mean of its values. A map far from the origin keeps every digit of its
// relief in sums taken so.
struct TPlaneOrigin {
  float X = 0;
  double Y = 0;
  float Z = 0;
};

// What the least-squares plane needs of the heights, with dx, dy and dz the
// coordinates about the origin: the good heights' sums, and the sums of the
// bad points' coordinates, which the fit takes out of the grid's own.
struct TPlaneMoments {
  TPlaneOrigin Origin;
  double Dz = 0;
  double DxDz = 0;
  double DyDz = 0;
  double BadCount = 0;
  double BadDx = 0;
  double BadDy = 0;
  double BadDxDx = 0;
  double BadDyDy = 0;
  double BadDxDy = 0;
};

}  // namespace viewer
