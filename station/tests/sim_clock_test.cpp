// The real clock on a loaded machine, played with a machine time the test
// moves by hand: a host or a device thread that is not scheduled for a
// while must not see the station's time run past its time-outs.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "station/sim_clock.h"

namespace station {
namespace {

class HandTime final : public RealTime {
 public:
  int64_t NowUs() override { return nowUs; }
  // A loaded machine wakes a sleeper late.
  void SleepUs(int64_t us) override {
    nowUs += us + oversleepUs;
    ++sleeps;
  }
  int64_t nowUs = 5000000;
  int64_t oversleepUs = 0;
  int sleeps = 0;
};

// The host looks at the clock after each of these real gaps.
struct LooksCase {
  const char* name;
  double speed;
  std::vector<int64_t> gapsRealUs;
  int64_t expectedStationUs;
};

TEST(PacedClock, AStepNobodySawCountsAtMostTheLimit) {
  const std::vector<int64_t> busySecond(1000, 1000);
  const LooksCase cases[] = {
      {"a busy host keeps the speed", 10.0, busySecond, 10000000},
      {"a host away for 300 ms at ten times", 10.0, {1000, 300000, 1000}, 10000 + kMaxUnseenStepUs + 10000},
      {"a host away for 2 s in real time", 1.0, {2000000}, kMaxUnseenStepUs},
      {"a thousand times: at least a real millisecond", 1000.0, {5000}, kMinUnseenStepRealUs * 1000},
      {"gaps just under the limit all count", 10.0, {1900, 1900, 1900}, 57000},
  };
  for (const LooksCase& c : cases) {
    SCOPED_TRACE(c.name);
    HandTime machine;
    SimClock clock(ClockMode::Real, c.speed, &machine);
    const int64_t startUs = clock.NowUs();
    for (const int64_t gapUs : c.gapsRealUs) {
      machine.nowUs += gapUs;
      clock.NowUs();
    }
    EXPECT_EQ(clock.NowUs() - startUs, c.expectedStationUs);
  }
}

TEST(PacedClock, AStreamTimeOutDoesNotPassWhileTheHostIsAway) {
  HandTime machine;
  SimClock clock(ClockMode::Real, 10.0, &machine);
  const int64_t deadlineUs = clock.NowUs() + 500000;  // the library's stream time-out
  for (int poll = 0; poll < 2000; ++poll) {
    machine.nowUs += 10;
    ASSERT_LT(clock.NowUs(), deadlineUs);
  }
  machine.nowUs += 1000000;  // a real second without the CPU
  EXPECT_LT(clock.NowUs(), deadlineUs);
}

TEST(PacedClock, TimeWaitsForAWatchedThreadThatDoesNotRun) {
  HandTime machine;
  SimClock clock(ClockMode::Real, 10.0, &machine);
  std::optional<SimClock::Watch> server(std::in_place, clock);
  const int64_t startUs = clock.NowUs();
  // The host polls every millisecond; a running server shows it is alive
  // as often.
  const auto hostPolls = [&](int64_t forRealUs, bool serverRuns) {
    for (int64_t t = 0; t < forRealUs; t += 1000) {
      machine.nowUs += 1000;
      if (serverRuns && server) server->Seen();
      clock.NowUs();
    }
  };
  hostPolls(500000, false);  // the host waits for a reply; the server is not scheduled
  EXPECT_EQ(clock.NowUs() - startUs, kMaxUnseenStepUs);

  hostPolls(20000, true);
  EXPECT_EQ(clock.NowUs() - startUs, kMaxUnseenStepUs + 200000) << "time goes on from where it stood";

  server->Away();  // the server sleeps on purpose: a slow drive
  hostPolls(300000, false);
  EXPECT_EQ(clock.NowUs() - startUs, kMaxUnseenStepUs + 200000 + 3000000);

  server.reset();
  hostPolls(100000, false);
  EXPECT_EQ(clock.NowUs() - startUs, kMaxUnseenStepUs + 200000 + 3000000 + 1000000);
}

TEST(PacedClock, ASleepEndsOnStationTimeEvenWhenTheMachineWakesItLate) {
  const struct {
    const char* name;
    int64_t oversleepUs;
  } cases[] = {{"idle machine", 0}, {"loaded machine", 40000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HandTime machine;
    machine.oversleepUs = c.oversleepUs;
    SimClock clock(ClockMode::Real, 10.0, &machine);
    const int64_t realBeforeUs = machine.nowUs;
    const int64_t startUs = clock.NowUs();
    clock.SleepUs(1000000);
    EXPECT_GE(clock.NowUs() - startUs, 1000000);
    if (c.oversleepUs == 0) {
      EXPECT_LE(machine.nowUs - realBeforeUs, 100000 + 1) << "an idle sleep takes its scaled real time";
    }
  }
}

}  // namespace
}  // namespace station
