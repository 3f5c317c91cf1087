/*
 * Fills a TZHolder with an even grid. X and Y coordinates spread over the spec's lengths from the
 * fixed starts 5 and -2. Heights come line by line from the callback, then the holder's sizes are
 * set and Build runs.
 */
#include "test_maps.h"

namespace viewer_render::test {

void FillMap(viewer::TZHolder& holder, const MapSpec& spec,
             const std::function<float(int column, int line)>& height) {
  viewer::THolderArrays& own = holder.Own();
  own.X.clear();
  own.Y.clear();
  own.Z.clear();
  const float startX = 5;
  const float startY = -2;
  for (int c = 0; c < spec.PointsX; ++c) {
    // A single point gets share 0, which avoids dividing by zero. With 41 points over 40 mm the
    // step is 1 mm, from 5 to 45.
    const float share = spec.PointsX > 1 ? static_cast<float>(c) / static_cast<float>(spec.PointsX - 1) : 0.0f;
    // Reversed, column 0 takes the far end, so X falls from 45 to 5.
    own.X.push_back(startX + spec.LengthXMm * (spec.ReversedX ? 1.0f - share : share));
  }
  for (int l = 0; l < spec.PointsY; ++l) {
    const float share = spec.PointsY > 1 ? static_cast<float>(l) / static_cast<float>(spec.PointsY - 1) : 0.0f;
    own.Y.push_back(startY + spec.WidthYMm * (spec.ReversedY ? 1.0f - share : share));
  }
  // Z is line-major: point (c, l) lands at l * PointsX + c.
  for (int l = 0; l < spec.PointsY; ++l) {
    for (int c = 0; c < spec.PointsX; ++c) own.Z.push_back(height(c, l));
  }
  holder.PointsX = spec.PointsX;
  holder.PointsY = spec.PointsY;
  holder.LengthX = spec.LengthXMm;
  holder.WidthY = spec.WidthYMm;
  holder.StartX = startX;
  holder.StartY = startY;
  holder.Units = spec.Units;
  holder.ScanTableKind = jobfile::kKindTwoAxes;
  // Build comes last, once the arrays and sizes are in place.
  holder.Build(viewer::kAlongX);
}

}  // namespace viewer_render::test
