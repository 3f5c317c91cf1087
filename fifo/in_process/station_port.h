// The virtual station in the same process, reached through the same port
// boundary as hardware: for tests, tools and benchmarks that reach into the
// station (faults, counters, the stage) while the library talks to it.
#pragma once

#include <memory>

#include "port_access.h"
#include "station/station.h"

namespace fifo::inprocess {

class StationClockAdapter final : public Clock {
 public:
  explicit StationClockAdapter(station::SimClock& clock) : clock_(clock) {}
  int64_t NowUs() override { return clock_.NowUs(); }
  void SleepUs(int64_t microseconds) override { clock_.SleepUs(microseconds); }

 private:
  station::SimClock& clock_;
};

class StationPort final : public PortAccess {
 public:
  explicit StationPort(station::Station& station) : station_(station), clock_(station.Clock()) {}
  uint8_t In(int32_t address) override { return station_.In(address); }
  void Out(int32_t address, uint8_t value) override { station_.Out(address, value); }
  Clock& GetClock() override { return clock_; }

 private:
  station::Station& station_;
  StationClockAdapter clock_;
};

inline PortOpener OpenerFor(station::Station& station) {
  return [&station](int32_t) { return std::make_unique<StationPort>(station); };
}

// A station on the stepped clock, so that tests are repeatable and waits
// take no real time.
inline station::StationConfig SteppedStation(std::vector<int32_t> boards = {0x378}) {
  station::StationConfig config;
  config.boardBases = std::move(boards);
  config.clockMode = station::ClockMode::Stepped;
  return config;
}

}  // namespace fifo::inprocess
