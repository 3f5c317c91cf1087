/*
 * Provides millisecond ticks from the steady clock, thread sleeps and a poll-based wait for a
 * readable descriptor.
 */
#include "scanner/motion/motion_clock.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace scanner {

std::uint32_t SteadyMotionClock::TickMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Truncated to 32 bits, the tick wraps after about 49.7 days; differences taken by unsigned
  // subtraction stay right across the wrap.
  return static_cast<std::uint32_t>(
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

void SteadyMotionClock::SleepMs(std::int32_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SteadyMotionClock::SleepUs(std::int64_t us) {
  if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

bool SteadyMotionClock::WaitReadable(int fd, std::int32_t ms) {
  pollfd entry{fd, POLLIN, 0};
  const std::uint32_t start = TickMs();
  for (;;) {
    const auto spentMs = static_cast<std::int32_t>(TickMs() - start);
    // After an EINTR, the poll restarts with the time left, so 30 ms spent of 100 gives 70; a
    // negative limit polls once without waiting.
    const int result = ::poll(&entry, 1, ms > spentMs ? ms - spentMs : 0);
    // Readiness without POLLIN, such as a hang-up alone, returns false.
    if (result > 0) return (entry.revents & POLLIN) != 0;
    if (result == 0 || errno != EINTR) return false;
  }
}

}  // namespace scanner
