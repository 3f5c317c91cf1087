/*
 * Brings up one virtual scanner rig per process and answers tests' questions about its jobs. The
 * rig writes a station and scanner configuration into a scratch folder, binds the station, then
 * brings the factory's probe, table, video and lenses into service. Made holds the single static
 * instance, so the first call's table decides the configuration; a later call naming another table
 * marks the rig not ready with a reason. Once ready, DefineJob writes a time-mode job into the
 * factory, while NoiseOf and GeometryOf derive what the truth expects from a job and the table's
 * motor directions.
 */
#include "virtual_scanner.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>

#include "scanner/motion/scan_table.h"
#include "scanner/serial_port_settings.h"
#include "station/demo_part.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The stage's acceleration (the station's axis default) and what a move
// command may take to cross the serial line and start the drive, in
// station time: the motor's 50 ms command delay and up to 10 ms of the
// host's scheduling, times the clock's speed.
constexpr double kAxisAccelerationMmPerS2 = 500.0;
// With kClockSpeed at 10 this is 0.05 + 0.1 = 0.15 s of station time; only the host's share is
// scaled, since it passes in real time.
constexpr double kMoveLatencyS = 0.05 + 0.010 * kClockSpeed;

// Binary mode keeps the CR LF endings of the scanner settings as written; the temporary stream
// flushes and closes at the end of the statement, and a failed open goes unreported.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

std::string StationConfigText(std::string_view extraSections) {
  char hole[96];
  // %g drops trailing zeros, so the hole reads "29,4,33,8".
  std::snprintf(hole, sizeof hole, "%g,%g,%g,%g", kHole.minXMm, kHole.minYMm, kHole.maxXMm, kHole.maxYMm);
  return "[Station]\nClock=Real\nClockSpeed=" + std::to_string(static_cast<int>(kClockSpeed)) +
         "\nStateFile=none\n[Part]\nHole=" + hole + "\n[Stage]\nPulsesPerMm=" +
         std::to_string(static_cast<int>(kEncoderPulsesPerMm)) +
         "\n[Motion]\nController=AcsSb\nUnitsPerMm=-2000\nComPort=1\n" + std::string(extraSections);
}

std::string ScannerSettingsText(const fs::path& workingDir) {
  return "[OperatorSettings]\r\nProbePort=1\r\nType=3\r\nKind=0\r\nPort=1\r\nSwapAxis=0\r\nWorkingDir=" +
         workingDir.string() + "/\r\n";
}

ScratchFolder::ScratchFolder(std::string_view name)
    : path_(fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()))) {
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(path_, ignored);
}

VirtualScanner& VirtualScanner::Instance() { return Made(nullptr); }

VirtualScanner& VirtualScanner::Instance(const RigTable& table) { return Made(&table); }

VirtualScanner& VirtualScanner::Made(const RigTable* table) {
  // Constructed on the first call only; the table passed to any later call is just compared by
  // name.
  static VirtualScanner rig(table);
  const std::string asked = table != nullptr ? table->name : RigTable{}.name;
  // A rig already not ready keeps its first error.
  if (rig.ready_ && asked != rig.tableName_) {
    rig.ready_ = false;
    rig.error_ = "this process's station is the " + rig.tableName_ + ", not the " + asked;
  }
  return rig;
}

VirtualScanner::VirtualScanner(const RigTable* table) {
  workingDir_ = folder_.Path() / "work";
  fs::create_directories(workingDir_ / "Export");
  const fs::path config = folder_.Path() / "station.ini";
  tableName_ = table != nullptr ? table->name : RigTable{}.name;
  if (table != nullptr) {
    WriteText(config, "[Station]\nClock=Real\nClockSpeed=" + std::to_string(static_cast<int>(kClockSpeed)) +
                          "\nStateFile=none\n" + table->stationSections);
    WriteText(folder_.Path() / "scanner.ini", "[OperatorSettings]\r\nProbePort=1\r\n" + table->scannerSettings +
                                                  "WorkingDir=" + workingDir_.string() + "/\r\n");
    encoderPulsesPerMm_ = table->encoderPulsesPerMm;
  } else {
    WriteText(config, StationConfigText());
    WriteText(folder_.Path() / "scanner.ini", ScannerSettingsText(workingDir_));
  }
  // The station's libraries are found beside the probe library, as the
  // program finds them.
  binding_ = scanner::BindStation(scanner::StationChoice{true, config}, scanner::SerialPortMap{}, error_);
  // On a failed binding, BindStation's reason stays in error_, and factory_ and part_ stay empty.
  if (!binding_) return;
  part_ = table != nullptr ? table->part
                           : std::make_shared<station::HoledPart>(std::make_shared<station::DemoPart>(), kHole);
  factory_.emplace(folder_.Path(), operator_, binding_->Tables());
  scanner::TScannerFactory& factory = *factory_;
  const bool loaded = factory.LoadSettings();
  // The scan table is created even when the settings failed to load.
  factory.CreateScanTable();
  // The && chain stops at the first step that fails, so later devices are not started.
  ready_ = loaded && factory.InitProbe() && factory.InitTable() && factory.InitVideo() && factory.LoadLenses();
  if (!ready_) {
    error_ = "the virtual scanner did not come into service:";
    // Every status row goes into the reason, not only the failing one.
    for (const scanner::StatusRow& row : factory.StatusList.Rows()) {
      error_ += " [" + row.task + " | " + row.information + " | " + row.status + "]";
    }
    return;
  }
  factory.SetJobAvailable(true);
}

NoiseModel VirtualScanner::NoiseOf(const jobfile::TJob& job) const {
  // FinePower counts 64ths of a power step: Power 3 with FinePower 32 gives 3.5.
  return NoiseModel{static_cast<double>(job.DistanceMax - job.DistanceMin), job.Power + job.FinePower / 64.0};
}

ScanGeometry VirtualScanner::GeometryOf(const jobfile::TJob& job) const {
  const scanner::TScanTable& table = *factory_->ScanTable;
  ScanGeometry g = GeometryOfJob(job, table.XMotor->Direction == scanner::TDirection::eNegative ? -1 : 1,
                                 table.YMotor->Direction == scanner::TDirection::eNegative ? -1 : 1);
  g.encoderPulsesPerMm = encoderPulsesPerMm_;
  g.yWindowMm = PulseWindowMm(0.0, encoderPulsesPerMm_);
  // For example, LengthX 10 over PointsX 100 gives a 0.1 mm step.
  const double stepMm = static_cast<double>(job.LengthX) / job.PointsX;
  if (g.pointByPoint) {
    // A waited move ends within a step of its target.
    g.pulseWindowMm = PulseWindowMm(0.0, encoderPulsesPerMm_);
  } else if (job.ScanMode == jobfile::kScanModePulse) {
    g.pulseWindowMm = PulseWindowMm(stepMm * job.Frequency, encoderPulsesPerMm_);
    g.pulsesPerPoint =
        static_cast<std::int32_t>(std::ceil(stepMm * static_cast<double>(table.XMotor->PulsesPerMM) - 0.5));
  } else {
    // The line speed is the step times the points per second.
    const TimeWindow window = TimeWindowOf(stepMm * job.Frequency, kAxisAccelerationMmPerS2, kMoveLatencyS, stepMm);
    g.timeBehindMm = window.behindMm;
    g.timeAheadMm = window.aheadMm;
  }
  return g;
}

void VirtualScanner::DefineJob(double lowXMm, double lengthXMm, double lowYMm, double widthYMm,
                               std::int32_t pointsX, std::int32_t pointsY, double velocityMmPerS) {
  scanner::TJob& job = factory_->Job;
  const scanner::TScanTable& table = *factory_->ScanTable;
  // The previous job is closed before a new one is opened in its place.
  job.Close();
  job.NewJob(std::chrono::system_clock::now());
  const bool xNegative = table.XMotor->Direction == scanner::TDirection::eNegative;
  const bool yNegative = table.YMotor->Direction == scanner::TDirection::eNegative;
  // A motor running the negative way starts from the high end: lowX 20 with length 10 gives StartX
  // 30.
  job.StartX = static_cast<float>(xNegative ? lowXMm + lengthXMm : lowXMm);
  job.LengthX = static_cast<float>(lengthXMm);
  job.StartY = static_cast<float>(yNegative ? lowYMm + widthYMm : lowYMm);
  job.WidthY = static_cast<float>(widthYMm);
  job.SetPointsX(pointsX);
  job.SetPointsY(pointsY);
  // Frequency is points per second, truncated: 5 mm/s with 100 points over 10 mm gives 50.
  job.Frequency = static_cast<std::int32_t>(velocityMmPerS * pointsX / lengthXMm);
  job.ScanMode = jobfile::kScanModeTime;
  job.NScans = 1;
  factory_->SetJobAvailable(true);
}

}  // namespace e2e
