#pragma once

#include <cstdint>
#include <functional>

#include "viewer/z_holder.h"

namespace viewer_render::test {

// A map laid out like a measured one: `pointsX` x `pointsY` points over
// lengthX x widthY mm, X running from StartX up (or, reversed, from
// StartX + lengthX down, as when the stage scans towards its low end), Y
// likewise; heights from height(column, line).
struct MapSpec {
  std::int32_t PointsX = 2;
  std::int32_t PointsY = 2;
  float LengthXMm = 1;
  float WidthYMm = 1;
  bool ReversedX = false;
  bool ReversedY = false;
  std::uint8_t Units = 0;
};

void FillMap(viewer::TZHolder& holder, const MapSpec& spec,
             const std::function<float(int column, int line)>& height);

}  // namespace viewer_render::test
