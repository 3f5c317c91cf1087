// A laser interferometer's counter. Each '!' is answered with six bytes:
// '+' or '-', then the count's size as five bytes, most significant first.
// The count is the distance from the zero in countsPerMm steps, held to
// what five bytes take.
#pragma once

#include "station/serial/encoder_instrument.h"

namespace station::serial {

class Interferometer final : public EncoderInstrument {
 public:
  Interferometer(std::function<double()> positionMm, double countsPerMm)
      : EncoderInstrument(std::move(positionMm)), countsPerMm_(countsPerMm) {}

  static constexpr char kRequest = '!';
  static constexpr std::size_t kReplyBytes = 6;

 private:
  std::optional<char> RequestByte() const override { return kRequest; }
  std::string Reading() const override;

  double countsPerMm_;
};

}  // namespace station::serial
