// The scanner program's batch run (scanner --batch ... JOB -r) on the
// virtual station: a scan through the program compared with the world's
// truth, faults switched on at the station during the run, a save that
// cannot be written, and the program's refusals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <future>
#include <thread>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "jobfile/job_io.h"
#include "jobfile/job_lock.h"
#include "scan_truth.h"
#include "station/demo_part.h"
#include "virtual_scanner.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  // The status rows as "task | status".
  std::vector<std::string> rows;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The 3000 THK table's motors both run towards their low ends; its
// encoders count 2000 pulses per mm.
constexpr int kTableDirection = -1;
constexpr double kMotorPulsesPerMm = 2000.0;
constexpr std::int32_t kPointsYOfFaultJob = 8;

class ScannerProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.Path() / "settings");
    std::ofstream(folder_.Path() / "settings" / "scanner.ini", std::ios::binary)
        << ScannerSettingsText(folder_.Path() / "work");
  }

  // A scan job over the demo part, X lowX..lowX+lengthX and Y
  // lowY..lowY+widthY, at the given line velocity.
  fs::path WriteJob(const std::string& name, double lowXMm, double lengthXMm, double lowYMm, double widthYMm,
                    std::int32_t pointsX, std::int32_t pointsY, double velocityMmPerS, std::uint8_t mode,
                    std::uint8_t delivery, std::uint8_t path, std::uint8_t tableType = jobfile::kKindTwoAxes) {
    jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
    job.Name = name;
    job.ScanTableKind = tableType;
    job.StartX = static_cast<float>(lowXMm + lengthXMm);
    job.LengthX = static_cast<float>(lengthXMm);
    job.StartY = static_cast<float>(lowYMm + widthYMm);
    job.WidthY = static_cast<float>(widthYMm);
    job.ScanMode = mode;
    job.DeliveryMode = delivery;
    job.ScanPath = path;
    job.SetPointsX(pointsX);
    job.SetPointsY(pointsY);
    job.UpdateStepX();
    job.UpdateStepY();
    job.Frequency = static_cast<std::int32_t>(velocityMmPerS * pointsX / lengthXMm);
    job.Power = 40;
    job.FinePower = 20;
    job.DistanceMin = 2.0f;
    job.DistanceMax = 3.0f;
    const fs::path file = folder_.Path() / (name + ".job");
    EXPECT_TRUE(jobfile::SaveToFile(job, file));
    return file;
  }

  // Runs the program with the station's configuration and extra sections;
  // fileSizeBytes limits every file it writes.
  ProgramRun Run(const std::vector<std::string>& arguments, const std::string& stationExtra = {},
                 std::optional<rlim_t> fileSizeBytes = std::nullopt) {
    const fs::path station = folder_.Path() / "station.ini";
    std::ofstream(station, std::ios::binary) << StationConfigText(stationExtra);
    std::vector<std::string> all = {SCANNER_PROGRAM, "--batch", "--station=virtual:" + station.string(),
                                    "--config-dir=" + (folder_.Path() / "settings").string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const fs::path out = folder_.Path() / "out.txt";
    const fs::path err = folder_.Path() / "err.txt";
    ProgramRun run;
    const pid_t child = ::fork();
    if (child == 0) {
      const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(125);
      // Started from the scratch folder, as a user starts it beside the job.
      if (::chdir(folder_.Path().c_str()) != 0) ::_exit(125);
      if (fileSizeBytes) {
        const rlimit limit{*fileSizeBytes, *fileSizeBytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
      }
      std::vector<char*> argv;
      for (std::string& argument : all) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(126);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = Slurp(out);
    run.err = Slurp(err);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("  ") == std::string::npos) continue;
      const std::size_t lastGap = line.find_last_of(' ');
      run.rows.push_back(line.substr(0, line.find("  ")) + " | " + line.substr(lastGap + 1));
    }
    return run;
  }

  static std::string Said(const ProgramRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "stderr:\n" + run.err;
  }

  // The geometry of a job written by WriteJob, run in pulse mode.
  static ScanGeometry PulseGeometry(const jobfile::TJob& job) {
    ScanGeometry g = GeometryOfJob(job, kTableDirection, kTableDirection);
    g.encoderPulsesPerMm = kEncoderPulsesPerMm;
    g.yWindowMm = PulseWindowMm(0.0, kEncoderPulsesPerMm);
    const double stepMm = static_cast<double>(job.LengthX) / job.PointsX;
    g.pulsesPerPoint = static_cast<std::int32_t>(std::ceil(stepMm * kMotorPulsesPerMm - 0.5));
    g.pulseWindowMm = PulseWindowMm(stepMm * job.Frequency, kEncoderPulsesPerMm);
    return g;
  }

  static Comparison Compare(const jobfile::TJob& job) {
    const station::HoledPart part(std::make_shared<station::DemoPart>(), kHole);
    return CompareWithTruth(job, PulseGeometry(job), part,
                            NoiseModel{static_cast<double>(job.DistanceMax - job.DistanceMin),
                                       job.Power + job.FinePower / 64.0});
  }

  static std::string Faults(const Comparison& result) {
    std::string text;
    for (const std::string& fault : result.firstFaults) text += "\n  " + fault;
    return text;
  }

  ScratchFolder folder_{"e2e-program"};
};

TEST_F(ScannerProgram, ScansThePartAndSavesTheTrueSurface) {
  const fs::path file = WriteJob("snake", 0.0, 40.0, 0.0, 30.0, 64, 12, 20.0, jobfile::kScanModePulse,
                                 jobfile::kDeliveryStream, jobfile::kScanPathSnake);
  // Named relative to where the program starts: opening the job changes
  // the current folder, and the save must still reach the same file.
  const ProgramRun run = Run({file.filename().string(), "-r"});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(run.out.find("Job saved: " + file.string()), std::string::npos) << Said(run);
  for (const std::string& row : run.rows) {
    EXPECT_TRUE(row.ends_with(" | Completed") || row == "Preprocessing | Skipped") << row;
  }
  jobfile::TJob job;
  ASSERT_TRUE(jobfile::LoadFromFile(job, file, jobfile::ViewerLoadOptions()));
  EXPECT_EQ(job.DataFlags & jobfile::kDataZ, jobfile::kDataZ);
  const Comparison result = Compare(job);
  SCOPED_TRACE(std::to_string(result.goodPoints) + " good, " + std::to_string(result.goodWithin) + " within" +
               Faults(result));
  EXPECT_GT(result.holePoints, 0);
  EXPECT_EQ(result.inventedPoints, 0);
  EXPECT_GE(result.GoodWithinFraction(), 0.999);
  EXPECT_EQ(result.measurableLost, 0);
}

TEST_F(ScannerProgram, APulseStepOfPartPulsesIsRefusedBeforeAnythingMoves) {
  // 40 mm at 2000 pulses per mm over 60 points: 1333.3 pulses a point.
  const fs::path file = WriteJob("uneven", 0.0, 40.0, 0.0, 30.0, 60, 3, 20.0, jobfile::kScanModePulse,
                                 jobfile::kDeliveryBuffer, jobfile::kScanPathSaw);
  const std::string before = Slurp(file);
  const ProgramRun run = Run({file.string(), "-r"});
  EXPECT_EQ(run.exitCode, 1) << Said(run);
  EXPECT_NE(run.err.find("Length X of 40 mm is 80000 encoder pulses, which do not split into 60 points"),
            std::string::npos)
      << Said(run);
  for (const std::string& row : run.rows) {
    EXPECT_EQ(row.find("Moving to target"), std::string::npos) << "nothing moves: " << row;
  }
  EXPECT_EQ(Slurp(file), before) << "the job file stays as it was";
}

// What a run says it lost: the figures of its standard error's last
// message, "records lost: L (D dropped, T timed out), spoiled: S; P points".
struct SaidLosses {
  long long lost = -1;
  long long dropped = -1;
  long long timedOut = -1;
  long long spoiled = -1;
  long long badPoints = -1;
};

SaidLosses LossesSaid(const std::string& err) {
  SaidLosses said;
  const std::size_t at = err.find("did not measure the whole grid: records lost: ");
  if (at == std::string::npos) return said;
  std::sscanf(err.c_str() + at, "did not measure the whole grid: records lost: %lld (%lld dropped, %lld timed out), "
              "spoiled: %lld; %lld points", &said.lost, &said.dropped, &said.timedOut, &said.spoiled, &said.badPoints);
  return said;
}

// Faults the station injects while the program runs a job. Each ends as
// the run's rules say; what was measured before reaches the file, at its
// true place; nothing unmeasured carries a height. A run that lost
// records between the probe and the job is never reported as done: its
// scan row and standard error say how many and of which kind, and it
// exits 3; the part's hole (no surface, bad points too) is no loss.
TEST_F(ScannerProgram, FaultsDuringARunEndAsDescribedAndKeepWhatWasMeasured) {
  enum class Loss { None, Dropped, Spoiled };
  struct Case {
    const char* name;
    const char* station;
    std::uint8_t delivery;
    int exitCode;
    const char* scanStatus;
    const char* errorText;         // on standard error
    std::int32_t goodLinesAtLeast;  // whole lines measured before the fault
    Loss loss;
  };
  const Case cases[] = {
      // The drive takes the move to the region and three lines (X there
      // and back, Y), then stalls: the table's wait runs out.
      {"a stalled X drive", "StallAfterMoves=11\n", jobfile::kDeliveryBuffer, 1, "Failed",
       "error: axis X still moving after", 3, Loss::None},
      // The controller goes quiet after the start-up and a few lines: every
      // call times out, the retries run out, the scan fails.
      {"a probe that stops answering", "[Faults]\nMuteAfterCommands=30\n", jobfile::kDeliveryStream, 1, "Failed",
       "failed, error: 3, Error message :TimeOut", 1, Loss::None},
      // Lost records leave gaps: the records around them keep their places.
      {"a stream that loses every seventh record", "[Faults]\nDropRecordEvery=7\n", jobfile::kDeliveryStream, 3,
       "Completed", "warning: The scan lost records between the probe and the job (records lost: ", 0, Loss::Dropped},
      // A spoiled distance lies far outside the lens's range: a bad point,
      // never a height at the range's end.
      {"a stream that spoils every seventh record", "[Faults]\nCorruptRecordEvery=7\n", jobfile::kDeliveryStream, 3,
       "Completed", "points are bad because of it, not because of the part", 0, Loss::Spoiled},
      {"a stream without faults", "", jobfile::kDeliveryStream, 0, "Completed", "", 0, Loss::None},
  };
  constexpr std::int32_t kPointsX = 40;
  constexpr std::int32_t kPointsY = kPointsYOfFaultJob;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = WriteJob("fault", 0.0, 40.0, 0.0, 30.0, kPointsX, kPointsY, 20.0,
                                   jobfile::kScanModePulse, c.delivery, jobfile::kScanPathSaw);
    const ProgramRun run = Run({file.string(), "-r"}, c.station);
    EXPECT_EQ(run.exitCode, c.exitCode) << Said(run);
    std::string scanRow;
    for (const std::string& row : run.rows) {
      if (row.rfind("Scanning", 0) == 0) scanRow = row;
    }
    EXPECT_EQ(scanRow, "Scanning (40x8) [Pulse " + std::string(c.delivery == jobfile::kDeliveryStream ? "Stream" : "Buffer") +
                           " Saw] | " + c.scanStatus)
        << Said(run);
    EXPECT_NE(run.err.find(c.errorText), std::string::npos) << Said(run);
    if (c.exitCode == 1) {
      EXPECT_NE(run.err.find("the run did not complete (Failed); what it measured is saved in"), std::string::npos)
          << Said(run);
      EXPECT_EQ(run.out.find("Job saved:"), std::string::npos) << Said(run);
    } else {
      EXPECT_NE(run.out.find("Job saved: " + file.string()), std::string::npos) << Said(run);
    }

    jobfile::TJob job;
    ASSERT_TRUE(jobfile::LoadFromFile(job, file, jobfile::ViewerLoadOptions())) << Said(run);
    ASSERT_EQ(job.Z.size(), static_cast<std::size_t>(kPointsX * kPointsY)) << Said(run);
    const Comparison result = Compare(job);
    SCOPED_TRACE(std::to_string(result.goodPoints) + " good, " + std::to_string(result.goodWithin) + " within" +
                 Faults(result) + "\n" + Said(run));
    EXPECT_EQ(result.inventedPoints, 0);
    EXPECT_EQ(result.goodWithin, result.goodPoints) << "every height kept is where it was measured";
    EXPECT_GE(result.goodPoints, c.goodLinesAtLeast * (kPointsX - 2));
    EXPECT_LT(result.goodPoints, kPointsX * kPointsY) << "a fault costs points, and the hole has none";

    const SaidLosses said = LossesSaid(run.err);
    if (c.exitCode != 3) {
      EXPECT_EQ(run.err.find("records lost:"), std::string::npos) << Said(run);
      if (c.exitCode == 0) {
        EXPECT_EQ(result.measurableLost, 0) << "only the hole is bad";
      }
      continue;
    }
    // Every seventh record of some 8 x 40 (a stream measures a few past
    // each line's end, and the count runs on across lines). A line whose
    // last record was dropped ends by the stream's time-out: that one
    // counts as timed out.
    const long long ofItsKind = c.loss == Loss::Dropped ? said.lost : said.spoiled;
    const long long ofTheOther = c.loss == Loss::Dropped ? said.spoiled : said.lost;
    EXPECT_GE(ofItsKind, kPointsX * kPointsY / 7 - kPointsY) << Said(run);
    EXPECT_LE(ofItsKind, kPointsX * kPointsY / 7 + kPointsY) << Said(run);
    EXPECT_EQ(ofTheOther, 0) << Said(run);
    EXPECT_EQ(said.lost, said.dropped + said.timedOut);
    EXPECT_EQ(said.badPoints, said.lost + said.spoiled);
    if (c.loss == Loss::Dropped) {
      EXPECT_LE(said.timedOut, kPointsY) << "at most a line's last record each";
    }
    EXPECT_LE(result.measurableLost, said.badPoints) << "no point on the surface is bad without a loss said";
    // The scan's row shows them too.
    EXPECT_NE(run.out.find("; " + std::string("records lost: ") + std::to_string(said.lost)), std::string::npos)
        << Said(run);
  }
}

TEST_F(ScannerProgram, AStreamThatStallsLeavesTheRestOfEachLineBad) {
  const fs::path file = WriteJob("stall", 0.0, 40.0, 10.0, 10.0, 40, 3, 20.0, jobfile::kScanModePulse,
                                 jobfile::kDeliveryStream, jobfile::kScanPathSaw);
  const ProgramRun run = Run({file.string(), "-r"}, "[Faults]\nStallStreamAfter=25\n");
  ASSERT_EQ(run.exitCode, 3) << Said(run);
  // The information column shows how many records the last line got and
  // what the scan lost so far: 15 of each line's 40, at its end.
  EXPECT_NE(run.out.find("25 at line 3; records lost: 45 (0 dropped, 45 timed out), spoiled: 0"), std::string::npos)
      << Said(run);
  EXPECT_NE(run.err.find("scanner: the run completed but did not measure the whole grid: records lost: 45 (0 dropped, "
                         "45 timed out), spoiled: 0; 45 points are bad because of it; what it measured is saved in " +
                         file.string()),
            std::string::npos)
      << Said(run);
  jobfile::TJob job;
  ASSERT_TRUE(jobfile::LoadFromFile(job, file, jobfile::ViewerLoadOptions()));
  for (std::int32_t line = 0; line < 3; ++line) {
    for (std::int32_t column = 0; column < 40; ++column) {
      // Towards -X the first record lands in column 0.
      const bool delivered = column < 25;
      EXPECT_EQ(!jobfile::IsBadZ(job.Z[static_cast<std::size_t>(line * 40 + column)]), delivered)
          << "line " << line << " column " << column;
    }
  }
}

// Two writers of one job: whoever holds it first keeps it, the second is
// refused with the reason before it reads or starts anything, and the
// first one's work is what the file holds.
TEST_F(ScannerProgram, ARunIsRefusedWhileAnotherProgramHoldsTheJob) {
  const fs::path file = WriteJob("held", 0.0, 10.0, 0.0, 1.0, 10, 2, 20.0, jobfile::kScanModePulse,
                                 jobfile::kDeliveryBuffer, jobfile::kScanPathSaw);
  const std::string before = Slurp(file);
  const jobfile::Result<jobfile::JobLock> held = jobfile::JobLock::Take(file);
  ASSERT_TRUE(held.ok());
  const ProgramRun run = Run({file.string(), "-r"});
  EXPECT_EQ(run.exitCode, 1) << Said(run);
  EXPECT_NE(run.err.find("scanner: " + file.string() + " is in use by another program"), std::string::npos)
      << Said(run);
  EXPECT_NE(run.err.find("nothing was started; the job was not run"), std::string::npos) << Said(run);
  EXPECT_TRUE(run.rows.empty()) << "not even the probe was started\n" << Said(run);
  EXPECT_EQ(Slurp(file), before);
}

TEST_F(ScannerProgram, JobtoolCannotWriteAJobWhileItIsScanned) {
  const fs::path file = WriteJob("scanned", 0.0, 40.0, 0.0, 30.0, 40, 8, 20.0, jobfile::kScanModePulse,
                                 jobfile::kDeliveryBuffer, jobfile::kScanPathSaw);
  const fs::path other = WriteJob("other", 0.0, 10.0, 0.0, 1.0, 10, 2, 20.0, jobfile::kScanModePulse,
                                  jobfile::kDeliveryBuffer, jobfile::kScanPathSaw);
  std::future<ProgramRun> scan = std::async(std::launch::async, [&] { return Run({file.string(), "-r"}); });
  // The scanner holds the job from before it loads it to its save.
  const fs::path lockFile = fs::path(file.string() + ".lock");
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(lockFile) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(fs::exists(lockFile));
  const std::string command = std::string(JOBTOOL_PROGRAM) + " convert '" + other.string() + "' '" +
                              file.string() + "' 2>'" + (folder_.Path() / "jobtool.err").string() + "'";
  const int jobtool = std::system(command.c_str());
  const ProgramRun run = scan.get();
  EXPECT_TRUE(WIFEXITED(jobtool) && WEXITSTATUS(jobtool) == 1) << jobtool;
  EXPECT_NE(Slurp(folder_.Path() / "jobtool.err").find(file.string() + " is in use by another program"),
            std::string::npos)
      << Slurp(folder_.Path() / "jobtool.err");
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  jobfile::TJob job;
  ASSERT_TRUE(jobfile::LoadFromFile(job, file, jobfile::ViewerLoadOptions()));
  EXPECT_EQ(job.PointsX, 40) << "the scan's job, not the one jobtool tried to write";
  EXPECT_EQ(job.DataFlags & jobfile::kDataZ, jobfile::kDataZ);
  EXPECT_FALSE(fs::exists(lockFile)) << "the scanner let go of the job";
}

TEST_F(ScannerProgram, ASaveThatCannotBeWrittenLeavesTheOldFile) {
  // 100 x 10 points need 7632 bytes; the process may write files of at
  // most 4096: the write fails as on a full disk.
  const fs::path file = WriteJob("full", 0.0, 40.0, 0.0, 30.0, 100, 10, 20.0, jobfile::kScanModePulse,
                                 jobfile::kDeliveryBuffer, jobfile::kScanPathSaw);
  const std::string before = Slurp(file);
  const ProgramRun run = Run({file.string(), "-r"}, {}, 4096);
  EXPECT_EQ(run.exitCode, 1) << Said(run);
  EXPECT_NE(run.err.find("error: Could not write to " + file.string()), std::string::npos) << Said(run);
  EXPECT_NE(run.err.find("the job could not be saved to " + file.string() + "; the file there is as it was"),
            std::string::npos)
      << Said(run);
  EXPECT_EQ(run.out.find("Job saved:"), std::string::npos) << Said(run);
  EXPECT_EQ(Slurp(file), before) << "the old file must stay as it was";
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
        << "left behind: " << entry.path();
  }
}

TEST_F(ScannerProgram, RefusesWhatItCannotRunWithItsOwnMessage) {
  const fs::path good = WriteJob("good", 0.0, 10.0, 0.0, 1.0, 10, 2, 20.0, jobfile::kScanModePulse,
                                 jobfile::kDeliveryBuffer, jobfile::kScanPathSaw);
  // 10 mm over 10 points at 100 Hz: 100 mm/s, twice the X motor's limit.
  const fs::path fast = WriteJob("fast", 0.0, 10.0, 0.0, 1.0, 10, 2, 100.0, jobfile::kScanModePulse,
                                 jobfile::kDeliveryBuffer, jobfile::kScanPathSaw);
  const fs::path otherTable = WriteJob("other", 0.0, 10.0, 0.0, 1.0, 10, 2, 20.0, jobfile::kScanModePulse,
                                       jobfile::kDeliveryBuffer, jobfile::kScanPathSaw, jobfile::kKindOneAxis);
  const fs::path notAJob = folder_.Path() / "notes.job";
  std::ofstream(notAJob) << "not a job at all";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string errorText;
    fs::path untouched;  // a file the refusal must leave as it was
  };
  const Case cases[] = {
      {"-r before the job", {"-r", good.string()}, 2, "\"-r\" must follow the job file", good},
      {"not a .job name", {(folder_.Path() / "notes.txt").string(), "-r"}, 2, "not a job file", {}},
      {"two -r", {good.string(), "-r", "-r"}, 2, "a second \"-r\"", good},
      {"an unknown switch", {"--fast", good.string()}, 2, "unknown argument \"--fast\"", good},
      {"not a job file", {notAJob.string(), "-r"}, 1, "error: This is not a valid job file.", notAJob},
      {"a job of another table", {otherTable.string(), "-r"}, 1, "error: This job was done on different ScanTable.",
       otherTable},
      {"a line too fast for the X motor", {fast.string(), "-r"}, 1,
       "warning: Velocity of motor is too high. Please decrease Length X, Frequency or increase Points X.\n"
       "scanner: The job needs 100.0 mm/s; the table allows at most 50.0 mm/s.\n",
       fast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = c.untouched.empty() ? std::string() : Slurp(c.untouched);
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << Said(run);
    EXPECT_NE(run.err.find(c.errorText), std::string::npos) << Said(run);
    if (c.exitCode == 2) {
      EXPECT_NE(run.err.find("usage: scanner --batch"), std::string::npos) << Said(run);
    }
    if (!c.untouched.empty()) {
      EXPECT_EQ(Slurp(c.untouched), before);
    }
  }
}

}  // namespace
}  // namespace e2e
