// The motion clock of tests: the virtual station's stepped clock, with
// the line's real I/O folded in. Whenever the host would wait for the
// controller, the clock first lets the emulator's thread answer everything
// sent so far (settle); an emulated controller never speaks unasked, so
// once it is idle a wait for more input can skip straight to its end.
// Station time thus advances by the same amounts on every run.
#pragma once

#include <poll.h>

#include <functional>
#include <utility>

#include "scanner/motion/motion_clock.h"
#include "station/sim_clock.h"

namespace scanner::testing_support {

class StationMotionClock final : public MotionClock {
 public:
  // settle(afterWrite) returns once the emulator has answered everything.
  StationMotionClock(station::SimClock& clock, std::function<void(bool afterWrite)> settle)
      : clock_(clock), settle_(std::move(settle)) {}

  std::uint32_t TickMs() override {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(clock_.NowUs() / 1000));
  }
  void SleepMs(std::int32_t ms) override { clock_.SleepUs(static_cast<std::int64_t>(ms) * 1000); }
  // The terminal sleeps for the line time of what it has just written.
  void SleepUs(std::int64_t us) override {
    clock_.SleepUs(us);
    settle_(true);
  }
  bool WaitReadable(int fd, std::int32_t ms) override {
    if (Readable(fd)) return true;
    settle_(false);
    if (Readable(fd)) return true;
    SleepMs(ms);
    return false;
  }

 private:
  static bool Readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
  }

  station::SimClock& clock_;
  std::function<void(bool afterWrite)> settle_;
};

}  // namespace scanner::testing_support
