// A clock that moves only when somebody sleeps on it.
#pragma once

#include "scanner/motion/motion_clock.h"

namespace scanner::testing_support {

struct FakeClock final : MotionClock {
  std::uint32_t nowMs = 1000;
  std::int64_t restUs = 0;
  std::uint32_t TickMs() override { return nowMs; }
  void SleepMs(std::int32_t ms) override {
    if (ms > 0) nowMs += static_cast<std::uint32_t>(ms);
  }
  void SleepUs(std::int64_t us) override {
    restUs += us;
    nowMs += static_cast<std::uint32_t>(restUs / 1000);
    restUs %= 1000;
  }
  bool WaitReadable(int, std::int32_t ms) override {
    SleepMs(ms);
    return false;
  }
};

}  // namespace scanner::testing_support
