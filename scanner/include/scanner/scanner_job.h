// The job the scanner is defining or measuring: the job record of the job
// file (read and written only through jobfile/) plus what the scanner adds,
// and the operations the main window's commands call.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <utility>
#include <vector>

#include "jobfile/job.h"
#include "scanner/operator_messages.h"
#include "scanner/point_store.h"
#include "scanner/scan_losses.h"
#include "scanner/scan_plan.h"
#include "scanner/scan_merge.h"
#include "scanner/status_list.h"

namespace scanner {

class ScanEngine;
class ScanStation;

// The lens the probe is using now, as a new job takes it over.
struct ActiveLensFacts {
  std::string name;
  std::int32_t defaultPower = 0;
  std::int32_t defaultFinePower = 0;
  float distanceMin = 0;  // mm
  float distanceMax = 0;  // mm
};

// What a job needs to know about the station it is made on; the scanner
// factory answers, tests answer with fixed values.
class JobStation {
 public:
  virtual ~JobStation() = default;
  // The type the scan table runs as; a job of any other type is refused.
  virtual std::uint8_t ScanTableType() const = 0;
  virtual std::int32_t HeadSN() const = 0;
  virtual ActiveLensFacts ActiveLens() const = 0;
  virtual std::int32_t ProbeFrequency() const = 0;  // Hz, the probe settings' frequency
  virtual float RadiusFactor() const = 0;           // the station's calibration
  virtual float ZFactor() const = 0;
  virtual std::int32_t Units() const = 0;  // the preferences' display units
  // Whether a job exists for the main window's job commands.
  virtual void SetJobAvailable(bool available) = 0;
  // What a run needs besides (table, status list, probe options, settings);
  // none on a station that only makes and keeps jobs, where a run refuses.
  virtual ScanStation* Scanning() { return nullptr; }
};

// RunState values.
inline constexpr std::uint8_t kRunIdle = 0;
inline constexpr std::uint8_t kRunRunning = 1;
inline constexpr std::uint8_t kRunStopRequested = 3;

// How a step of a run that asks "continue?" after a failure ended.
enum class StepOutcome {
  Done,        // every call succeeded
  FailedGoOn,  // a call failed and the operator chose to go on
  Declined,    // a call failed and the operator chose not to go on
};

// Scan-table types whose new jobs differ.
inline constexpr std::uint8_t kTableTimeSeries = 1;
inline constexpr std::uint8_t kTableMicroscope = 4;

class TJob : public jobfile::TJob {
 public:
  TJob(JobStation& station, OperatorMessages& messages);

  // Weights file of the "File" merge of several scans; not kept in job files.
  std::string MeasurementFile;
  // Progress of the run that fills the job: kRun*; Stop sets
  // kRunStopRequested, which the run sees at its next check.
  std::uint8_t RunState = kRunIdle;
  // How the last Run ended: Completed (every scan measured the whole grid),
  // Stopped (the operator stopped it; the job holds no data) or Failed (a
  // declined question, a move the table did not complete, or a refused
  // start; the arrays hold what was measured, unmeasured points bad).
  // Executing before the first run.
  TaskStatus RunOutcome = TaskStatus::Executing;
  // What the scans of the last Run lost between the probe and the job,
  // all scans together; nothing lost when every point is the probe's own
  // verdict. A run that completed with losses did not measure the whole
  // grid.
  ScanLosses RunLosses;
  // Set when the velocity check refused the last Run: the figures behind
  // the refusal's message, for whoever shows it to say how far off the job
  // is. Empty otherwise.
  std::optional<VelocityExcess> VelocityRefusal;
  // Extra travel before and after a line, mm (see LineRunInOut).
  float RunIn = 0;
  float RunOut = 0;
  // Encoder wrap counting and the latched origins of X and Y values.
  EncoderTrack Encoders;
  // The single scans of a run of several, until they are merged.
  std::vector<ScanCopy> ScanCopies;

  // Every field back to its initial value, no arrays.
  void Reset();
  // The values of a new job made at `now` on this station; the job was
  // closed before.
  void NewJob(std::chrono::system_clock::time_point now);
  // Frees the arrays, resets and tells the station no job exists.
  void Close();
  // Reads a job file. On failure the operator has seen why (an error box)
  // and the job is as it was.
  bool LoadFromFile(const std::filesystem::path& path);
  // Writes the job as the current version, replacing `path` only once the
  // new file is complete. On failure the operator has seen why and the file
  // on disk is as it was. (The main window ignores the result; a batch run
  // does not.)
  bool SaveToFile(const std::filesystem::path& path);
  // Writes the point-cloud program's height file; problems end it with an
  // error box, or silently when writing fails half-way.
  void ExportPointCloud(const std::filesystem::path& path);

  // The whole run on the station (scan_engine.h). False only when the run
  // was refused before anything happened (velocity too high for the X
  // motor, a grid or period that cannot be measured, no station to run
  // on); the operator was told why. True otherwise: RunOutcome says how it
  // ended.
  bool Run();
  // The steps of a run, also called on their own by the main window.
  StepOutcome ApplyPower();
  StepOutcome ApplyFrequency();
  bool MoveToTarget();
  // One scan of the grid: Completed, Stopped or Failed.
  TaskStatus Scan();
  // Merges ScanCopies into the job's arrays; false (nothing changed) when
  // the weights file of the "File" merge cannot be read.
  bool ChooseBest();
  bool Preprocess();
  // The Stop command: stops the axes and the probe's acquisition and asks
  // the run to end.
  void Stop();
  // The Time-mode lag calibration over the job's first line (see
  // ScanEngine::CalibrateLag); a lag found is stored in the settings of
  // the table in service. The seconds found, or nothing.
  std::optional<double> CalibrateLag(double maxLagS);

 private:
  // Runs step on an engine for this job, or shows why there is none and
  // gives refused.
  template <class Step>
  auto WithEngine(Step step, decltype(step(std::declval<ScanEngine&>())) refused);

  JobStation& station_;
  OperatorMessages& messages_;
};

}  // namespace scanner
