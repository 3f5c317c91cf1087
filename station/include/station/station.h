// The virtual station: the boards on the emulated port space and the clock
// that paces them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "station/board.h"
#include "station/double_peak_link.h"
#include "station/motion_rig.h"
#include "station/sim_clock.h"
#include "station/station_config.h"
#include "station/world.h"

namespace station {

// The process-wide station could not be made; what() says why.
class StationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Station {
 public:
  // std::invalid_argument when two boards overlap or the clock speed is bad
  // (a config from ParseStationConfig never has either); StationError when
  // the job file named as the part cannot be loaded (or no loader is
  // registered, see part_loader.h). A damaged state file is no error: the
  // world starts with the demo head and says why in StateFileProblem().
  explicit Station(StationConfig config);
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  SimClock& Clock() { return clock_; }
  // The world all boards measure: part, stage, probe head.
  station::World& World() { return *world_; }
  const StationConfig& Config() const { return config_; }
  // Null when no board answers at that base.
  Board* BoardAt(int32_t base);

  // The table's controller of the config's [Motion] section, made on first
  // use (a serial controller then answers on its pseudo-terminal); null
  // when the config names none or one that lives in a library of its own.
  // Throws std::runtime_error when no pseudo-terminal can be made.
  MotionRig* Motion();

  // Routed to the board whose base .. base + 2 holds the address. Where no
  // board is, the port is empty: it reads 0x00 (never asks for attention)
  // and ignores writes. Every access costs station time.
  uint8_t In(int32_t address);
  void Out(int32_t address, uint8_t value);

  // The process-wide station, made on first use from the file named by
  // STATION_CONFIG, or from the defaults when that is unset or empty.
  // Throws StationError when the file is unreadable or wrong; the next call
  // tries again.
  static Station& Instance();

  // Runs f with the world to itself, as the boards and the double-peak
  // output do: for devices that move the stage from outside the station.
  template <typename F>
  auto Locked(F f) {
    return WithWorld(f);
  }
  // Replaces the process-wide station (tests, demos). Ports opened on the
  // old one keep working on the new one. No access may be in flight.
  static Station& ResetInstance(StationConfig config);
  // Forgets the process-wide station; the next Instance() makes one anew
  // from STATION_CONFIG.
  static void DiscardInstance();

 private:
  Board* BoardHolding(int32_t address);
  // Runs f with the world to itself: a serial controller moves the stage
  // from its own thread while the boards read it.
  // The double-peak output serves the analysis program from a thread of
  // its own too.
  template <typename F>
  auto WithWorld(F f) {
    std::unique_lock<std::mutex> held;
    if (doublePeakLink_) held = std::unique_lock(linkMutex_);
    if (motion_) return motion_->Locked(f);
    return f();
  }

  StationConfig config_;
  SimClock clock_;
  std::unique_ptr<station::World> world_;
  std::vector<std::unique_ptr<Board>> boards_;
  std::unique_ptr<MotionRig> motion_;
  std::mutex linkMutex_;
  // Last: its thread stops before the world it reads goes.
  std::unique_ptr<DoublePeakLink> doublePeakLink_;
};

}  // namespace station
