// A serial-controller table on the virtual station: the world, one emulated
// controller served on a pty, the line opened on the pty's slave side like
// a COM port, and one motor driving the world's X axis through it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "scanner/motion/motor.h"
#include "scanner/motion/terminal.h"
#include "station/serial/pty_server.h"
#include "station/sim_clock.h"
#include "station/world.h"
#include "station_motion_clock.h"

namespace scanner::testing_support {

struct SerialRig;

// One controller family: how to make its emulation and its driver.
// Driver positions are in the controller's zero; worldMm says where on the
// world's X axis a driver position is.
struct DriverFamily {
  const char* name;
  std::function<std::unique_ptr<station::serial::SerialController>(station::World&)> makeController;
  std::function<std::unique_ptr<TMotor>(MotionContext&)> makeMotor;
  std::function<double(double)> worldMm;
  std::optional<double> homedWorldMm;  // where Init(true) leaves the carriage; none: stays
  double pastTravelEndDriverMm;        // where a move past the travel's end stops
  enum class HomeMove { FromHome, ToZero, AsAbsolute };
  HomeMove homeMove;                   // what mrHome means to the driver
  bool reportsBusy;
  MotionFault stallFault;              // what a drive that never turns ends in
};

inline void PrintTo(const DriverFamily& family, std::ostream* out) { *out << family.name; }

struct SerialRig {
  explicit SerialRig(const DriverFamily& family)
      : controller(family.makeController(world)),
        server(*controller),
        clock(simClock, [this](bool afterWrite) { server.WaitIdle(afterWrite); }),
        context(clock) {
    SerialPortMap ports;
    ports.devices[1] = server.SlavePath();
    term = std::make_unique<TTerminal>(clock, ports, 2, 9600, 8, 0, 0);
    context.Term = term.get();
    motor = family.makeMotor(context);
  }

  double WorldXMm() { return server.Locked([this] { return world.X().PositionMm(); }); }
  std::int64_t NowMs() { return simClock.NowUs() / 1000; }

  station::SimClock simClock{station::ClockMode::Stepped};
  station::World world{simClock};
  std::unique_ptr<station::serial::SerialController> controller;
  station::serial::PtyServer server;
  StationMotionClock clock;
  MotionContext context;
  std::unique_ptr<TTerminal> term;
  std::unique_ptr<TMotor> motor;
};

}  // namespace scanner::testing_support
