// A clock that lends the waits of a run to the window: while a table waits
// for its stage or its controller's reply, the window repaints and its
// timers run, so the task list never freezes for a whole line. The clock
// of the station does the waiting; this one only calls Serve between its
// slices, at most every kServeIntervalMs of real time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "scanner/motion/motion_clock.h"
#include "scanner/motion/scan_table.h"

namespace scanner {

class ServingClock final : public MotionClock {
 public:
  static constexpr std::int32_t kServeIntervalMs = 20;

  explicit ServingClock(MotionClock& inner) : inner_(inner) {}

  // Called from inside a wait of the table: it must not send anything to
  // the table or the probe (their exchange is under way), so it may only
  // repaint and run timers that leave the station alone. Empty: nothing.
  std::function<void()> Serve;

  // True while Serve runs, that is inside a wait of the table.
  bool Serving() const { return serving_; }

  std::uint32_t TickMs() override { return inner_.TickMs(); }
  void SleepMs(std::int32_t ms) override;
  void SleepUs(std::int64_t us) override;
  bool WaitReadable(int fd, std::int32_t ms) override;

 private:
  void MaybeServe();

  MotionClock& inner_;
  std::chrono::steady_clock::time_point lastServed_ = std::chrono::steady_clock::now();
  bool serving_ = false;
};

// from with every field kept but the clock, which becomes clock.
TableEnvironment WithClock(const TableEnvironment& from, MotionClock& clock);

}  // namespace scanner
