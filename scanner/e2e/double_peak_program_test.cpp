// A double-peak scan through the scanner program (scanner --batch
// --double-peak JOB -r) on a virtual station whose controller offers the
// analysis and whose part lies under a transparent layer: the lines come
// back from the analysis program with the part's true heights and the
// layer's thickness, nothing of the bridge is left behind, and what a
// double-peak line run can never take is refused before the stage moves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jobfile/job_io.h"
#include "scan_truth.h"
#include "station/demo_part.h"
#include "station/holed_part.h"
#include "virtual_scanner.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kTableDirection = -1;
constexpr double kAxisAccelerationMmPerS2 = 500.0;
constexpr double kLayerMm = 0.03;
constexpr const char* kDoublePeakStation = "[Probe]\nDoublePeak=1\nLayerMm=0.03\n";

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Said(const ProgramRun& run) {
  return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "stderr:\n" + run.err;
}

// The objects of the bridge's session in /dev/shm: the block and the two
// semaphores carry the session's name.
std::vector<std::string> SessionObjects(const std::string& session) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/dev/shm", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.find(session) != std::string::npos) found.push_back(name);
  }
  return found;
}

class DoublePeakProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.Path() / "settings");
    std::ofstream(folder_.Path() / "settings" / "scanner.ini", std::ios::binary)
        << ScannerSettingsText(folder_.Path() / "work");
  }

  fs::path WriteJob(const std::string& name, double lengthXMm, double widthYMm, std::int32_t pointsX,
                    std::int32_t pointsY, std::int32_t frequencyHz) {
    jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
    job.Name = name;
    job.ScanTableKind = jobfile::kKindTwoAxes;
    job.StartX = static_cast<float>(lengthXMm);
    job.LengthX = static_cast<float>(lengthXMm);
    job.StartY = static_cast<float>(widthYMm);
    job.WidthY = static_cast<float>(widthYMm);
    job.ScanMode = jobfile::kScanModeTime;
    job.DeliveryMode = jobfile::kDeliveryBuffer;
    job.ScanPath = jobfile::kScanPathSaw;
    job.SetPointsX(pointsX);
    job.SetPointsY(pointsY);
    job.UpdateStepX();
    job.UpdateStepY();
    job.Frequency = frequencyHz;
    job.Power = 40;
    job.FinePower = 20;
    const fs::path file = folder_.Path() / (name + ".job");
    EXPECT_TRUE(jobfile::SaveToFile(job, file));
    return file;
  }

  ProgramRun Run(const fs::path& job, const std::string& stationExtra) {
    const fs::path station = folder_.Path() / "station.ini";
    std::ofstream(station, std::ios::binary) << StationConfigText(stationExtra);
    const fs::path out = folder_.Path() / "out.txt";
    const fs::path err = folder_.Path() / "err.txt";
    const std::string command = "cd '" + folder_.Path().string() + "' && FIFO_DOUBLE_PEAK_SESSION=" + session_ +
                                " '" SCANNER_PROGRAM "' --batch --station=virtual:'" + station.string() +
                                "' --config-dir='" + (folder_.Path() / "settings").string() +
                                "' --double-peak '" + job.string() + "' -r >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }

  // A double-peak line is a time-mode line whose records count from the
  // instant the stage starts: they lag their places only while it gets
  // under way.
  static ScanGeometry Geometry(const jobfile::TJob& job) {
    ScanGeometry g = GeometryOfJob(job, kTableDirection, kTableDirection);
    g.encoderPulsesPerMm = kEncoderPulsesPerMm;
    g.yWindowMm = PulseWindowMm(0.0, kEncoderPulsesPerMm);
    const double stepMm = static_cast<double>(job.LengthX) / job.PointsX;
    const TimeWindow window = TimeWindowOf(stepMm * job.Frequency, kAxisAccelerationMmPerS2, 0.0, stepMm);
    g.timeBehindMm = window.behindMm;
    g.timeAheadMm = window.aheadMm;
    return g;
  }

  ScratchFolder folder_{"e2e-double-peak"};
  std::string session_ = "e2e-dp-" + std::to_string(::getpid());
};

TEST_F(DoublePeakProgram, ScansThePartsTrueHeightsAndTheLayerAndLeavesNothingBehind) {
  // 100 points over 40 mm at 50 Hz: 20 mm/s.
  const fs::path file = WriteJob("layered", 40.0, 30.0, 100, 6, 50);
  const ProgramRun run = Run(file, kDoublePeakStation);
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  // No question (a retry or a go-on after a failed call) and no warning
  // (a switched mode, a lowered frequency) on the way.
  EXPECT_EQ(run.err.find("question"), std::string::npos) << Said(run);
  EXPECT_EQ(run.err.find("warning"), std::string::npos) << Said(run);
  EXPECT_NE(run.out.find("MCU: 270"), std::string::npos) << Said(run);
  EXPECT_TRUE(SessionObjects(session_).empty()) << "left in /dev/shm: " << SessionObjects(session_).front();

  jobfile::TJob job;
  ASSERT_TRUE(jobfile::LoadFromFile(job, file, jobfile::ViewerLoadOptions()));
  ASSERT_EQ(job.DataFlags & jobfile::kDataLine, jobfile::kDataLine);
  ASSERT_EQ(job.LineData.size(), 6U);
  for (std::size_t line = 0; line < job.LineData.size(); ++line) {
    SCOPED_TRACE("line " + std::to_string(line));
    // The layer's thickness, from the two peaks of every point of the line,
    // and the mean distance of the part's surface within the lens's range.
    EXPECT_NEAR(job.LineData[line].Distance, kLayerMm, 0.001);
    EXPECT_GT(job.LineData[line].Tolerance, job.DistanceMin);
    EXPECT_LT(job.LineData[line].Tolerance, job.DistanceMax);
  }
  const station::HoledPart part(std::make_shared<station::DemoPart>(), kHole);
  const Comparison result = CompareWithTruth(
      job, Geometry(job), part,
      NoiseModel{static_cast<double>(job.DistanceMax - job.DistanceMin), job.Power + job.FinePower / 64.0});
  std::string faults;
  for (const std::string& fault : result.firstFaults) faults += "\n  " + fault;
  SCOPED_TRACE(std::to_string(result.goodPoints) + " good, " + std::to_string(result.goodWithin) + " within" +
               faults);
  EXPECT_GT(result.holePoints, 0);
  EXPECT_EQ(result.inventedPoints, 0);
  EXPECT_GE(result.GoodWithinFraction(), 0.999);
  EXPECT_EQ(result.measurableLost, 0);
}

// Refused before the run starts: no row of the run (the first move is
// "Moving to target") and the job's file as it was.
TEST_F(DoublePeakProgram, RefusesWhatADoublePeakLineCanNeverTakeBeforeTheStageMoves) {
  struct Case {
    const char* name;
    double lengthXMm;
    std::int32_t pointsX;
    std::int32_t frequencyHz;
    const char* station;
    std::string said;
  };
  const Case cases[] = {
      {"a frequency above the line run's", 40.0, 1000, 1200, kDoublePeakStation,
       "Double Peak Analysis measures at 10 to 1000 Hz; the job asks for 1200 Hz."},
      {"a frequency below it", 40.0, 100, 5, kDoublePeakStation,
       "Double Peak Analysis measures at 10 to 1000 Hz; the job asks for 5 Hz."},
      {"more points than one reply carries", 40.0, 4096, 500, kDoublePeakStation,
       "Double Peak Analysis takes at most 4095 points per line; the job has 4096."},
      {"a controller without the analysis", 40.0, 100, 50, "",
       "the probe does not offer double-peak analysis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = WriteJob("refused", c.lengthXMm, 2.0, c.pointsX, 2, c.frequencyHz);
    const std::string before = Slurp(file);
    const ProgramRun run = Run(file, c.station);
    EXPECT_EQ(run.exitCode, 1) << Said(run);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << Said(run);
    EXPECT_EQ(run.out.find("Moving to target"), std::string::npos) << Said(run);
    EXPECT_EQ(run.out.find("Starting job"), std::string::npos) << Said(run);
    EXPECT_EQ(Slurp(file), before);
    EXPECT_TRUE(SessionObjects(session_).empty());
  }
}

}  // namespace
}  // namespace e2e
