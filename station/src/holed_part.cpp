/*
 * Wraps a shared part model with a hole: any point the hole contains has no height, and every
 * other point reads the wrapped part.
 */
#include "station/holed_part.h"

#include <stdexcept>
#include <utility>

namespace station {

HoledPart::HoledPart(std::shared_ptr<const PartModel> part, HoleRect hole) : part_(std::move(part)), hole_(hole) {
  if (!part_) throw std::invalid_argument("a hole needs a part to be cut into");
}

std::optional<double> HoledPart::HeightAtMm(double xMm, double yMm) const {
  if (hole_.Contains(xMm, yMm)) return std::nullopt;
  return part_->HeightAtMm(xMm, yMm);
}

}  // namespace station
