// A part moved on the stage: its own point (0, 0) stands at (xMm, yMm). A
// table whose Y carriage has no drive scans one line where that carriage
// stands; placing the part puts the line across the part's features.
#pragma once

#include <memory>
#include <optional>

#include "station/part_model.h"

namespace station {

class PlacedPart final : public PartModel {
 public:
  // std::invalid_argument for a null part.
  PlacedPart(std::shared_ptr<const PartModel> part, double xMm, double yMm);
  std::optional<double> HeightAtMm(double xMm, double yMm) const override;

 private:
  std::shared_ptr<const PartModel> part_;
  double xMm_;
  double yMm_;
};

}  // namespace station
