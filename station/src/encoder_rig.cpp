/*
 * Builds the serial instrument chosen by the configured kind, which reports an axis position from
 * the supplied function, and serves it on a pseudo-terminal. With kind None neither is made. Then
 * SerialDevice answers empty and Settle does nothing. The device path is given only for the
 * configured COM port.
 */
#include "station/encoder_rig.h"

#include "station/serial/heidenhain_display.h"
#include "station/serial/interferometer.h"

namespace station {

EncoderRig::EncoderRig(const EncoderConfig& config, std::function<double()> positionMm) : config_(config) {
  switch (config.kind) {
    case EncoderKind::None: return;
    case EncoderKind::TargetDrive:
      instrument_ = std::make_unique<serial::EncoderInstrument>(std::move(positionMm));
      break;
    case EncoderKind::Interferometer:
      instrument_ = std::make_unique<serial::Interferometer>(std::move(positionMm), config.countsPerMm);
      break;
    case EncoderKind::Heidenhain:
      instrument_ = std::make_unique<serial::HeidenhainDisplay>(std::move(positionMm));
      break;
  }
  // Each listed kind except None has made an instrument by this point.
  instrument_->SetFault(config.fault);
  server_ = std::make_unique<serial::PtyServer>(*instrument_);
}

EncoderRig::~EncoderRig() {
  // The server's thread talks to the instrument: it goes first.
  server_.reset();
}

std::string EncoderRig::SerialDevice(int32_t comPort) const {
  return server_ && comPort == config_.comPort ? server_->SlavePath() : std::string();
}

// Waits for the server to go idle, telling it whether a write just happened.
void EncoderRig::Settle(bool afterWrite) {
  if (server_) server_->WaitIdle(afterWrite);
}

}  // namespace station
