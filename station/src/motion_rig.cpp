/*
 * Builds the stage controller chosen in the config on the world's axes. Serial controllers are
 * reached through a pseudo-terminal server, port-mapped ones are attached to the rig's port bus,
 * and None or either library choice builds neither. The server and the bus are the only paths to a
 * controller, and SerialDevice and Settle work only when a serial server exists.
 */
#include "station/motion_rig.h"

#include "station/portio/mm2000_controller.h"
#include "station/portio/omega_controller.h"
#include "station/serial/acs_sb_controller.h"
#include "station/serial/faulhaber_controller.h"
#include "station/serial/ims_controller.h"
#include "station/serial/piezo_controller.h"

namespace station {
namespace {

// A unit of 0 in the config keeps the controller's own scale.
double UnitsOr(const MotionConfig& config, double own) { return config.unitsPerMm != 0.0 ? config.unitsPerMm : own; }

}  // namespace

MotionRig::MotionRig(World& world, const MotionConfig& config) : config_(config) {
  switch (config.controller) {
    // Each case passes the configured scale or that controller's default.
    case MotionController::Ims:
      serial_ = std::make_unique<serial::ImsController>(world.X(), UnitsOr(config, -200.0));
      break;
    case MotionController::AcsSb:
      serial_ = std::make_unique<serial::AcsSbController>(world.X(), world.Y(), UnitsOr(config, 4000.0));
      break;
    case MotionController::Faulhaber:
      serial_ = std::make_unique<serial::FaulhaberController>(world.X(), world.Clock(), UnitsOr(config, 10000.0));
      break;
    case MotionController::Piezo:
      // A range of 200 units, within the world's X travel at the piezo's own scale.
      serial_ = std::make_unique<serial::PiezoController>(world.X(), UnitsOr(config, 1.0), 200.0);
      break;
    case MotionController::Omega:
      port_ = std::make_unique<portio::OmegaController>(
          world, portio::OmegaSettings{static_cast<std::uint16_t>(config.portBase), UnitsOr(config, 100.0)});
      break;
    case MotionController::MM2000:
      port_ = std::make_unique<portio::MM2000Controller>(
          world, portio::MM2000Settings{static_cast<std::uint16_t>(config.portBase), UnitsOr(config, 1000.0)});
      break;
    case MotionController::None:
    case MotionController::CardLibrary:
    case MotionController::AcsLibrary: break;
  }
  // Only serial controllers take the stall-after-moves setting, and their server is given the
  // world clock.
  if (serial_) {
    serial_->StallAfterMoves(config.stallAfterMoves);
    server_ = std::make_unique<serial::PtyServer>(*serial_, &world.Clock());
  }
  // Port controllers are reached only through the bus, whose reads and writes go to the controller
  // that claims the address.
  if (port_) bus_.Attach(*port_);
}

MotionRig::~MotionRig() {
  // The server's thread talks to the controller: it goes first.
  server_.reset();
}

std::string MotionRig::SerialDevice(int32_t comPort) const {
  // Only the configured COM port maps to the server's slave path. Any other port, or a rig without
  // a serial controller, gives an empty string, which StationSerialDevice reports as no device.
  return server_ && comPort == config_.comPort ? server_->SlavePath() : std::string();
}

void MotionRig::Settle(bool afterWrite) {
  // Without a serial controller this returns at once; afterWrite passes through to the server's
  // wait.
  if (server_) server_->WaitIdle(afterWrite);
}

}  // namespace station
