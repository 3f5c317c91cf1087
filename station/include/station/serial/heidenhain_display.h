// A Heidenhain gauge display on 7 data bits, even parity. Each STX (0x02)
// is answered with the shown value: its sign, the size in nine characters
// with four decimals (blanks in front) and "\r\n", e.g. "+  12.3450\r\n".
#pragma once

#include "station/serial/encoder_instrument.h"

namespace station::serial {

class HeidenhainDisplay final : public EncoderInstrument {
 public:
  using EncoderInstrument::EncoderInstrument;

  static constexpr char kRequest = '\x02';

 private:
  std::optional<char> RequestByte() const override { return kRequest; }
  std::string Reading() const override;
};

}  // namespace station::serial
