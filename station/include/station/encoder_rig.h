// A train table's encoder line as a config's [Encoder] section describes
// it: the instrument served on a pseudo-terminal of its own, which the host
// opens as SerialDevice(ComPort).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "station/encoder_config.h"
#include "station/serial/encoder_instrument.h"
#include "station/serial/pty_server.h"

namespace station {

class EncoderRig {
 public:
  // positionMm reads the carriage the instrument measures; the line's
  // thread calls it, so it must take whatever lock guards the carriage.
  // std::runtime_error when no pseudo-terminal can be made.
  EncoderRig(const EncoderConfig& config, std::function<double()> positionMm);
  ~EncoderRig();
  EncoderRig(const EncoderRig&) = delete;
  EncoderRig& operator=(const EncoderRig&) = delete;

  const EncoderConfig& Config() const { return config_; }
  // Empty for any other number, or without an instrument.
  std::string SerialDevice(int32_t comPort) const;
  // Null without an instrument.
  serial::EncoderInstrument* Instrument() { return instrument_.get(); }
  serial::PtyServer* Server() { return server_.get(); }

  // Returns once the instrument has answered everything sent so far.
  void Settle(bool afterWrite);
  // Runs f with the instrument to itself.
  template <typename F>
  auto Locked(F f) {
    if (server_) return server_->Locked(f);
    return f();
  }

 private:
  EncoderConfig config_;
  std::unique_ptr<serial::EncoderInstrument> instrument_;
  std::unique_ptr<serial::PtyServer> server_;
};

}  // namespace station
