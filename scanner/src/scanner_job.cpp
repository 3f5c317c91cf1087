/*
 * A scanner-side job that extends the job-file record with run state and ties it to the station it
 * runs on. New jobs take their defaults from the table type and the active lens. Loads and saves
 * go through the job-file library, and saves first stamp in station facts. Each run step builds a
 * ScanEngine for that single call through WithEngine. Failures are shown through OperatorMessages.
 */
#include "scanner/scanner_job.h"

#include <optional>
#include <system_error>
#include <vector>

#include "jobfile/job_io.h"
#include "jobfile/messages.h"
#include "jobfile/safe_write.h"
#include "scanner/point_cloud_file.h"
#include "scanner/scan_engine.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

// Files before this version store no macro file name, so opening them does
// not move the current folder.
constexpr std::int32_t kFirstVersionWithMacro = 98;

// A bare file name has no parent, so its folder is ".".
fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

}  // namespace

TJob::TJob(JobStation& station, OperatorMessages& messages)
    : station_(station), messages_(messages) {
  Reset();
}

// Assigning a default job-file record resets every stored field, and the scanner's own fields are
// then cleared one by one; an empty job counts as saved.
void TJob::Reset() {
  static_cast<jobfile::TJob&>(*this) = jobfile::TJob{};
  Name.clear();
  Frequency = 0;
  Saved = true;
  MeasurementFile.clear();
  RunState = kRunIdle;
  RunOutcome = TaskStatus::Executing;
  RunLosses = {};
  VelocityRefusal.reset();
  RunIn = 0;
  RunOut = 0;
  ScanCopies.clear();
}

// The defaults depend on the station: the microscope table gets a 0.5 mm line instead of 5 mm, and
// a time-series table scans in Time mode while every other table uses Pulse mode. The new job
// starts unsaved.
void TJob::NewJob(std::chrono::system_clock::time_point now) {
  const std::uint8_t table = station_.ScanTableType();
  const ActiveLensFacts lens = station_.ActiveLens();
  const jobfile::DateTimeParts created = jobfile::ToDateTime(now);
  Time = created.Time;
  Date = created.Date;
  CreatedBy.clear();
  LastModifiedBy.clear();
  StartX = 10;
  LengthX = table == kTableMicroscope ? 0.5F : 5.0F;
  StartY = 10;
  WidthY = 1;
  ScanMode = table == kTableTimeSeries ? jobfile::kScanModeTime : jobfile::kScanModePulse;
  SetPointsX(500);
  SetPointsY(1);
  Lens = lens.name;
  Power = lens.defaultPower;
  FinePower = lens.defaultFinePower;
  Frequency = station_.ProbeFrequency();
  NScans = 1;
  PowerGradient = 1;
  ChangePower = 0;
  BestMeasurement = jobfile::kBestSnr;
  MeasurementFile.clear();
  DistanceMax = lens.distanceMax;
  DistanceMin = lens.distanceMin;
  ProbeSN = station_.HeadSN();
  ScanPath = jobfile::kScanPathSaw;
  DeliveryMode = jobfile::kDeliveryBuffer;
  AutoPower = 0;
  Saved = false;
}

void TJob::Close() {
  Reset();
  station_.SetJobAvailable(false);
}

bool TJob::LoadFromFile(const fs::path& path) {
  jobfile::LoadOptions options = jobfile::ScannerLoadOptions(station_.ScanTableType());
  // A protected file asks the operator for its password through AskText.
  options.askPassword = [this] { return messages_.AskText("Job Protection", "Password:"); };
  const jobfile::Status loaded = jobfile::LoadFromFile(*this, path, options);
  if (!loaded) {
    messages_.ShowError(loaded.error().message);
    return false;
  }
  if (VersionIndex >= kFirstVersionWithMacro) {
    // Relative names the operator types later (macros, exports) start from
    // the job's folder, as they did when the job was made.
    std::error_code ignored;
    // A failure to change folder is ignored; the folder is taken from FileName as the load left
    // it.
    fs::current_path(FolderOf(FileName), ignored);
  }
  // What the scanner kept about the previous job's runs is not this job's.
  MeasurementFile.clear();
  RunState = kRunIdle;
  RunOutcome = TaskStatus::Executing;
  RunLosses = {};
  VelocityRefusal.reset();
  ScanCopies.clear();
  // Only a successful load makes the job available.
  station_.SetJobAvailable(true);
  return true;
}

// Table kind, units, probe serial and calibration factors are taken from the station at every
// save, overwriting what the job held.
bool TJob::SaveToFile(const fs::path& path) {
  ScanTableKind = station_.ScanTableType();
  Units = static_cast<std::uint8_t>(station_.Units());
  ProbeSN = station_.HeadSN();
  RadiusFactor = station_.RadiusFactor();
  ZFactor = station_.ZFactor();
  // A raw-signal box ticked before any run asks the next run to record the
  // signals; there are none to store yet, and the file keeps a raw block
  // only with its records. The open job keeps the tick for its run.
  const std::uint8_t rawFlags = RawFlags;
  if (RawA.empty()) RawFlags &= static_cast<std::uint8_t>(~jobfile::kRawA);
  if (RawB.empty()) RawFlags &= static_cast<std::uint8_t>(~jobfile::kRawB);
  const jobfile::Status saved = jobfile::SaveToFile(*this, path, jobfile::ScannerSaveOptions());
  // The tick is restored whether or not the save worked.
  RawFlags = rawFlags;
  if (!saved) {
    messages_.ShowError(saved.error().message);
    return false;
  }
  return true;
}

void TJob::ExportPointCloud(const fs::path& path) {
  const std::optional<PointCloudRange> range = PointCloudRangeOf(*this);
  if (!range) {
    messages_.ShowError(kPointCloudResolutionMessage);
    return;
  }
  const std::vector<std::byte> bytes = EncodePointCloud(*this, *range);
  // Free space is checked only when the job holds Z data. Unknown free space also refuses the
  // export, and the message then names the folder rather than a mount point.
  if ((DataFlags & jobfile::kDataZ) != 0) {
    const std::optional<jobfile::DiskSpace> space = jobfile::FreeDiskSpace(FolderOf(path));
    if (!space || space->availableBytes < bytes.size()) {
      const std::string drive = space ? space->mountPoint.string() : FolderOf(path).string();
      messages_.ShowError(jobfile::DiskSpaceMessage(drive));
      return;
    }
  }
  // A write failure is shown to the operator; nothing is returned to the caller.
  if (const jobfile::Status written = jobfile::WriteFileSafely(path, bytes); !written) {
    messages_.ShowError(written.error().message);
  }
}

// Runs one step on a ScanEngine built for this call over the job, the station and the scanning
// station, so no engine outlives the call. Without a scanning station, the operator is told and
// the given refused value is returned; it is typed like the step's result.
template <class Step>
auto TJob::WithEngine(Step step, decltype(step(std::declval<ScanEngine&>())) refused) {
  ScanStation* scanning = station_.Scanning();
  if (scanning == nullptr) {
    messages_.ShowError(kNoTableMessage);
    return refused;
  }
  ScanEngine engine(*this, station_, *scanning, messages_);
  return step(engine);
}

bool TJob::Run() {
  const bool ran = WithEngine([](ScanEngine& engine) { return engine.Run(); }, false);
  // Any failed run, including one with no scanning station, marks the outcome as Failed.
  if (!ran) RunOutcome = TaskStatus::Failed;
  return ran;
}

StepOutcome TJob::ApplyPower() {
  return WithEngine([](ScanEngine& engine) { return engine.ApplyPower(); }, StepOutcome::Declined);
}

StepOutcome TJob::ApplyFrequency() {
  return WithEngine([](ScanEngine& engine) { return engine.ApplyFrequency(); },
                    StepOutcome::Declined);
}

std::optional<double> TJob::CalibrateLag(double maxLagS) {
  return WithEngine([maxLagS](ScanEngine& engine) { return engine.CalibrateLag(maxLagS); },
                    std::optional<double>{});
}

bool TJob::MoveToTarget() {
  return WithEngine([](ScanEngine& engine) { return engine.MoveToTarget(); }, false);
}

TaskStatus TJob::Scan() {
  return WithEngine([](ScanEngine& engine) { return engine.Scan(); }, TaskStatus::Failed);
}

bool TJob::ChooseBest() {
  return WithEngine([](ScanEngine& engine) { return engine.ChooseBest(); }, false);
}

bool TJob::Preprocess() {
  return WithEngine([](ScanEngine& engine) { return engine.Preprocess(); }, false);
}

// The step returns true only to fit WithEngine's type; without a scanning station, Stop shows the
// no-table message.
void TJob::Stop() {
  WithEngine(
      [](ScanEngine& engine) {
        engine.Stop();
        return true;
      },
      false);
}

}  // namespace scanner
