// What the instruments on a train table's encoder line share: they read the
// carriage where it is when asked, answer one reading per request byte,
// have a zero button, and the line's DTR signal switches the spinning
// target's drive beside them. The base alone is that drive with nothing
// to read (a table whose motor is its encoder).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "station/encoder_config.h"
#include "station/serial/serial_controller.h"

namespace station::serial {

class EncoderInstrument : public SerialController {
 public:
  // positionMm reads the carriage; it is called from the line's thread.
  explicit EncoderInstrument(std::function<double()> positionMm) : positionMm_(std::move(positionMm)) {}

  std::string Receive(std::string_view bytes) override;

  // The operator's zero button: the carriage's place now reads 0.
  void Zero() { zeroMm_ = positionMm_(); }
  // What every reply suffers from now on.
  void SetFault(EncoderFault fault) { fault_ = fault; }

  // The host's DTR signal; raising it starts the target.
  void SetDtr(bool on);
  bool Dtr() const { return dtr_; }
  int64_t DtrRaises() const { return dtrRaises_; }
  int64_t Requests() const { return requests_; }

 protected:
  double ReadingMm() const { return positionMm_() - zeroMm_; }

 private:
  // The request byte and the reply to it; none: the instrument never answers.
  virtual std::optional<char> RequestByte() const { return std::nullopt; }
  virtual std::string Reading() const { return {}; }

  std::function<double()> positionMm_;
  double zeroMm_ = 0.0;
  EncoderFault fault_ = EncoderFault::None;
  bool dtr_ = false;
  int64_t dtrRaises_ = 0;
  int64_t requests_ = 0;
};

}  // namespace station::serial
