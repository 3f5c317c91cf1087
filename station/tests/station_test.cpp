/*
 * Tests the Station and its clock. They cover routing port addresses to boards by base address,
 * reads of board-less and foreign addresses, and refusing overlapping bases. They also check the
 * world's part, taken from a job file or the demo part with the config's offsets, and SimClock in
 * stepped and real modes. Last come the C entry points, which work on the process-wide instance
 * built from the file that STATION_CONFIG names, with the clock-speed variable overriding only the
 * speed. The PortSpace fixture writes a temporary config, points the variable at it and discards
 * the instance, so that the next open builds a fresh station from that file.
 */
#include "station/station.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_side.h"
#include "jobfile/job.h"
#include "jobfile/job_io.h"
#include "station/demo_part.h"
#include "station/part_loader.h"
#include "station/port_space.h"

namespace station {
namespace {

// A stepped clock moves only with port accesses and explicit sleeps, which keeps the times these
// tests compare exact.
StationConfig TwoBoards() {
  StationConfig config;
  config.boardBases = {0x378, 0x278};
  config.clockMode = ClockMode::Stepped;
  return config;
}

TEST(Station, RoutesEachAddressToItsOwnBoard) {
  Station station(TwoBoards());
  struct Case {
    int32_t address;
    int32_t base;
    uint8_t written;
  };
  // Control values without strobe edges, so only the latches change.
  const Case cases[] = {{0x378, 0x378, 0x11}, {0x37A, 0x378, 0x20}, {0x278, 0x278, 0x22}, {0x27A, 0x278, 0x40}};
  // All writes come before any read, so a write that leaked into another board's latch would show
  // up.
  for (const Case& c : cases) station.Out(c.address, c.written);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(station.In(c.address), c.written);
    // The board sees the offset from its base, for example 0x37A - 0x378 = 2.
    EXPECT_EQ(station.BoardAt(c.base)->In(c.address - c.base), c.written);
  }
  EXPECT_EQ(station.BoardAt(0x3BC), nullptr);
  // 0x379 lies inside the board at 0x378, yet BoardAt finds a board only by its exact base.
  EXPECT_EQ(station.BoardAt(0x379), nullptr) << "only bases name boards";
}

TEST(Station, AnEmptyPortNeverBecomesReady) {
  Station station(TwoBoards());
  // 0x3BC has no board in this config.
  hostside::HostPort host(station, 0x3BC);
  station.Out(0x3BC, 0x5A);
  // A board-less address keeps nothing written to it and reads 0x00.
  EXPECT_EQ(station.In(0x3BC), 0x00);
  EXPECT_EQ(station.In(0x3BC + 1), 0x00);
  const int64_t beforeUs = station.Clock().NowUs();
  // The expected result, 2, is what Init returns against a port that never becomes ready.
  EXPECT_EQ(host.Init(), 2);
  // The host's polling is charged to simulated time, at least 1024 µs here.
  EXPECT_GE(station.Clock().NowUs() - beforeUs, 1024) << "the host's wait costs station time";
}

TEST(Station, RejectsOverlappingBoards) {
  StationConfig config;
  // 0x37A falls within the addresses of the board at 0x378, so the two ranges overlap.
  config.boardBases = {0x378, 0x37A};
  // The braces make Station{config} an expression; with parentheses the statement would declare a
  // variable named config.
  EXPECT_THROW(Station{config}, std::invalid_argument);
}

// A job file of the user's becomes the part: its grid at the job's start,
// or where the config places it; a file that is no job stops the station.
TEST(StationWorld, TakesItsPartFromAJobFile) {
  char folderTemplate[] = "/tmp/station-part-XXXXXX";
  // mkdtemp creates the folder and rewrites the template to its name.
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  const std::string folder = folderTemplate;
  const std::string jobPath = folder + "/part.job";
  const std::string notAJob = folder + "/notes.job";

  // The job is a 3 × 3 grid starting at (5, 7); lengths of 2 mm over 3 points give 1 mm steps once
  // UpdateStepX/Y have run.
  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.SetPointsX(3);
  job.SetPointsY(3);
  job.StartX = 5.0F;
  job.StartY = 7.0F;
  job.ScanMode = jobfile::kScanModeTime;
  job.LengthX = 2.0F;  // the steps follow from the lengths
  job.WidthY = 2.0F;
  job.UpdateStepX();
  job.UpdateStepY();
  job.DataFlags = jobfile::kDataZ;
  // The last value is the corner at (7, 9) with the job's placement, so the cell it bounds has a
  // bad corner.
  job.Z = {0.25F, 0.5F, 0.5F, 0.25F, 0.5F, 0.5F, 0.25F, 0.5F, jobfile::kBadZ};
  ASSERT_TRUE(jobfile::SaveToFile(job, jobPath).ok());
  std::ofstream(notAJob) << "not a job file";

  struct Case {
    const char* name;
    std::string file;
    std::optional<double> xMm;
    const char* error;        // of the station, when it cannot be made
    double firstPointXMm;     // where the grid's first point lands
  };
  const Case cases[] = {
      {"a file that is no job", notAJob, std::nullopt, "notes.job cannot serve as a part", 0},
      {"a missing file", folder + "/missing.job", std::nullopt, "missing.job cannot serve as a part", 0},
      {"placed where the job says", jobPath, std::nullopt, nullptr, 5.0},
      {"placed where the config says", jobPath, -3.0, nullptr, -3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StationConfig config;
    config.clockMode = ClockMode::Stepped;
    config.partFile = c.file;
    config.partXMm = c.xMm;
    // Error cases expect the constructor to throw StationError whose message contains the file's
    // base name.
    if (c.error != nullptr) {
      try {
        Station station(config);
        ADD_FAILURE() << "the station was made";
      } catch (const StationError& error) {
        EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
      }
    } else {
      Station station(config);
      // At y = 7, the first row, the first point holds 0.25 and the point one step further along X
      // holds 0.5.
      EXPECT_EQ(station.World().TrueHeightAt(c.firstPointXMm, 7.0), 0.25);
      EXPECT_EQ(station.World().TrueHeightAt(c.firstPointXMm + 1.0, 7.0), 0.5);
      // Half a millimetre before the grid's first point lies off the part, so there is no height.
      EXPECT_FALSE(station.World().TrueHeightAt(c.firstPointXMm - 0.5, 7.0).has_value());
      // A cell with a bad corner is a hole the probe sees as out of range.
      EXPECT_FALSE(station.World().TrueHeightAt(c.firstPointXMm + 1.5, 8.5).has_value());
    }
  }
  // Cleanup runs only if no ASSERT has returned early.
  std::remove(jobPath.c_str());
  std::remove(notAJob.c_str());
  rmdir(folder.c_str());
}

TEST(StationWorld, StartsWithTheDemoPartAndTheConfiguredEncoders) {
  StationConfig config;
  config.clockMode = ClockMode::Stepped;
  config.pulsesPerMm = 2500.0;
  Station station(config);
  // At (-1, -1) the world reads the demo part's base height.
  EXPECT_EQ(station.World().TrueHeightAt(-1.0, -1.0), DemoPart::kBaseMm);
  station.World().Y().PlaceAtMm(1.5);
  // 1.5 mm at 2500 pulses per mm gives 3750 encoder counts.
  EXPECT_EQ(station.World().Y().EncoderCounts(), 3750);
  EXPECT_TRUE(station.World().StateFile().empty()) << "a config made in code keeps the state in memory";
}

TEST(StationWorld, PlacesTheDemoPartWhereTheConfigSays) {
  StationConfig config;
  config.clockMode = ClockMode::Stepped;
  // Shifting the part by -10 mm in Y should bring the part's cap centre to world Y 0, which is
  // what the comparison below expects.
  config.partYMm = -10.0;
  Station station(config);
  const DemoPart demo;
  EXPECT_EQ(station.World().TrueHeightAt(DemoPart::kCapCentreXMm, 0.0),
            demo.HeightAtMm(DemoPart::kCapCentreXMm, DemoPart::kCapCentreYMm));
}

TEST(SimClock, SteppedTimeMovesOnlyWhenTold) {
  SimClock clock(ClockMode::Stepped);
  EXPECT_EQ(clock.NowUs(), 0);
  clock.OnPortAccess();
  clock.SleepUs(500);
  clock.AdvanceUs(20);
  clock.SleepUs(-5);
  // The negative sleep adds nothing: the access costs kPortAccessUs, and 500 + 20 µs come from the
  // sleep and the advance.
  EXPECT_EQ(clock.NowUs(), kPortAccessUs + 520);
}

TEST(SimClock, RealTimeRunsAtTheGivenSpeed) {
  // At speed 1000, station time runs a thousand times faster than real time.
  SimClock clock(ClockMode::Real, 1000.0);
  const int64_t beforeUs = clock.NowUs();
  clock.SleepUs(200000);  // 200 ms of station time, 0.2 ms of real time
  // GE rather than EQ, because real time keeps running between the calls.
  EXPECT_GE(clock.NowUs() - beforeUs, 200000);
  EXPECT_THROW(SimClock(ClockMode::Real, 0.0), std::invalid_argument);
}

// The C entry points on the process-wide station, made from STATION_CONFIG.
class PortSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file is kept, and only its contents are replaced by UseConfig.
    const int fd = mkstemp(path_);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  void TearDown() override {
    // Both variables and the instance are cleared, so the next test does not inherit this test's
    // station.
    unsetenv("STATION_CONFIG");
    unsetenv(kClockSpeedVariable);
    Station::DiscardInstance();
    std::remove(path_);
  }
  void UseConfig(const std::string& text) {
    std::ofstream(path_) << text;
    setenv("STATION_CONFIG", path_, 1);
    // Discarding the instance makes the next StationPortOpen read the file just written.
    Station::DiscardInstance();
  }

  // The array must stay writable for mkstemp; 40 bytes hold the 34-character template and its
  // terminator.
  char path_[40] = "/tmp/station_port_space_testXXXXXX";
};

TEST_F(PortSpace, ABadConfigMakesOpenFailWithAReason) {
  UseConfig("[Station]\nStateFile=none\n[Faults]\nReplyDelayMs=soon\n");
  // The open fails with nullptr, and StationLastError keeps the reason, naming both the path and
  // the bad key.
  EXPECT_EQ(StationPortOpen(0x378), nullptr);
  const std::string error = StationLastError();
  EXPECT_NE(error.find(path_), std::string::npos) << error;
  EXPECT_NE(error.find("[Faults] ReplyDelayMs=soon"), std::string::npos) << error;
}

// The clock-speed variable speeds up any table's shipped station without
// an edited copy of its file, and only the clock's speed.
TEST_F(PortSpace, TheClockSpeedVariableOverridesTheFile) {
  struct Case {
    const char* file;
    const char* variable;  // nullptr: not set
    double speed;          // 0: the port does not open
    const char* error;
  };
  // An empty variable counts as unset and keeps the file's 4, and the variable also sets the speed
  // for a stepped clock.
  const Case cases[] = {
      {"[Station]\nClockSpeed=1\n", "10", 10.0, ""},
      {"[Station]\nClockSpeed=4\n", "2.5", 2.5, ""},
      {"[Station]\nClockSpeed=4\n", "", 4.0, ""},
      {"[Station]\nClockSpeed=4\n", nullptr, 4.0, ""},
      {"[Station]\nClock=Stepped\n", "10", 10.0, ""},
      {"[Station]\nClockSpeed=4\n", "fast", 0.0, "STATION_CLOCK_SPEED=fast: expected a number above 0"},
      {"[Station]\nClockSpeed=4\n", "0", 0.0, "STATION_CLOCK_SPEED=0: expected a number above 0"},
      {"[Station]\nClockSpeed=4\n", "-10", 0.0, "STATION_CLOCK_SPEED=-10: expected a number above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " with " + (c.variable ? c.variable : "no variable"));
    // Each file text ends inside [Station], so the appended keys land there; Boards=0x278 is
    // checked below to show that the rest of the file survives the override.
    UseConfig(std::string(c.file) + "StateFile=none\nBoards=0x278\n");
    if (c.variable != nullptr) {
      setenv(kClockSpeedVariable, c.variable, 1);
    } else {
      unsetenv(kClockSpeedVariable);
    }
    StationPort* port = StationPortOpen(0x278);
    if (c.speed == 0.0) {
      EXPECT_EQ(port, nullptr);
      EXPECT_EQ(std::string(StationLastError()).rfind(c.error, 0), 0U) << StationLastError();
      // No port was opened, so there is nothing to close.
      continue;
    }
    ASSERT_NE(port, nullptr) << StationLastError();
    EXPECT_EQ(Station::Instance().Config().clockSpeed, c.speed);
    EXPECT_EQ(Station::Instance().Config().boardBases, std::vector<int32_t>{0x278}) << "the rest of the file stays";
    // The port is closed before the next UseConfig discards the instance.
    StationPortClose(port);
  }
}

TEST_F(PortSpace, PortsReachTheirBoardAndTheStationClock) {
  UseConfig("[Station]\nBoards=0x278\nClock=Stepped\nStateFile=none\n");
  StationPort* port = StationPortOpen(0x278);
  ASSERT_NE(port, nullptr);
  StationPort* empty = StationPortOpen(0x378);
  ASSERT_NE(empty, nullptr) << "a port without a board opens too";

  const int64_t startUs = StationClockNowUs();
  StationPortOut(port, 0x278, 0xA7);
  EXPECT_EQ(StationPortIn(port, 0x278), 0xA7);
  // An address outside the opened port reads 0xFF, while a board-less port's own address reads
  // 0x00.
  EXPECT_EQ(StationPortIn(port, 0x378), 0xFF) << "addresses of another port float";
  EXPECT_EQ(StationPortIn(empty, 0x378 + 1), 0x00);
  StationClockSleepUs(1000);
  // Stepped time moves only with charged port accesses and the sleep; between the two readings the
  // test counts three accesses plus the 1000 µs.
  EXPECT_EQ(StationClockNowUs() - startUs, 3 * kPortAccessUs + 1000);
  // The C API and the Station object share the same board state.
  EXPECT_EQ(Station::Instance().BoardAt(0x278)->In(0), 0xA7);

  StationPortClose(port);
  StationPortClose(empty);
}

}  // namespace
}  // namespace station
