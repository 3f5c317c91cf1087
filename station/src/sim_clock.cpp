#include "station/sim_clock.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace station {
namespace {

class SteadyTime final : public RealTime {
 public:
  int64_t NowUs() override {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepUs(int64_t us) override {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
  }
};

}  // namespace

RealTime& MachineTime() {
  static SteadyTime time;
  return time;
}

SimClock::SimClock(ClockMode mode, double speed, RealTime* real)
    : mode_(mode), speed_(speed), real_(real != nullptr ? *real : MachineTime()), startRealUs_(real_.NowUs()) {
  if (!std::isfinite(speed) || speed <= 0.0) throw std::invalid_argument("clock speed must be above 0");
}

int64_t SimClock::RealNowUs() { return real_.NowUs() - startRealUs_; }

int64_t SimClock::UnseenStepRealUs() const {
  return std::max<int64_t>(static_cast<int64_t>(static_cast<double>(kMaxUnseenStepUs) / speed_),
                           kMinUnseenStepRealUs);
}

int64_t SimClock::NowUs() {
  if (mode_ == ClockMode::Stepped) return steppedUs_.load();
  std::lock_guard lock(mutex_);
  const int64_t realUs = RealNowUs();
  const int64_t stepUs = UnseenStepRealUs();
  // Time runs up to a step past the last look, and up to a step past the
  // last sign of life of every watched thread; the rest is time the
  // machine gave to other programs, and it is dropped, not owed.
  int64_t untilUs = std::min(realUs, lastRealUs_ + stepUs);
  for (const Watched& watched : watched_) {
    if (!watched.away) untilUs = std::min(untilUs, watched.seenRealUs + stepUs);
  }
  if (untilUs > lastRealUs_) stationUs_ += static_cast<double>(untilUs - lastRealUs_) * speed_;
  lastRealUs_ = std::max(lastRealUs_, realUs);
  return static_cast<int64_t>(stationUs_);
}

void SimClock::SleepUs(int64_t us) {
  if (us <= 0) return;
  if (mode_ == ClockMode::Stepped) {
    steppedUs_ += us;
    return;
  }
  // In slices shorter than a step, so that a sleep on an idle machine is
  // not taken for a thread that was not scheduled.
  const int64_t sliceRealUs = std::max<int64_t>(UnseenStepRealUs() / 2, 1);
  const int64_t untilUs = NowUs() + us;
  for (int64_t leftUs = us; leftUs > 0; leftUs = untilUs - NowUs()) {
    const auto leftRealUs = static_cast<int64_t>(std::ceil(static_cast<double>(leftUs) / speed_));
    real_.SleepUs(std::clamp<int64_t>(leftRealUs, 1, sliceRealUs));
  }
}

void SimClock::OnPortAccess() {
  if (mode_ == ClockMode::Stepped) steppedUs_ += kPortAccessUs;
}

void SimClock::AdvanceUs(int64_t us) {
  if (mode_ == ClockMode::Stepped && us > 0) steppedUs_ += us;
}

SimClock::Watch::Watch(SimClock& clock) : clock_(clock) {
  std::lock_guard lock(clock_.mutex_);
  id_ = clock_.nextWatchId_++;
  clock_.watched_.push_back(Watched{id_, clock_.RealNowUs(), false});
}

SimClock::Watch::~Watch() {
  std::lock_guard lock(clock_.mutex_);
  std::erase_if(clock_.watched_, [this](const Watched& watched) { return watched.id == id_; });
}

void SimClock::Watch::Seen() {
  std::lock_guard lock(clock_.mutex_);
  for (Watched& watched : clock_.watched_) {
    if (watched.id != id_) continue;
    watched.seenRealUs = clock_.RealNowUs();
    watched.away = false;
  }
}

void SimClock::Watch::Away() {
  std::lock_guard lock(clock_.mutex_);
  for (Watched& watched : clock_.watched_) {
    if (watched.id == id_) watched.away = true;
  }
}

}  // namespace station
