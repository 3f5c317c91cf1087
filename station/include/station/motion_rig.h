// The station's stage controller as a config's [Motion] section describes
// it, made against a world: a serial controller served on a pseudo-terminal
// (the host opens SerialDevice(ComPort) like a COM port), or a port-space
// controller on Bus(). The library controllers (the PI card, the ACS link)
// are loaded by the host from their own files and need nothing here.
#pragma once

#include <memory>
#include <string>

#include "station/motion_config.h"
#include "station/portio/port_bus.h"
#include "station/serial/pty_server.h"
#include "station/world.h"

namespace station {

class MotionRig {
 public:
  // The world must outlive the rig. std::runtime_error when no
  // pseudo-terminal can be made.
  MotionRig(World& world, const MotionConfig& config);
  ~MotionRig();
  MotionRig(const MotionRig&) = delete;
  MotionRig& operator=(const MotionRig&) = delete;

  const MotionConfig& Config() const { return config_; }
  // The device path a serial controller answers on for that COM number;
  // empty for any other number or when the controller is not a serial one.
  std::string SerialDevice(int32_t comPort) const;
  // Port-space controllers answer here; other addresses read as an empty bus.
  portio::PortBus& Bus() { return bus_; }
  // Null unless the controller is of that kind.
  serial::SerialController* SerialDevice() { return serial_.get(); }
  serial::PtyServer* Server() { return server_.get(); }
  portio::PortController* PortDevice() { return port_.get(); }

  // Returns once a serial controller has answered everything sent so far
  // (see PtyServer::WaitIdle); at once for every other kind.
  void Settle(bool afterWrite);
  // Runs f with the controller and its world to itself (a serial
  // controller answers from another thread).
  template <typename F>
  auto Locked(F f) {
    if (server_) return server_->Locked(f);
    return f();
  }

 private:
  MotionConfig config_;
  std::unique_ptr<serial::SerialController> serial_;
  std::unique_ptr<serial::PtyServer> server_;
  std::unique_ptr<portio::PortController> port_;
  portio::PortBus bus_;
};

}  // namespace station
