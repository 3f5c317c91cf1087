// Runs of the scan engine on the virtual station in this process: a 3000
// THK table on the station's serial controller, the probe through the
// probe library, the demo part under it. The station is one per process,
// so every test shares one rig; each defines its own job.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "jobfile/job.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/scan_engine.h"
#include "scanner/scan_plan.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"
#include "scanner/serial_port_settings.h"
#include "scanner/station_binding.h"
#include "scanner/motion/scan_table.h"
#include "station/demo_part.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

// Fast enough for a few small grids, slow enough that the serial
// controller keeps pace with the probe.
constexpr const char* kStationConfig =
    "[Station]\nClock=Real\nClockSpeed=20\nStateFile=none\n"
    "[Stage]\nPulsesPerMm=2000\n"
    "[Motion]\nController=AcsSb\nUnitsPerMm=-2000\nComPort=1\n";

class Rig {
 public:
  static Rig& Instance() {
    static Rig rig;
    return rig;
  }
  bool Ready() const { return ready_; }
  const std::string& Error() const { return error_; }
  TScannerFactory& Factory() { return *factory_; }
  ScriptedOperator& Operator() { return operator_; }
  const fs::path& Folder() const { return folder_; }

  // A fresh job over X lowX..lowX+lengthX and Y lowY..lowY+widthY of the
  // part (world millimetres), one scan in "Time" mode at the line velocity
  // given; the status list, the operator's boxes and the probe options as
  // after start-up.
  TJob& DefineJob(float lowX, float lengthX, float lowY, float widthY, std::int32_t pointsX,
                  std::int32_t pointsY, float velocityMmPerS) {
    TScannerFactory& factory = *factory_;
    TJob& job = factory.Job;
    job.Close();
    job.NewJob(std::chrono::system_clock::now());
    const TScanTable& table = *factory.ScanTable;
    const bool xNegative = table.XMotor->Direction == TDirection::eNegative;
    const bool yNegative = table.YMotor->Direction == TDirection::eNegative;
    job.StartX = xNegative ? lowX + lengthX : lowX;
    job.LengthX = lengthX;
    job.StartY = yNegative ? lowY + widthY : lowY;
    job.WidthY = widthY;
    job.SetPointsX(pointsX);
    job.SetPointsY(pointsY);
    job.Frequency = static_cast<std::int32_t>(
        std::lround(static_cast<double>(velocityMmPerS) * pointsX / static_cast<double>(lengthX)));
    job.ScanMode = jobfile::kScanModeTime;
    factory.StatusList.Clear();
    factory.StatusList.ProcessMessages = nullptr;
    factory.Probe.XyValues = false;
    factory.Probe.DoublePeakAnalysis = false;
    factory.Preferences.AutoSaveTMeasurements = false;
    factory.Preprocessing.Enabled = false;
    operator_.ClearShown();
    return job;
  }

  // The stage's X (world mm) of column j of a "Time" scan, whichever way
  // its line ran: a line towards +X stores its first record in the last
  // column and one towards -X in the first, so the columns always run from
  // the high end of the region to the low end. The records are taken while
  // the stage runs over each point's step.
  static double ColumnX(const TJob& job, float lowX, std::int32_t column) {
    const double step = static_cast<double>(job.LengthX) / job.PointsX;
    return static_cast<double>(lowX + job.LengthX) - (column + 0.5) * step;
  }

 private:
  Rig() {
    folder_ = fs::temp_directory_path() / ("scan-engine-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data");
    // No run script of the developer's own may take part.
    ::setenv("SCANNER_DATA_DIR", (folder_ / "data").c_str(), 1);
    std::ofstream(folder_ / "station.ini") << kStationConfig;
    std::ofstream(folder_ / "scanner.ini")
        << "[OperatorSettings]\r\nProbePort=1\r\nType=3\r\nKind=0\r\nPort=1\r\nSwapAxis=0\r\n"
        << "WorkingDir=" << (folder_ / "work").string() << "/\r\n";
    binding_ = BindStation(StationChoice{true, folder_ / "station.ini"}, SerialPortMap{}, error_);
    if (!binding_) return;
    factory_.emplace(folder_, operator_, binding_->Tables());
    TScannerFactory& factory = *factory_;
    const bool loaded = factory.LoadSettings();
    factory.CreateScanTable();
    ready_ = loaded && factory.InitProbe() && factory.InitTable() && factory.LoadLenses();
    if (!ready_) {
      error_ = "the station did not come into service:";
      for (const StatusRow& row : factory.StatusList.Rows()) {
        error_ += " [" + row.task + " | " + row.information + " | " + row.status + "]";
      }
    }
  }
  ~Rig() {
    if (factory_) factory_->ShutdownTable();
    fifowrapper::FifoTerminate();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
  ScriptedOperator operator_;
  std::unique_ptr<StationBinding> binding_;
  std::optional<TScannerFactory> factory_;
  bool ready_ = false;
  std::string error_;
};

class ScanEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rig& rig = Rig::Instance();
    ASSERT_TRUE(rig.Ready()) << rig.Error();
  }
  TScannerFactory& Factory() { return Rig::Instance().Factory(); }
  ScriptedOperator& Operator() { return Rig::Instance().Operator(); }

  // "Task | Status" of every row.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const StatusRow& row : Factory().StatusList.Rows()) {
      const std::size_t open = row.task.find(" (");
      const bool timed = row.task.rfind("Starting job", 0) == 0 || row.task.rfind("Finishing job", 0) == 0;
      rows.push_back((timed ? row.task.substr(0, open) : row.task) + " | " + row.status);
    }
    return rows;
  }
  const StatusRow* RowOf(std::string_view taskStart) {
    for (const StatusRow& row : Factory().StatusList.Rows()) {
      if (row.task.rfind(taskStart, 0) == 0) return &row;
    }
    return nullptr;
  }
};

// How far a good height may lie from the part's height at the point's
// nominal place: the probe's noise is at most 3 sigma (well under a
// micrometre at the lens's default power), but where the stage ramps a
// record is taken a little off its nominal X, over a surface whose
// roughness reaches 3.5 micrometres either way. Far below the block's
// 0.2 mm step, which is what a point stored in the wrong place would show.
constexpr double kHeightToleranceMm = 0.01;

struct LineCase {
  const char* name;
  std::uint8_t delivery;
  std::uint8_t path;
};

class LineScanTest : public ScanEngineTest, public ::testing::WithParamInterface<LineCase> {};

// Across the raised block's right edge (X = 15) at Y 10..11: the block is
// 0.2 mm above the plate, so a column stored in the wrong order, or a line
// stored reversed, shows up as a step in the wrong place.
TEST_P(LineScanTest, ALineScanGivesThePartsHeightsInGridOrder) {
  const LineCase c = GetParam();
  constexpr float kLowX = 13.0F;
  constexpr float kLowY = 10.0F;
  TJob& job = Rig::Instance().DefineJob(kLowX, 4.0F, kLowY, 1.0F, 40, 3, 10.0F);
  // Triggered by the encoder, so that where a record is taken does not
  // depend on how quickly the serial line starts the move.
  job.ScanMode = jobfile::kScanModePulse;
  job.DeliveryMode = c.delivery;
  job.ScanPath = c.path;
  ASSERT_TRUE(job.Run());
  EXPECT_EQ(job.RunOutcome, TaskStatus::Completed);
  EXPECT_TRUE(Operator().Shown().empty()) << Operator().Shown().front().text;
  EXPECT_EQ(job.DataFlags, jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal);
  ASSERT_EQ(job.Z.size(), 120u);
  EXPECT_EQ(job.Lens, Factory().LensName(Factory().ActiveLens - 1));
  EXPECT_EQ(job.ProbeSN, Factory().HeadSN);
  EXPECT_FALSE(job.Saved);

  const station::DemoPart part;
  int compared = 0;
  for (std::int32_t line = 0; line < job.PointsY; ++line) {
    // Lines follow the Y axis's direction from StartY.
    const double y = static_cast<double>(job.StartY) +
                     (Factory().ScanTable->YMotor->Direction == TDirection::eNegative ? -0.5 : 0.5) * line;
    for (std::int32_t column = 0; column < job.PointsX; ++column) {
      const double x = Rig::ColumnX(job, kLowX, column);
      // The edge itself and the points whose records the stage's ramps
      // and the serial line's delay may have moved across it (the
      // station's clock is real time, sped up) are not compared.
      if (std::abs(x - station::DemoPart::kBlockMaxXMm) < 1.0) continue;
      const float z = job.Z[static_cast<std::size_t>(line * job.PointsX + column)];
      SCOPED_TRACE("line " + std::to_string(line) + " column " + std::to_string(column));
      ASSERT_FALSE(jobfile::IsBadZ(z));
      EXPECT_NEAR(static_cast<double>(z), *part.HeightAtMm(x, y), kHeightToleranceMm);
      ++compared;
    }
  }
  EXPECT_EQ(compared, 60);

  const StatusRow* scanning = RowOf("Scanning");
  ASSERT_NE(scanning, nullptr);
  const std::string mode = c.delivery == jobfile::kDeliveryStream ? "Stream" : "Buffer";
  const std::string path = c.path == jobfile::kScanPathSnake ? "Snake" : "Saw";
  EXPECT_EQ(scanning->task, "Scanning (40x3) [Pulse " + mode + " " + path + "]");
  EXPECT_EQ(scanning->information, "40 at line 3");
  EXPECT_EQ(scanning->timeLeft, "00:00:00");
  EXPECT_EQ(scanning->status, "Completed");
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Starting job | Completed", "Setting power | Completed",
                        "Setting frequency | Completed", "Moving to target | Completed",
                        scanning->task + " | Completed", "Preprocessing | Skipped",
                        "Moving to target | Completed", "Finishing job | Completed"}));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineScanTest,
    ::testing::Values(LineCase{"BufferSaw", jobfile::kDeliveryBuffer, jobfile::kScanPathSaw},
                      LineCase{"StreamSaw", jobfile::kDeliveryStream, jobfile::kScanPathSaw},
                      LineCase{"BufferSnake", jobfile::kDeliveryBuffer, jobfile::kScanPathSnake},
                      LineCase{"StreamSnake", jobfile::kDeliveryStream, jobfile::kScanPathSnake}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

TEST_F(ScanEngineTest, StopInTheMiddleEndsTheScanAndLeavesAJobWithoutData) {
  TJob& job = Rig::Instance().DefineJob(16.0F, 2.0F, 1.0F, 2.0F, 20, 5, 10.0F);
  bool stopped = false;
  Factory().StatusList.ProcessMessages = [&] {
    const StatusRow& last = Factory().StatusList.Rows().back();
    if (!stopped && last.task.rfind("Scanning", 0) == 0 && last.information == "20 at line 2") {
      stopped = true;
      job.Stop();
    }
  };
  ASSERT_TRUE(job.Run());
  ASSERT_TRUE(stopped);
  EXPECT_EQ(job.RunOutcome, TaskStatus::Stopped);
  EXPECT_EQ(job.RunState, kRunIdle);
  EXPECT_EQ(job.DataFlags, 0);
  EXPECT_TRUE(job.Z.empty());
  EXPECT_TRUE(job.Snr.empty());
  EXPECT_TRUE(job.Total.empty());
  const std::vector<std::string> rows = Rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[rows.size() - 3], "Scanning (20x5) [Time Buffer Saw] | Stopped");
  EXPECT_EQ(rows[rows.size() - 2], "Moving to target | Completed");
  EXPECT_EQ(rows[rows.size() - 1], "Finishing job | Completed");
  // What is left must still be a job the file format takes.
  EXPECT_TRUE(job.SaveToFile(Rig::Instance().Folder() / "stopped.job"));
}

TEST_F(ScanEngineTest, APowerTheProbeRefusesEndsTheRunAsTheOperatorChooses) {
  struct Case {
    const char* name;
    Answer answer;
    TaskStatus outcome;
    bool scanned;
  };
  for (const Case c : {Case{"declined", Answer::No, TaskStatus::Failed, false},
                       Case{"went on", Answer::Yes, TaskStatus::Completed, true}}) {
    SCOPED_TRACE(c.name);
    TJob& job = Rig::Instance().DefineJob(16.0F, 2.0F, 1.0F, 1.0F, 10, 2, 10.0F);
    job.Power = 64;  // above the probe's 63
    Operator().QueueAnswer(c.answer);
    ASSERT_TRUE(job.Run());
    EXPECT_EQ(job.RunOutcome, c.outcome);
    ASSERT_FALSE(Operator().Shown().empty());
    EXPECT_EQ(Operator().Shown().front().kind, BoxKind::Question);
    EXPECT_EQ(Operator().Shown().front().text,
              "SetPower failed, error: 2, Error message :Parameters\r\nDo you want to continue?");
    const StatusRow* power = RowOf("Setting power");
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->status, "Failed");
    EXPECT_EQ(power->information, "Power: 64, Fine: " + std::to_string(job.FinePower));
    EXPECT_EQ(RowOf("Scanning") != nullptr, c.scanned);
    EXPECT_NE(RowOf("Finishing job"), nullptr);
    EXPECT_TRUE(job.SaveToFile(Rig::Instance().Folder() / "power.job"));
  }
}

// A retry question answered Yes again and again (as a run without an
// operator does) must not keep the run going for ever.
TEST_F(ScanEngineTest, ARetryThatNeverSucceedsEndsAsDeclined) {
  TJob& job = Rig::Instance().DefineJob(16.0F, 2.0F, 1.0F, 1.0F, 10, 2, 10.0F);
  // No double-peak program answers in this process.
  Factory().Probe.DoublePeakAnalysis = true;
  ASSERT_TRUE(job.Run());
  EXPECT_EQ(job.RunOutcome, TaskStatus::Failed);
  const std::vector<ShownBox>& shown = Operator().Shown();
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(ScanEngine::kMaxRetriesInARow + 1));
  for (const ShownBox& box : shown) {
    EXPECT_EQ(box.kind, BoxKind::Question);
    EXPECT_EQ(box.text.rfind("Set DoublePeakAnalysisLens failed, error: ", 0), 0u) << box.text;
    EXPECT_NE(box.text.find("\r\nDo you want to retry?"), std::string::npos);
  }
  // Nothing was measured, and the job says so consistently.
  EXPECT_EQ(job.DataFlags & jobfile::kDataLine, jobfile::kDataLine);
  ASSERT_EQ(job.Z.size(), 20u);
  for (float z : job.Z) EXPECT_TRUE(jobfile::IsBadZ(z));
  EXPECT_TRUE(job.SaveToFile(Rig::Instance().Folder() / "failed.job"));
}

TEST_F(ScanEngineTest, TheVelocityCheckRefusesBeforeAnythingMoves) {
  TJob& job = Rig::Instance().DefineJob(16.0F, 2.0F, 1.0F, 1.0F, 10, 2, 10.0F);
  const double maxVelocity = static_cast<double>(Factory().ScanTable->XMotor->MaxVelocity);
  const std::int32_t allowedFrequency = job.Frequency;
  job.Frequency = static_cast<std::int32_t>(
      std::ceil((maxVelocity + 1) * job.PointsX / static_cast<double>(job.LengthX)));
  EXPECT_FALSE(job.Run());
  EXPECT_EQ(Operator().Shown(), (std::vector<ShownBox>{{BoxKind::Warning, kVelocityTooHighMessage}}));
  EXPECT_TRUE(Factory().StatusList.Rows().empty());
  EXPECT_EQ(job.DataFlags, 0);
  // The figures behind the message: what the line needs and what X allows.
  ASSERT_TRUE(job.VelocityRefusal.has_value());
  EXPECT_FLOAT_EQ(job.VelocityRefusal->neededMmPerS, job.LengthX / static_cast<float>(job.PointsX) *
                                                         static_cast<float>(job.Frequency));
  EXPECT_FLOAT_EQ(job.VelocityRefusal->limitMmPerS, static_cast<float>(maxVelocity));
  // A run the check lets through leaves no figures from the one before.
  job.Frequency = allowedFrequency;
  EXPECT_TRUE(job.Run());
  EXPECT_FALSE(job.VelocityRefusal.has_value());
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The measurement text file of a run holds every record of every line, and
// its distances are the heights the job stored (in the job's X order).
TEST_F(ScanEngineTest, TheMeasurementFileHoldsTheRecordsTheJobWasMadeFrom) {
  TJob& job = Rig::Instance().DefineJob(16.0F, 2.0F, 1.0F, 1.0F, 10, 2, 10.0F);
  Factory().Preferences.AutoSaveTMeasurements = true;
  Factory().Preferences.TMeasurementsFile = "records.txt";
  const fs::path exports = Factory().WorkingDir / "Export";
  fs::remove_all(exports);  // a missing export folder is made
  ASSERT_TRUE(job.Run());
  ASSERT_EQ(job.RunOutcome, TaskStatus::Completed);
  const std::string text = Slurp(exports / "records.txt");
  std::istringstream lines(text);
  std::string row;
  std::int32_t line = -1;
  int rowsSeen = 0;
  while (std::getline(lines, row)) {
    ASSERT_FALSE(row.empty());
    ASSERT_EQ(row.back(), '\r');
    row.pop_back();
    if (row.empty() || row[0] == '#') continue;
    if (row.rfind("X Scan number: ", 0) == 0) {
      ++line;
      EXPECT_EQ(row, "X Scan number: " + std::to_string(line) + ", Number of points 10, Power " +
                         std::to_string(job.Power));
      continue;
    }
    std::istringstream fields(row);
    int j = 0;
    double leading = 0;
    unsigned pulseX = 0;
    unsigned pulseY = 0;
    double distance = 0;
    fields >> j >> leading >> pulseX >> pulseY >> distance;
    ASSERT_TRUE(fields) << row;
    // The file's rows come in the grid's column order.
    const float z = job.Z[static_cast<std::size_t>(line * job.PointsX + j)];
    EXPECT_NEAR(static_cast<double>(z), static_cast<double>(job.DistanceMax) - distance, 1e-5) << row;
    ++rowsSeen;
  }
  EXPECT_EQ(line, 1);
  EXPECT_EQ(rowsSeen, 20);
}

TEST_F(ScanEngineTest, RisingPowerScansAreMergedAndThePowerRestored) {
  TJob& job = Rig::Instance().DefineJob(16.0F, 2.0F, 1.0F, 1.0F, 10, 2, 10.0F);
  job.Power = 40;
  job.NScans = 3;
  job.ChangePower = 1;
  job.PowerGradient = 2;
  job.BestMeasurement = jobfile::kBestAverage;
  ASSERT_TRUE(job.Run());
  EXPECT_EQ(job.RunOutcome, TaskStatus::Completed);
  std::vector<std::string> powers;
  for (const StatusRow& row : Factory().StatusList.Rows()) {
    if (row.task == "Setting power") powers.push_back(row.information);
  }
  const std::string fine = ", Fine: " + std::to_string(job.FinePower);
  EXPECT_EQ(powers, (std::vector<std::string>{"Power: 40" + fine, "Power: 42" + fine,
                                              "Power: 44" + fine, "Power: 40" + fine}));
  EXPECT_EQ(job.Power, 40);
  EXPECT_TRUE(job.ScanCopies.empty());
  const station::DemoPart part;
  for (std::size_t p = 0; p < job.Z.size(); ++p) {
    SCOPED_TRACE("point " + std::to_string(p));
    ASSERT_FALSE(jobfile::IsBadZ(job.Z[p]));
    EXPECT_NEAR(static_cast<double>(job.Z[p]), station::DemoPart::kBaseMm, kHeightToleranceMm);
  }
}

// A run script repeats the job, saving it and handing it to the viewer
// each time, and changes power and frequency between repetitions; the
// job's own settings come back afterwards.
TEST_F(ScanEngineTest, ARunScriptRepeatsTheJobAndRestoresItsSettings) {
  TJob& job = Rig::Instance().DefineJob(16.0F, 2.0F, 1.0F, 1.0F, 10, 2, 10.0F);
  job.Power = 40;
  job.FinePower = 3;
  const std::int32_t frequency = job.Frequency;
  job.FileName = (Rig::Instance().Folder() / "scripted.job").string();
  const fs::path script = Rig::Instance().Folder() / "data" / "JobRunScript.ini";
  std::ofstream(script) << "[Script]\r\nTimes=2\r\nMacroFileName=/macros/m.mac\r\n"
                           "CPowerStep=2\r\nFPowerStep=1\r\nFrequencyStep=10\r\nSleepStep=0\r\n";
  std::vector<std::vector<std::string>> viewers;
  Factory().StartViewer = [&](const std::vector<std::string>& arguments) {
    viewers.push_back(arguments);
    return true;
  };
  const bool ran = job.Run();
  Factory().StartViewer = nullptr;
  fs::remove(script);
  ASSERT_TRUE(ran);
  EXPECT_EQ(job.RunOutcome, TaskStatus::Completed);
  EXPECT_EQ(viewers, (std::vector<std::vector<std::string>>{{job.FileName, "/macros/m.mac"},
                                                            {job.FileName, "/macros/m.mac"}}));
  std::vector<std::string> informations;
  for (const StatusRow& row : Factory().StatusList.Rows()) {
    if (row.task == "Setting power" || row.task == "Setting frequency") {
      informations.push_back(row.information);
    }
  }
  EXPECT_EQ(informations,
            (std::vector<std::string>{"Power: 40, Fine: 3", std::to_string(frequency) + " Hz",
                                      "Power: 42, Fine: 4", std::to_string(frequency + 10) + " Hz"}));
  int saved = 0;
  for (const std::string& row : Rows()) {
    if (row == "Saving | Completed") ++saved;
  }
  EXPECT_EQ(saved, 2);
  EXPECT_EQ(Rows().back(), "Sleeping | Completed");
  EXPECT_TRUE(fs::exists(job.FileName));
  EXPECT_EQ(job.Power, 40);
  EXPECT_EQ(job.FinePower, 3);
  EXPECT_EQ(job.Frequency, frequency);
}

// A job with double-peak analysis on, against the stand-in analysis
// program. The probe library offers no controller that runs the analysis,
// so every line's run is refused and the operator's answer ends the scan;
// what comes before it (the mode, the lens, the frequency) is the engine's.
class DoublePeakRunTest : public ScanEngineTest {
 protected:
  void SetUp() override {
    ScanEngineTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string session = "scan-engine-dp-" + std::to_string(::getpid());
    log_ = Rig::Instance().Folder() / "lyrant-sim.log";
    fs::remove(log_);
    ::setenv("FIFO_DOUBLE_PEAK_SESSION", session.c_str(), 1);
    ::setenv("FIFO_DOUBLE_PEAK_PROGRAM", LYRANT_SIM_PATH, 1);
    ::setenv("LYRANT_SIM_LOG", log_.c_str(), 1);
    // What the probe options dialog does when the option is ticked.
    ASSERT_EQ(fifowrapper::FifoInitDoublePeak(), 1) << fifowrapper::FifoGetErrorString();
  }
  void TearDown() override {
    EXPECT_EQ(fifowrapper::FifoTerminateDoublePeak(), 1);
    for (const char* variable :
         {"FIFO_DOUBLE_PEAK_SESSION", "FIFO_DOUBLE_PEAK_PROGRAM", "LYRANT_SIM_LOG"}) {
      ::unsetenv(variable);
    }
  }
  // The requests the stand-in took in, one line each.
  std::vector<std::string> Requests() const {
    std::ifstream file(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

 private:
  fs::path log_;
};

TEST_F(DoublePeakRunTest, TheScanRunsInTimeModeAtTheAnalysisRateUntilTheRunIsRefused) {
  const std::string refused =
      "BeginReadDoublePeakMeasurements failed, error: 4, Error message :Old MCU version\r\n"
      "Do you want to retry?";
  struct Case {
    const char* name;
    std::uint8_t mode;
    float lengthXMm;
    std::int32_t pointsX;
    std::vector<ShownBox> before;  // what the operator sees before the refusal
    std::int32_t frequencyAfter;   // 0: the job's own
  };
  const Case cases[] = {
      {"pulse",
       jobfile::kScanModePulse,
       2.0F,
       10,
       {{BoxKind::Warning,
         "Only time mode is supported for Double Peak Analysis.\r\nSwitching to Time mode."}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJob& job = Rig::Instance().DefineJob(16.0F, c.lengthXMm, 1.0F, 1.0F, c.pointsX, 2, 10.0F);
    Factory().Probe.DoublePeakAnalysis = true;
    job.ScanMode = c.mode;
    const std::int32_t frequency = job.Frequency;
    Operator().QueueAnswer(Answer::No);
    ASSERT_TRUE(job.Run());
    EXPECT_EQ(job.RunOutcome, TaskStatus::Failed);
    std::vector<ShownBox> expected = c.before;
    expected.push_back({BoxKind::Question, refused});
    EXPECT_EQ(Operator().Shown(), expected);
    EXPECT_EQ(job.ScanMode, jobfile::kScanModeTime);
    EXPECT_EQ(job.Frequency, c.frequencyAfter != 0 ? c.frequencyAfter : frequency);

    const std::string task = "Scanning (" + std::to_string(c.pointsX) + "x2) [Time Buffer Saw]";
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "Starting job | Completed", "Setting power | Completed",
                          "Setting frequency | Completed", "Moving to target | Completed",
                          task + " | Failed", "Moving to target | Completed",
                          "Finishing job | Completed"}));

    // The analysis got the lens and was asked for its rate; no line ran.
    const std::vector<std::string> requests = Requests();
    const auto sent = [&](const std::string& start, const std::string& detail) {
      return std::any_of(requests.begin(), requests.end(), [&](const std::string& line) {
        return line.rfind(start, 0) == 0 && line.find(detail) != std::string::npos;
      });
    };
    EXPECT_TRUE(sent("request 2 ", " range ")) << "the lens";
    EXPECT_TRUE(sent("request 3 ", " argument 10")) << "the rate";
    EXPECT_FALSE(sent("request 4 ", "")) << "a run";

    // A failed scan keeps what it set up: the line block, one empty entry
    // per line, every height bad, and a job the file format takes.
    EXPECT_EQ(job.DataFlags, jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal |
                                 jobfile::kDataLine);
    EXPECT_EQ(job.LineData, std::vector<jobfile::LineResult>(2));
    ASSERT_EQ(job.Z.size(), static_cast<std::size_t>(2 * c.pointsX));
    for (float z : job.Z) EXPECT_TRUE(jobfile::IsBadZ(z));
    EXPECT_TRUE(job.SaveToFile(Rig::Instance().Folder() / "double-peak.job"));
  }
}

}  // namespace

// The line run takes periods of 1 ms and longer: a faster job is refused
// before the table moves, instead of lowering the frequency to a rate the
// analysis program offers but the line run would refuse.
TEST_F(DoublePeakRunTest, AJobFasterThanTheLineRunTakesIsRefusedBeforeAnythingMoves) {
  TJob& job = Rig::Instance().DefineJob(16.0F, 0.5F, 1.0F, 1.0F, 300, 2, 10.0F);
  Factory().Probe.DoublePeakAnalysis = true;
  job.ScanMode = jobfile::kScanModeTime;
  job.Frequency = 1200;
  EXPECT_FALSE(job.Run());
  EXPECT_EQ(job.RunOutcome, TaskStatus::Failed);
  ASSERT_EQ(Operator().Shown().size(), 1u);
  EXPECT_EQ(Operator().Shown()[0].kind, BoxKind::Error);
  EXPECT_EQ(Operator().Shown()[0].text.rfind("Double Peak Analysis measures at 10 to 1000 Hz; the job asks for 1200 Hz.", 0), 0u)
      << Operator().Shown()[0].text;
  for (const std::string& row : Rows()) EXPECT_EQ(row.find("Moving to target"), std::string::npos) << row;
}
}  // namespace scanner
