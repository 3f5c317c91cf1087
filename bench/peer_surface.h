// The Gwyddion peer benchmark's surface, made the same way here so that our
// passes and the peer's run on the same heights.
#pragma once

#include <vector>

#include "viewer/z_holder.h"

namespace bench {

// n x n heights in mm: a tilted plane, three sine terms and a little noise
// from a fixed-seed generator, no bad points.
std::vector<float> MakePeerSurface(int n);

// Gives the holder heights z on the peer's 10 mm square (n x n points, X
// and Y 0..10 mm): the plane fit needs real coordinates. Not built.
void PlaceOnPeerSquare(viewer::TZHolder& holder, int n, std::vector<float> z);

}  // namespace bench
