// The part on the stage: a height function over the stage's X and Y.
#pragma once

#include <optional>

namespace station {

class PartModel {
 public:
  virtual ~PartModel() = default;

  // Height of the surface at stage position (xMm, yMm), in millimetres above
  // the stage table. Nothing where the part has no surface (a hole, or a
  // point outside a measured map): the probe sees no light returning there.
  // Must be deterministic: the same point always gives the same height,
  // because tests compare what was measured with this truth.
  virtual std::optional<double> HeightAtMm(double xMm, double yMm) const = 0;
};

}  // namespace station
