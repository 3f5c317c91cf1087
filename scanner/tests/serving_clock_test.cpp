// The clock that lends a run's waits to the window: long sleeps and reply
// waits are cut into slices with the window served between them, a wait
// ends as soon as its line is readable, and serving never nests.
#include "scanner/serving_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <numeric>
#include <vector>

namespace scanner {
namespace {

// The machine's clock, remembering every sleep and wait it was asked for.
class RecordingClock final : public MotionClock {
 public:
  std::uint32_t TickMs() override { return steady_.TickMs(); }
  void SleepMs(std::int32_t ms) override {
    sleeps.push_back(ms);
    steady_.SleepMs(ms);
  }
  void SleepUs(std::int64_t us) override { steady_.SleepUs(us); }
  bool WaitReadable(int fd, std::int32_t ms) override {
    waits.push_back(ms);
    return steady_.WaitReadable(fd, ms);
  }
  std::vector<std::int32_t> sleeps;
  std::vector<std::int32_t> waits;

 private:
  SteadyMotionClock steady_;
};

class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
  ~Pipe() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int Read() const { return fds_[0]; }
  void Put() { EXPECT_EQ(::write(fds_[1], "x", 1), 1); }

 private:
  int fds_[2] = {-1, -1};
};

TEST(ServingClock, LongWaitsAreSlicedAndServedInBetween) {
  constexpr std::int32_t kWaitMs = 200;
  struct Case {
    const char* name;
    bool sleep;  // else a reply wait that times out
  };
  for (const Case c : {Case{"sleep", true}, Case{"reply wait", false}}) {
    SCOPED_TRACE(c.name);
    RecordingClock inner;
    ServingClock clock(inner);
    int served = 0;
    clock.Serve = [&served] { ++served; };
    Pipe pipe;
    if (c.sleep) {
      clock.SleepMs(kWaitMs);
    } else {
      EXPECT_FALSE(clock.WaitReadable(pipe.Read(), kWaitMs));
    }
    const std::vector<std::int32_t>& slices = c.sleep ? inner.sleeps : inner.waits;
    EXPECT_EQ(std::accumulate(slices.begin(), slices.end(), 0), kWaitMs) << "the wait's length changed";
    for (std::int32_t slice : slices) EXPECT_LE(slice, ServingClock::kServeIntervalMs);
    // One serving per interval of real time, less the interval's rounding.
    EXPECT_GE(served, kWaitMs / ServingClock::kServeIntervalMs - 2);
  }
}

TEST(ServingClock, AReadableLineEndsTheWaitAtOnce) {
  RecordingClock inner;
  ServingClock clock(inner);
  int served = 0;
  clock.Serve = [&served] { ++served; };
  Pipe pipe;
  pipe.Put();
  EXPECT_TRUE(clock.WaitReadable(pipe.Read(), 3000));
  EXPECT_EQ(inner.waits.size(), 1u);
  EXPECT_EQ(served, 0);
}

TEST(ServingClock, ServingNeverNestsAndNothingIsServedWithoutAServer) {
  RecordingClock inner;
  ServingClock clock(inner);
  clock.SleepMs(60);  // no server: only the sleep
  int served = 0;
  int nested = 0;
  clock.Serve = [&] {
    ++served;
    EXPECT_TRUE(clock.Serving());
    const int before = served;
    clock.SleepMs(60);  // a wait inside the serving: a timer that sleeps
    nested += served - before;
  };
  clock.SleepMs(100);
  EXPECT_GT(served, 0);
  EXPECT_EQ(nested, 0);
  EXPECT_FALSE(clock.Serving());
}

TEST(ServingClock, TheTablesKeepEverythingButTheClock) {
  RecordingClock first;
  RecordingClock second;
  TableEnvironment from(first);
  from.SerialPorts.devices[0] = "/dev/pts/7";
  from.ReplyTimeoutMs = 1234;
  from.WorkingDirectory = "/srv/station";
  from.Inform = [](const std::string&) {};
  const TableEnvironment to = WithClock(from, second);
  EXPECT_EQ(&to.Clock, &second);
  EXPECT_EQ(to.SerialPorts.devices[0], "/dev/pts/7");
  EXPECT_EQ(to.ReplyTimeoutMs, 1234);
  EXPECT_EQ(to.WorkingDirectory, from.WorkingDirectory);
  EXPECT_TRUE(static_cast<bool>(to.Inform));
  EXPECT_EQ(to.Ports, from.Ports);
}

}  // namespace
}  // namespace scanner
