// A part with a rectangular hole cut through it: no surface returns light
// there, so a probe over it measures nothing. The end-to-end checks use it
// to see that a scan marks such points bad instead of inventing heights.
#pragma once

#include <memory>
#include <optional>

#include "station/part_model.h"

namespace station {

// Stage coordinates of the hole, edges included.
struct HoleRect {
  double minXMm = 0.0;
  double minYMm = 0.0;
  double maxXMm = 0.0;
  double maxYMm = 0.0;
  bool Contains(double xMm, double yMm) const {
    return xMm >= minXMm && xMm <= maxXMm && yMm >= minYMm && yMm <= maxYMm;
  }
};

class HoledPart final : public PartModel {
 public:
  // std::invalid_argument for a null part.
  HoledPart(std::shared_ptr<const PartModel> part, HoleRect hole);
  std::optional<double> HeightAtMm(double xMm, double yMm) const override;
  const HoleRect& Hole() const { return hole_; }

 private:
  std::shared_ptr<const PartModel> part_;
  HoleRect hole_;
};

}  // namespace station
