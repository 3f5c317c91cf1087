#include "scanner/serving_clock.h"

#include <algorithm>

namespace scanner {

void ServingClock::MaybeServe() {
  if (!Serve || serving_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastServed_ < std::chrono::milliseconds(kServeIntervalMs)) return;
  serving_ = true;
  Serve();
  serving_ = false;
  lastServed_ = std::chrono::steady_clock::now();
}

void ServingClock::SleepMs(std::int32_t ms) {
  // A long sleep is cut into slices so that the window is served within
  // one of them.
  while (ms > 0) {
    const std::int32_t slice = std::min(ms, kServeIntervalMs);
    inner_.SleepMs(slice);
    ms -= slice;
    MaybeServe();
  }
}

void ServingClock::SleepUs(std::int64_t us) {
  inner_.SleepUs(us);
  MaybeServe();
}

bool ServingClock::WaitReadable(int fd, std::int32_t ms) {
  // A controller's reply may take its whole time-out; the wait is cut into
  // slices like a sleep.
  do {
    const std::int32_t slice = std::min(ms, kServeIntervalMs);
    if (inner_.WaitReadable(fd, slice)) return true;
    ms -= slice;
    MaybeServe();
  } while (ms > 0);
  return false;
}

TableEnvironment WithClock(const TableEnvironment& from, MotionClock& clock) {
  TableEnvironment to(clock);
  to.SerialPorts = from.SerialPorts;
  to.Ports = from.Ports;
  to.MakeLoader = from.MakeLoader;
  to.AcsplSettings = from.AcsplSettings;
  to.WorkingDirectory = from.WorkingDirectory;
  to.AskAbort = from.AskAbort;
  to.Inform = from.Inform;
  to.Confirm = from.Confirm;
  to.Modem = from.Modem;
  to.ReplyTimeoutMs = from.ReplyTimeoutMs;
  return to;
}

}  // namespace scanner
