// The double-peak bridge through the C exports, against the stand-in
// analysis program (lyrant-sim) started as a separate process, and the
// probe's side on a virtual station in this process.  Each test runs in a
// session of its own (the test process's id), so parallel runs keep apart,
// and checks at its end that no shared object or presence file is left.
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "double_peak_channel.h"
#include "double_peak_program.h"
#include "exports_fixture.h"

// Declared for posix_spawn, so the hand-started program inherits this process's environment,
// including the session and log variables that SetUp sets.
extern char** environ;

namespace fifo {
namespace {

using Clock = std::chrono::steady_clock;

// Real elapsed time on the steady clock, because the analysis program is a separate process; the
// station's own clock is not involved in these waits.
int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Names in /dev/shm that belong to `session`.
std::vector<std::string> SharedObjectsOf(const std::string& session) {
  // A name is kept only if it holds both the fixed prefix and this session, so objects of parallel
  // test processes are ignored; semaphores show up as "sem."-prefixed names and still match. An
  // unopenable /dev/shm yields an empty list.
  std::vector<std::string> found;
  DIR* folder = opendir("/dev/shm");
  if (folder == nullptr) return found;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.find("_FIFO_DOUBLE_PEAK_ANALYIS_") != std::string::npos && name.find(session) != std::string::npos) {
      found.push_back(name);
    }
  }
  closedir(folder);
  return found;
}

// Any successful stat counts, so a directory at the path reports true as well.
bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// Each test gets a fresh station with a board at 0x378, an initialised link, and environment
// variables that point the bridge at the analysis program and its log. TearDown ends the bridge
// before it checks for leftovers.
class DoublePeakTest : public ExportsTest {
 protected:
  void SetUp() override {
    // StationConfig() is virtual and SetUp runs after construction, so DoublePeakOfferedTest's
    // override takes effect here.
    Use(StationConfig());
    ASSERT_EQ(FifoInit(0x378), 1);
    // The process id keeps parallel runs apart: both the shared object names and the log path
    // carry this session.
    session_ = "dptest-" + std::to_string(getpid());
    logPath_ = "/tmp/lyrant-sim-" + session_ + ".log";
    // A log left by an earlier run would show up in Requests(); a missing log simply reads as no
    // lines.
    std::remove(logPath_.c_str());
    setenv(kSessionVariable, session_.c_str(), 1);
    setenv(kProgramVariable, LYRANT_SIM_PATH, 1);
    setenv("LYRANT_SIM_LOG", logPath_.c_str(), 1);
    // Environment variables outlive a test within the process, so a fault or step set by an
    // earlier test must not reach this one's program.
    for (const char* variable : {"LYRANT_SIM_FAULTS", "LYRANT_SIM_STATUS", "LYRANT_SIM_FREQUENCY_REQUESTS",
                                 "LYRANT_SIM_FREQUENCY_STEP", "LYRANT_SIM_AVAILABLE"}) {
      unsetenv(variable);
    }
  }

  virtual station::StationConfig StationConfig() { return inprocess::SteppedStation({0x378}); }

  void TearDown() override {
    // The shared objects and presence file exist until the bridge is ended, so it is ended before
    // the leftover check. The base TearDown comes last because it releases the station.
    FifoTerminateDoublePeak();
    ExpectNothingLeft();
    std::remove(logPath_.c_str());
    ExportsTest::TearDown();
  }

  void ExpectNothingLeft() {
    EXPECT_EQ(SharedObjectsOf(session_), std::vector<std::string>{});
    EXPECT_FALSE(Exists(DoublePeakPresencePath())) << DoublePeakPresencePath();
  }

  // Sets the stand-in's faults for the next start and starts it.
  void StartWith(const char* faults, const char* status = nullptr, const char* frequencyRequests = nullptr) {
    // Null means unset, so a fault from an earlier StartWith in the same test does not carry into
    // this start.
    const auto put = [](const char* variable, const char* value) {
      if (value != nullptr) {
        setenv(variable, value, 1);
      } else {
        unsetenv(variable);
      }
    };
    put("LYRANT_SIM_FAULTS", faults);
    put("LYRANT_SIM_STATUS", status);
    put("LYRANT_SIM_FREQUENCY_REQUESTS", frequencyRequests);
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_EQ(FifoInitDoublePeak(), 1) << FifoGetErrorString();
  }

  // The stand-in's log so far: one line per request it took in.
  std::vector<std::string> Requests() {
    // The whole log is reread on every call, so Logged sees every request taken in so far.
    std::ifstream file(logPath_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  // Substring match on any line; callers add a trailing space, as in "request 2 ", so it cannot
  // also match "request 20".
  bool Logged(const std::string& text) {
    for (const std::string& line : Requests()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The state the controller last set on board 0x378's probe, such as frequencyHz.
  station::ProbeState& Probe() { return station_->BoardAt(0x378)->ProbeController().Commands().State(); }

  std::string session_;
  std::string logPath_;
};

TEST_F(DoublePeakTest, EveryRequestIsAnsweredAndItsDataArrives) {
  StartWith(nullptr, nullptr, "3");
  // A second set-up while one is active returns 1 without starting anything new.
  EXPECT_EQ(FifoInitDoublePeak(), 1) << "a second set-up does nothing";

  ASSERT_EQ(FifoSetDoublePeakLens(), 1) << FifoGetErrorString();
  FifoLens lens{};
  // The lens is read back through the active index, so the range looked for in the log is the one
  // the bridge sent.
  ASSERT_EQ(FifoGetLens(static_cast<uint8_t>(FifoGetActiveLensIndex()), &lens), 1);
  std::ostringstream range;
  range << "range " << lens.RangeMin << " " << lens.RangeMax;
  EXPECT_TRUE(Logged("request 2 ")) << "the lens request";
  EXPECT_TRUE(Logged(range.str())) << "the lens record arrives whole: " << range.str();

  // The program was told to ask for three frequencies; each goes to the probe before the maximum
  // returns, and the last one leaves the probe at 3000 Hz.
  int32_t maximum = 0;
  ASSERT_EQ(FifoGetMaxDoublePeakFrequency(10, &maximum), 1) << FifoGetErrorString();
  EXPECT_EQ(maximum, 5000);
  EXPECT_TRUE(Logged("argument 10"));
  EXPECT_EQ(Probe().frequencyHz, 3000) << "each of the three frequencies asked for goes to the probe";
  EXPECT_EQ(FifoGetError(), 0);

  int32_t available = 0;
  ASSERT_EQ(FifoGetDoublePeakMeasurementsNum(&available), 1) << FifoGetErrorString();
  EXPECT_EQ(available, 64);

  std::vector<FifoMeasurement> records(8);
  int32_t first = 0;
  int32_t second = 0;
  ASSERT_EQ(FifoGetDoublePeakMeasurements(records.data(), 8, &first, &second), 1) << FifoGetErrorString();
  EXPECT_EQ(first, 25000) << "layer thickness, nm";
  // The second result is the lens midpoint in nanometres: for a range of 1 to 3 mm the midpoint is
  // 2 mm, so 2,000,000. Each record's Distance lies 0.025 mm below it, which is the 25000 nm of
  // the first result.
  const double midMm = (static_cast<double>(lens.RangeMin) + static_cast<double>(lens.RangeMax)) / 2;
  EXPECT_NEAR(second, midMm * 1e6, 1.0);
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].Tag, i);
    EXPECT_EQ(records[i].BitSet, 0);
    EXPECT_NEAR(records[i].Distance, midMm - 0.025, 0.0051);
  }
  // Reading records consumes them: 64 less the 8 read leaves 56.
  ASSERT_EQ(FifoGetDoublePeakMeasurementsNum(&available), 1);
  EXPECT_EQ(available, 56);

  EXPECT_EQ(FifoShowDoublePeakGraph(1.5F, 0.25F), 1);

  // Reachable only when the controller offers the feature: set the probe to
  // the run's rate, announce the run.
  ASSERT_TRUE(Library().DoublePeak.StartRun(100, 2000, 0)) << FifoGetErrorString();
  EXPECT_EQ(Probe().frequencyHz, 500);
  ASSERT_EQ(FifoGetDoublePeakMeasurementsNum(&available), 1);
  EXPECT_EQ(available, 100);
  EXPECT_TRUE(Logged("request 4 sequence")) << "the run request";
  EXPECT_TRUE(Logged("start 1.5 step 0.25")) << "the graph request carries both floats";

  // Requests carry even numbers going up by 2 in the order sent.
  const std::vector<std::string> requests = Requests();
  ASSERT_FALSE(requests.empty());
  // The offset 9 is the length of "sequence "; stoi stops at the first non-digit after the number.
  int32_t expected = std::stoi(requests[0].substr(requests[0].find("sequence ") + 9));
  EXPECT_EQ(expected % 2, 0);
  for (const std::string& line : requests) {
    SCOPED_TRACE(line);
    std::istringstream words(line);
    std::string request;
    std::string sequenceWord;
    int id = 0;
    int32_t sequence = 0;
    // Log lines read as "request <id> sequence <n> ...", so the fourth word is the sequence.
    words >> request >> id >> sequenceWord >> sequence;
    EXPECT_EQ(sequence, expected);
    expected += 2;
  }
  // The bridge's last sequence must equal the last one logged, so no request went unlogged.
  EXPECT_EQ(Library().DoublePeak.LastSequence(), expected - 2);
}

TEST_F(DoublePeakTest, AFrequencyTheProbeRefusesDoesNotStopTheExchange) {
  // The probe takes no 0 Hz; the analysis still gives its maximum.
  setenv("LYRANT_SIM_FREQUENCY_STEP", "0", 1);
  StartWith(nullptr, nullptr, "2");
  const int32_t before = Probe().frequencyHz;
  int32_t maximum = 0;
  EXPECT_EQ(FifoGetMaxDoublePeakFrequency(25, &maximum), 1) << FifoGetErrorString();
  EXPECT_EQ(maximum, 2000);
  EXPECT_EQ(FifoGetError(), 0) << "the call succeeded";
  EXPECT_EQ(Probe().frequencyHz, before);
}

TEST_F(DoublePeakTest, TheRunExportNeedsTheControllersFeature) {
  // Before set-up the run export fails as uninitialised. After set-up, without the controller's
  // feature, it fails with the old-version code and nothing reaches the program.
  EXPECT_EQ(FifoBeginReadDoublePeakMeasurements(100, 2000, 0), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_DOUBLE_PEAK_UNINITIALISED);
  StartWith(nullptr);
  EXPECT_EQ(FifoBeginReadDoublePeakMeasurements(100, 2000, 0), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_OLD_MCU_VERSION);
  EXPECT_EQ(Requests(), std::vector<std::string>{}) << "nothing was sent";

  struct Case {
    const char* name;
    uint16_t count;
    int32_t periodUs;
    uint8_t flag;
  };
  // Calling StartRun directly skips the export's feature check and shows the parameter rules: the
  // flag must be 0, the period must lie from 1000 to 100000 µs, and the count must stay below
  // 12500. The two accepted calls below sit on those edges.
  const Case refused[] = {{"flag set", 100, 2000, 1},
                          {"period below 1000 us", 100, 999, 0},
                          {"period above 100000 us", 100, 100001, 0},
                          {"12500 records", 12500, 2000, 0}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Library().DoublePeak.StartRun(c.count, c.periodUs, c.flag));
    EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
  }
  EXPECT_TRUE(Library().DoublePeak.StartRun(12499, 100000, 0)) << FifoGetErrorString();
  EXPECT_TRUE(Library().DoublePeak.StartRun(1, 1000, 0)) << FifoGetErrorString();
}

// On a controller that offers the analysis the run export goes through: the
// probe measures at the run's rate and the program arms its run.
class DoublePeakOfferedTest : public DoublePeakTest {
 protected:
  // With doublePeak set the board offers the feature, so the export gets past its version check.
  station::StationConfig StationConfig() override {
    station::StationConfig config = inprocess::SteppedStation({0x378});
    config.doublePeak = true;
    return config;
  }
};

TEST_F(DoublePeakOfferedTest, TheRunExportPassesTheFeatureCheck) {
  StartWith(nullptr);
  ASSERT_EQ(FifoBeginReadDoublePeakMeasurements(100, 2000, 0), 1) << FifoGetErrorString();
  EXPECT_EQ(Probe().frequencyHz, 500);
  EXPECT_TRUE(Logged(" count 100"));
  // The parameter rules still apply after the feature check passes.
  EXPECT_EQ(FifoBeginReadDoublePeakMeasurements(100, 999, 0), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
}

TEST_F(DoublePeakTest, WithoutSetUpEveryRequestIsRefused) {
  int32_t value = 0;
  FifoMeasurement record{};
  struct Case {
    const char* name;
    std::function<FifoBool()> call;
    uint8_t code;
  };
  // A null pointer is looked at before the set-up.
  const Case cases[] = {
      {"lens", [] { return FifoSetDoublePeakLens(); }, FIFO_ERROR_DOUBLE_PEAK_UNINITIALISED},
      {"maximum", [&] { return FifoGetMaxDoublePeakFrequency(10, &value); }, FIFO_ERROR_DOUBLE_PEAK_UNINITIALISED},
      {"maximum to null", [] { return FifoGetMaxDoublePeakFrequency(10, nullptr); }, FIFO_ERROR_PARAMETERS},
      {"count", [&] { return FifoGetDoublePeakMeasurementsNum(&value); }, FIFO_ERROR_DOUBLE_PEAK_UNINITIALISED},
      {"count to null", [] { return FifoGetDoublePeakMeasurementsNum(nullptr); }, FIFO_ERROR_PARAMETERS},
      {"records", [&] { return FifoGetDoublePeakMeasurements(&record, 1, &value, &value); },
       FIFO_ERROR_DOUBLE_PEAK_UNINITIALISED},
      {"records to null", [&] { return FifoGetDoublePeakMeasurements(nullptr, 1, &value, &value); },
       FIFO_ERROR_PARAMETERS},
      {"first result to null", [&] { return FifoGetDoublePeakMeasurements(&record, 1, nullptr, &value); },
       FIFO_ERROR_PARAMETERS},
      {"second result to null", [&] { return FifoGetDoublePeakMeasurements(&record, 1, &value, nullptr); },
       FIFO_ERROR_PARAMETERS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(FifoGetError(), c.code);
  }
  // No refused call writes to its output.
  EXPECT_EQ(value, 0);

  EXPECT_EQ(FifoShowDoublePeakGraph(0.0F, 1.0F), 0);
  // Ending a bridge that was never set up succeeds, also when repeated, and clears the error.
  EXPECT_EQ(FifoTerminateDoublePeak(), 1) << "nothing to close";
  EXPECT_EQ(FifoTerminateDoublePeak(), 1);
  EXPECT_EQ(FifoGetError(), 0);
  EXPECT_EQ(SharedObjectsOf(session_), std::vector<std::string>{});
}

TEST_F(DoublePeakTest, FaultyRepliesBecomeTheirCodes) {
  enum class Call { Lens, Maximum, Count, Records, Run };
  struct Case {
    const char* faults;
    const char* status;
    const char* frequencyRequests;
    Call call;
    uint8_t code;
  };
  // The number after each fault is the id of the request the call sends: lens 2, maximum 3, run 4,
  // count 5, records 6. A wrong size gives 26 and bad data 27. A status the program puts in the
  // record reply shows through: 6 gives 28, 15 gives 37 and 16 gives 38, the status plus 22 in
  // each case. "stale" still succeeds.
  const Case cases[] = {
      {"bad-size:2", nullptr, nullptr, Call::Lens, 26},
      {"bad-data:2", nullptr, nullptr, Call::Lens, 27},
      {"bad-size:3", nullptr, "1", Call::Maximum, 26},  // the frequency asked for
      {"bad-size:3", nullptr, "0", Call::Maximum, 26},  // the maximum itself
      {"bad-data:3", nullptr, nullptr, Call::Maximum, 27},
      {"bad-size:4", nullptr, nullptr, Call::Run, 26},
      {"bad-data:4", nullptr, nullptr, Call::Run, 27},
      {"bad-size:5", nullptr, nullptr, Call::Count, 26},
      {"bad-size:6", nullptr, nullptr, Call::Records, 26},
      {"bad-data:6", "6", nullptr, Call::Records, 28},
      {"bad-data:6", "15", nullptr, Call::Records, 37},
      {"bad-data:6", "16", nullptr, Call::Records, 38},
      {"stale", nullptr, nullptr, Call::Records, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.faults) + " status " + (c.status ? c.status : "-"));
    StartWith(c.faults, c.status, c.frequencyRequests);
    std::vector<FifoMeasurement> records(4);
    // The filler pattern shows whether a failing call wrote into the records.
    std::memset(records.data(), 0x5A, records.size() * sizeof(FifoMeasurement));
    int32_t first = -1;
    int32_t second = -1;
    int32_t value = -1;
    bool ok = false;
    switch (c.call) {
      case Call::Lens: ok = FifoSetDoublePeakLens() != 0; break;
      case Call::Maximum: ok = FifoGetMaxDoublePeakFrequency(10, &value) != 0; break;
      case Call::Count: ok = FifoGetDoublePeakMeasurementsNum(&value) != 0; break;
      case Call::Records: ok = FifoGetDoublePeakMeasurements(records.data(), 4, &first, &second) != 0; break;
      case Call::Run: ok = Library().DoublePeak.StartRun(10, 2000, 0); break;
    }
    EXPECT_EQ(ok, c.code == 0);
    EXPECT_EQ(FifoGetError(), c.code) << FifoGetErrorString();
    if (c.code != 0) {
      EXPECT_EQ(records[0].Tag, 0x5A) << "records untouched";
      EXPECT_EQ(first, -1);
      EXPECT_EQ(value, -1);
      // Each case ends the bridge and checks for leftovers, so the next StartWith starts a fresh
      // program with its own faults.
      EXPECT_TRUE(Library().DoublePeak.IsInitialised()) << "a bad reply leaves the bridge set up";
    } else {
      EXPECT_EQ(records[3].Tag, 3);
    }
    ASSERT_EQ(FifoTerminateDoublePeak(), 1);
    ExpectNothingLeft();
  }
}

TEST_F(DoublePeakTest, AskingForMoreRecordsThanThereAreIsTheProgramsInconsistency) {
  StartWith(nullptr);
  std::vector<FifoMeasurement> records(65);
  int32_t first = 0;
  int32_t second = 0;
  // 64 records are available, so 65 is more than the program holds and gives code 36.
  EXPECT_EQ(FifoGetDoublePeakMeasurements(records.data(), 65, &first, &second), 0);
  EXPECT_EQ(FifoGetError(), 36);
  EXPECT_STREQ(FifoGetErrorString(), "Double Peak Return Data Inconsistent");
  // More than one reply can carry: whatever comes has the wrong size.
  std::vector<FifoMeasurement> many(4096);
  EXPECT_EQ(FifoGetDoublePeakMeasurements(many.data(), 4096, &first, &second), 0);
  EXPECT_NE(FifoGetError(), 0);
}

// "silent:5" leaves the count request unanswered. The wait lasts about kRecordsAvailableStepMs,
// with 20 ms of slack below and a second above.
TEST_F(DoublePeakTest, ASilentProgramTimesOutAfterTheStepAndStaysSetUp) {
  StartWith("silent:5");
  int32_t count = -1;
  const auto start = Clock::now();
  EXPECT_EQ(FifoGetDoublePeakMeasurementsNum(&count), 0);
  const int64_t waitedMs = MsSince(start);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_DOUBLE_PEAK_TIMEOUT);
  EXPECT_GE(waitedMs, kRecordsAvailableStepMs - 20);
  EXPECT_LT(waitedMs, kRecordsAvailableStepMs + 1000);
  EXPECT_EQ(count, -1);
  EXPECT_TRUE(Library().DoublePeak.IsInitialised());
  // The next request is answered as usual.
  int32_t maximum = 0;
  EXPECT_EQ(FifoGetMaxDoublePeakFrequency(10, &maximum), 1) << FifoGetErrorString();
}

TEST_F(DoublePeakTest, AProgramThatDiesMidReplyIsNotWaitedFor) {
  // "die:6" makes the program exit on the record request. Its exit is noticed well before half of
  // kRecordsStepMs, and later requests fail at set-up level.
  StartWith("die:6");
  std::vector<FifoMeasurement> records(2);
  int32_t first = 0;
  int32_t second = 0;
  const auto start = Clock::now();
  EXPECT_EQ(FifoGetDoublePeakMeasurements(records.data(), 2, &first, &second), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_DOUBLE_PEAK_TIMEOUT);
  EXPECT_LT(MsSince(start), kRecordsStepMs / 2) << "a dead program cannot answer";
  EXPECT_TRUE(Logged("request 6 ")) << "it died on the request, not before";
  // Greeting a dead program fails at once on every attempt: a set-up error.
  EXPECT_EQ(FifoSetDoublePeakLens(), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_DOUBLE_PEAK_INIT);
  EXPECT_EQ(FifoTerminateDoublePeak(), 1);
  ExpectNothingLeft();
}

TEST_F(DoublePeakTest, AProgramKilledFromOutsideLeavesNothingBehind) {
  StartWith(nullptr);
  // The program is killed without any clean-up of its own, and the count request must notice this
  // quickly instead of waiting out the step. Ending the bridge still removes every object.
  const pid_t pid = Library().DoublePeak.ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int32_t count = 0;
  const auto start = Clock::now();
  EXPECT_EQ(FifoGetDoublePeakMeasurementsNum(&count), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_DOUBLE_PEAK_TIMEOUT);
  EXPECT_LT(MsSince(start), kRecordsAvailableStepMs / 2);
  EXPECT_EQ(FifoTerminateDoublePeak(), 1);
  ExpectNothingLeft();
  // A new set-up starts a new program.
  StartWith(nullptr);
  EXPECT_NE(Library().DoublePeak.ProgramPid(), pid);
  EXPECT_EQ(FifoGetDoublePeakMeasurementsNum(&count), 1) << FifoGetErrorString();
}

TEST_F(DoublePeakTest, ARunningProgramIsFoundGreetedAndEndedWithTheBridge) {
  std::string sim = LYRANT_SIM_PATH;
  std::string log = "--log=" + logPath_;
  std::string faults = "--fault=stale:1";
  // The program is started by hand, with its log and a stale fault on request 1. The loop polls
  // for its presence file every 5 ms for up to 5 s.
  char* arguments[] = {sim.data(), log.data(), faults.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, sim.c_str(), nullptr, nullptr, arguments, environ), 0);
  const auto start = Clock::now();
  while (!Exists(DoublePeakPresencePath()) && MsSince(start) < 5000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(Exists(DoublePeakPresencePath()));

  // Set-up finds the running program by its presence file and greets it instead of starting
  // another, so the pid is the one spawned here.
  ASSERT_EQ(FifoInitDoublePeak(), 1) << FifoGetErrorString();
  EXPECT_EQ(Library().DoublePeak.ProgramPid(), pid) << "found, not started";
  EXPECT_TRUE(Logged("request 1 sequence")) << "greeted";
  int32_t count = 0;
  EXPECT_EQ(FifoGetDoublePeakMeasurementsNum(&count), 1) << FifoGetErrorString();
  EXPECT_EQ(count, 64);

  EXPECT_EQ(FifoTerminateDoublePeak(), 1);
  int status = 0;
  // This process is the program's parent, so waitpid can reap it. Ending the bridge may either
  // kill it or let it exit with status 0.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
  ExpectNothingLeft();
}

TEST_F(DoublePeakTest, AProgramThatCannotBeStartedIsASetUpError) {
  // A program that cannot be started fails the set-up and leaves neither objects nor a presence
  // file.
  setenv(kProgramVariable, "/nonexistent/lyrant-sim", 1);
  EXPECT_EQ(FifoInitDoublePeak(), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_DOUBLE_PEAK_INIT);
  EXPECT_STREQ(FifoGetErrorString(), "Double Peak Init Error");
  EXPECT_FALSE(Library().DoublePeak.IsInitialised());
  ExpectNothingLeft();
}

// Where a name is taken by something that is no shared object, the
// system refuses to open or remove it.
class NameTakenByFolder {
 public:
  // mkdir fails if the name already exists, and Made() then reports false. rmdir in the destructor
  // removes the folder only while it is empty.
  explicit NameTakenByFolder(std::string path) : path_(std::move(path)) { made_ = mkdir(path_.c_str(), 0700) == 0; }
  NameTakenByFolder(const NameTakenByFolder&) = delete;
  NameTakenByFolder& operator=(const NameTakenByFolder&) = delete;
  ~NameTakenByFolder() { rmdir(path_.c_str()); }
  bool Made() const { return made_; }

 private:
  std::string path_;
  bool made_ = false;
};

TEST_F(DoublePeakTest, ASharedObjectThatCannotBeMadeUndoesTheRest) {
  // Object names begin with "/", so appending one to "/dev/shm" gives its path. A folder there
  // blocks the data channel from being made.
  const NameTakenByFolder taken("/dev/shm" + DoublePeakObjectName(kDataChannelName));
  ASSERT_TRUE(taken.Made());
  EXPECT_EQ(FifoInitDoublePeak(), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_DOUBLE_PEAK_INIT);
  // The two semaphores made before the block are gone again, and no
  // program was started.
  const std::vector<std::string> left = SharedObjectsOf(session_);
  // The only name left is the blocking folder itself, which matches the session filter. The
  // semaphores made earlier are removed, and the program never started, so no log exists.
  EXPECT_EQ(left, std::vector<std::string>{"_FIFO_DOUBLE_PEAK_ANALYIS_DATACHANNEL." + session_});
  EXPECT_EQ(Library().DoublePeak.ProgramPid(), 0);
  EXPECT_FALSE(Exists(logPath_)) << "the program never ran";
}

TEST_F(DoublePeakTest, AnObjectThatCannotBeRemovedIsACleanUpError) {
  StartWith(nullptr);
  // Named semaphores appear in /dev/shm as "sem." followed by the name without its leading "/".
  // Replacing that "/" with "." and prefixing "sem" gives that path. The semaphore is unlinked and
  // a folder takes its place, so its removal fails.
  const std::string semaphore = "/dev/shm/sem" + DoublePeakObjectName(kReturnEventName).replace(0, 1, ".");
  ASSERT_EQ(unlink(semaphore.c_str()), 0) << semaphore;
  {
    const NameTakenByFolder taken(semaphore);
    ASSERT_TRUE(taken.Made());
    EXPECT_EQ(FifoTerminateDoublePeak(), 0);
    // Clean-up fails with the uninitialised code, yet the bridge is marked down and the program is
    // ended all the same.
    EXPECT_EQ(FifoGetError(), FIFO_ERROR_DOUBLE_PEAK_UNINITIALISED);
    EXPECT_FALSE(Library().DoublePeak.IsInitialised());
    EXPECT_EQ(Library().DoublePeak.ProgramPid(), 0) << "the program is ended all the same";
  }
  // Only the folder was left, and it is gone once taken leaves scope.
  ExpectNothingLeft();
}

TEST(DoublePeakNames, TheSessionKeepsToOneNameComponent) {
  struct Case {
    const char* session;
    const char* name;
  };
  // Without a session, or with an empty one, the bare name is used. Otherwise the session follows
  // a "." with "/" and spaces turned into "_", so it stays one path component.
  const Case cases[] = {{nullptr, "/_FIFO_DOUBLE_PEAK_ANALYIS_DATACHANNEL"},
                        {"", "/_FIFO_DOUBLE_PEAK_ANALYIS_DATACHANNEL"},
                        {"bench-2", "/_FIFO_DOUBLE_PEAK_ANALYIS_DATACHANNEL.bench-2"},
                        {"a/b c", "/_FIFO_DOUBLE_PEAK_ANALYIS_DATACHANNEL.a_b_c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.session ? c.session : "(unset)");
    if (c.session != nullptr) {
      setenv(kSessionVariable, c.session, 1);
    } else {
      unsetenv(kSessionVariable);
    }
    EXPECT_EQ(DoublePeakObjectName(kDataChannelName), c.name);
  }
  // This test has no fixture, so it unsets the variable itself.
  unsetenv(kSessionVariable);
}

}  // namespace
}  // namespace fifo
