/*
 * Default time base and placeholder port: a process-wide steady_clock reading in microseconds, and
 * a detached port whose reads give 0xFF and whose writes are dropped, timed on that same clock.
 */
#include <chrono>
#include <thread>

#include "port_access.h"

namespace fifo {
namespace {

class MonotonicClock final : public Clock {
 public:
  int64_t NowUs() override {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepUs(int64_t microseconds) override {
    // Zero or negative durations return at once without sleeping.
    if (microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  }
};

class DetachedPort final : public PortAccess {
 public:
  uint8_t In(int32_t) override { return 0xFF; }
  void Out(int32_t, uint8_t) override {}
  Clock& GetClock() override { return SystemClock(); }
};

}  // namespace

Clock& SystemClock() {
  static MonotonicClock clock;
  return clock;
}

std::unique_ptr<PortAccess> MakeDetachedPort() { return std::make_unique<DetachedPort>(); }

}  // namespace fifo
