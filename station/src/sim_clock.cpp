#include "station/sim_clock.h"

#include <cmath>
#include <stdexcept>
#include <thread>

namespace station {

SimClock::SimClock(ClockMode mode, double speed)
    : mode_(mode), speed_(speed), start_(std::chrono::steady_clock::now()) {
  if (!std::isfinite(speed) || speed <= 0.0) throw std::invalid_argument("clock speed must be above 0");
}

int64_t SimClock::NowUs() {
  if (mode_ == ClockMode::Stepped) return steppedUs_.load();
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  const auto elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  return static_cast<int64_t>(static_cast<double>(elapsedUs) * speed_);
}

void SimClock::SleepUs(int64_t us) {
  if (us <= 0) return;
  if (mode_ == ClockMode::Stepped) {
    steppedUs_ += us;
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(static_cast<double>(us) / speed_));
}

void SimClock::OnPortAccess() {
  if (mode_ == ClockMode::Stepped) steppedUs_ += kPortAccessUs;
}

void SimClock::AdvanceUs(int64_t us) {
  if (mode_ == ClockMode::Stepped && us > 0) steppedUs_ += us;
}

}  // namespace station
