// The time base of the motion code: the tick counter the drivers measure
// their waits and time-outs on, and the sleep between commands. Injected so
// that tests run the drivers on the virtual station's stepped clock.
#pragma once

#include <cstdint>

namespace scanner {

class MotionClock {
 public:
  virtual ~MotionClock() = default;
  // Milliseconds since some start; wraps like a 32-bit tick counter.
  virtual std::uint32_t TickMs() = 0;
  // Returns after at least ms milliseconds of this clock's time; <= 0 returns at once.
  virtual void SleepMs(std::int32_t ms) = 0;
  virtual void SleepUs(std::int64_t us) = 0;
  // Waits up to ms of this clock's time for the descriptor to have input;
  // true when it has. A clock that runs apart from real time still waits a
  // little real time here, since the other end of a line is real I/O.
  virtual bool WaitReadable(int fd, std::int32_t ms) = 0;
};

// The machine's monotonic clock, for a real station.
class SteadyMotionClock final : public MotionClock {
 public:
  std::uint32_t TickMs() override;
  void SleepMs(std::int32_t ms) override;
  void SleepUs(std::int64_t us) override;
  bool WaitReadable(int fd, std::int32_t ms) override;
};

}  // namespace scanner
