/*
 * Shifts a shared part model by a fixed offset: the height at a world point is the part's height
 * at that point minus the offset.
 */
#include "station/placed_part.h"

#include <stdexcept>
#include <utility>

namespace station {

PlacedPart::PlacedPart(std::shared_ptr<const PartModel> part, double xMm, double yMm)
    : part_(std::move(part)), xMm_(xMm), yMm_(yMm) {
  if (!part_) throw std::invalid_argument("a placement needs a part to move");
}

std::optional<double> PlacedPart::HeightAtMm(double xMm, double yMm) const {
  return part_->HeightAtMm(xMm - xMm_, yMm - yMm_);
}

}  // namespace station
