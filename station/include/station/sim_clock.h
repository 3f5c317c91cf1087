// The station clock: the one time base of every emulated device.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace station {

enum class ClockMode {
  Real,     // follows the machine's monotonic clock, optionally scaled
  Stepped,  // moves only when devices are accessed or somebody sleeps on it
};

// What one register access costs on the stepped clock: a polling host thus
// sees time pass at the pace of its own port accesses.
inline constexpr int64_t kPortAccessUs = 1;

// Monotonic station time in microseconds, starting at 0 when the clock is
// made. Safe to read and advance from several threads.
class SimClock {
 public:
  // speed scales real time (2.0: a station second passes in half a real
  // second); it must be finite and above 0, else std::invalid_argument.
  // Stepped clocks ignore it.
  explicit SimClock(ClockMode mode, double speed = 1.0);

  ClockMode Mode() const { return mode_; }
  double Speed() const { return speed_; }

  int64_t NowUs();
  // Real: blocks for us / speed real microseconds. Stepped: advances the
  // clock by us and returns at once. Zero or negative durations do nothing.
  void SleepUs(int64_t us);
  // Stepped: advances kPortAccessUs. Real: nothing.
  void OnPortAccess();
  // Stepped: advances us (tests use it to let device time pass). Real:
  // nothing, since real time cannot be pushed.
  void AdvanceUs(int64_t us);

 private:
  ClockMode mode_;
  double speed_;
  std::chrono::steady_clock::time_point start_;
  std::atomic<int64_t> steppedUs_{0};
};

}  // namespace station
