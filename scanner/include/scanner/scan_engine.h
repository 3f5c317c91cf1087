// The run of a job: power and frequency, the moves to the region, the scan
// of the grid line by line or point by point, repeated scans and their
// merge, the cleaning, the status rows and the measurement text file.
//
// An engine lives for one operation of the job (a whole Run, or one step
// the main window calls on its own); what must outlast it is kept in the
// job's run fields. Main thread only. The status list lets the window's
// messages in at every update, so Stop runs nested inside a run; it only
// asks the run to end, which the run does at its next check.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fifo/fifo.h"
#include "safeio/file_replacement.h"
#include "scanner/fifo_failure.h"
#include "scanner/operator_messages.h"
#include "scanner/point_store.h"
#include "scanner/scan_losses.h"
#include "scanner/scan_plan.h"
#include "scanner/scan_station.h"
#include "scanner/scanner_job.h"
#include "scanner/time_placement.h"

namespace scanner {

class TMotor;

inline constexpr const char* kNoTableMessage =
    "The scan table is not in service: the job cannot run.";

class ScanEngine {
 public:
  ScanEngine(TJob& job, JobStation& jobStation, ScanStation& station, OperatorMessages& messages);
  ~ScanEngine();
  ScanEngine(const ScanEngine&) = delete;
  ScanEngine& operator=(const ScanEngine&) = delete;

  bool Run();
  StepOutcome ApplyPower();
  StepOutcome ApplyFrequency();
  bool MoveToTarget();
  TaskStatus Scan();
  bool ChooseBest();
  bool Preprocess();
  void Stop();

  // Scans the job's first line forwards and back in Time mode and finds
  // the lag (0 .. maxLagS) after the probe's start at which the stage
  // starts, from where the two runs agree; the job holds no data
  // afterwards. Nothing (the operator told why) when the scan failed or
  // the line shows nothing to match.
  std::optional<double> CalibrateLag(double maxLagS);

  // The stream's handlers, reached through the library's plain function
  // pointers while this engine runs a stream.
  void OnStreamStart();
  bool OnStreamRecord(std::int32_t index, const FifoMeasurement& record);
  void OnStreamEnd(std::int32_t count);

  // How many times in a row a failing call is retried on "Yes" before the
  // answer counts as "No": a run without an operator answers every
  // question with Yes, and a fault that never clears must still end.
  static constexpr int kMaxRetriesInARow = 5;

 private:
  // Runs call until it succeeds, asking the retry question for operation
  // after each failure; resetFirst: the probe's FIFO and DSPs are reset
  // before each new try. False when the operator declined (or the retries
  // ran out).
  bool Retry(std::string_view operation, bool resetFirst, const std::function<bool()>& call);
  // Asks whether to go on after a failed call; true on Yes.
  bool GoOn(std::string_view operation);
  void ResetProbe();

  // The inputs of the measurement period in scanMode, from the job and
  // the X motor.
  PeriodInputs PeriodInputsFor(std::uint8_t scanMode);
  // Why the job's scan cannot run, before anything moves. doublePeak: the
  // lines are double-peak runs, which like the point method have limits
  // of their own; only buffered lines are held to the buffer's.
  std::optional<std::string> RefusalOfScan(bool doublePeak);
  // One repetition of the run; false when the repetitions end.
  bool RunOnce(bool scripted);
  // The measurement file is written as the lines come and takes its name
  // only when the run ends, so a run cut short never leaves half of one
  // over the last complete file.
  void OpenMeasurementsFile();
  void WriteMeasurementLine(std::string_view text);
  void CloseMeasurementsFile();
  void AllocatePoints();
  void FreePoints();
  bool LineMethod(std::int32_t periodUs);
  bool PointMethod();
  bool AcquireLine(std::int32_t periodUs);
  bool AcquireDoublePeak(std::int32_t& periodUs);
  bool AcquireStream(std::int32_t periodUs);
  bool AcquireBuffered(std::int32_t periodUs);
  bool FetchLine();
  // Time and Time-Trigger modes on a table whose lag is known (or while
  // it is calibrated): the stage's motion along a line; nothing otherwise.
  std::optional<LineMotion> TimeLineMotion(std::int32_t periodUs);
  // The records a line collects: PointsX, or with a known motion enough
  // to follow the stage to the line's end (within a buffered run's limit).
  void SizeLine();
  // After a line's records are in: the record whose place is nearest each
  // column's, in the order the line runs (what StoreLine takes).
  void PlaceLine(const LineMotion& motion);
  // Before a line (or a new try of it): every record undelivered.
  void ClearLine();
  void ShowProgress(std::int32_t linesDone);
  bool MoveY(float stepMm);
  // Ends the scan in progress as failed: sets the status, gives false.
  bool Failed();
  // A check point of the scan: false (status Stopped) when a stop was asked.
  bool GoesOn();
  // False (status Failed, the operator told) when the table reports a
  // failed move since the last check.
  bool TableStillOk();
  PointContext PointContextNow();
  float LineTravel() const;
  TMotor& X();
  TMotor& Y();
  int TableType() const;
  int TableKind();

  TJob& job_;
  JobStation& jobStation_;
  ScanStation& station_;
  OperatorMessages& messages_;
  TaskStatus status_ = TaskStatus::Completed;
  std::uint8_t flagsBeforeRun_ = 0;

  // The state of the scan in progress.
  int xDirection_ = 1;
  int yDirection_ = 1;
  float lineVelocity_ = 0;
  std::vector<FifoMeasurement> lineBuffer_;
  std::vector<std::uint8_t> delivered_;  // per slot of lineBuffer_: a record reached it
  std::optional<LineMotion> lineMotion_;
  // Time mode with a known motion: the records placed on the columns.
  std::vector<FifoMeasurement> placed_;
  std::vector<std::uint8_t> placedDelivered_;
  // While the lag is calibrated: the lag the lines are sized for, and
  // every line's records as they came.
  std::optional<double> calibrationLagS_;
  std::vector<std::vector<FifoMeasurement>> calibrationLines_;
  bool beyondLine_ = false;               // a streamed record came after the line's last slot
  ScanLosses scanLosses_;
  std::int32_t measurementCount_ = 0;
  std::int32_t doublePeakFirst_ = 0;
  std::int32_t doublePeakSecond_ = 0;
  std::chrono::steady_clock::time_point scanStart_;
  safeio::FileReplacement measurements_;
  std::filesystem::path measurementsPath_;
};

}  // namespace scanner
