// The run around the scans: refusals, data flags, the run script's
// repetitions, power and frequency, moves, merges, cleaning, the
// measurement text file, and Stop. The scan itself is in scan_lines.cpp.
#include "scanner/scan_engine.h"

#include <algorithm>
#include <ctime>
#include <system_error>

#include "jobfile/job.h"
#include "scanner/common_constants.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/preprocess.h"
#include "scanner/run_script.h"
#include "scanner/scan_merge.h"
#include "scanner/scan_plan.h"
#include "scanner/scanner_factory.h"
#include "scanner/motion/motor.h"
#include "scanner/motion/scan_table.h"
#include "userdirs/user_folders.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

// Warnings shown when Run changes a setting the 3000 table cannot carry out; the run then goes on
// with the changed setting.
constexpr const char* kSwapAxisPulseMessage =
    "Swap X-Y Axis is not supported in Kestrascan 3000 for pulse mode.\r\nSwitching to Time mode.";
constexpr const char* kTimeTriggerLinesMessage =
    "Time-Trigger mode is not supported in Kestrascan 3000 for scans of more than one "
    "line.\r\nSwiching to Time mode.";
constexpr const char* kXyValuesLinesMessage =
    "XY Values are not supported in Kestrascan 3000 for scans of more than one line.\r\nDisabling "
    "XY values.";
// Sleeps between repetitions are cut into pauses of this length, so a Stop is noticed within one
// slice.
constexpr std::int32_t kPauseSliceMs = 100;

std::string TimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // HH:MM:SS needs eight characters plus the NUL, well inside the buffer.
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace

ScanEngine::ScanEngine(TJob& job, JobStation& jobStation, ScanStation& station,
                       OperatorMessages& messages)
    : job_(job), jobStation_(jobStation), station_(station), messages_(messages) {}

ScanEngine::~ScanEngine() = default;

// ---------------------------------------------------------------- run

bool ScanEngine::Run() {
  // Results of an earlier run are cleared first, so a refused run reports only its own refusal.
  job_.VelocityRefusal.reset();
  job_.RunLosses = {};
  TScanTable* table = station_.Table();
  // All refusals come before the data flags are touched, so a refused run leaves the job's arrays
  // and flags as they were.
  if (table == nullptr || !table->XMotor || !table->YMotor) {
    messages_.ShowError(kNoTableMessage);
    job_.RunOutcome = TaskStatus::Failed;
    return false;
  }
  const int type = TableType();
  const int kind = TableKind();
  lineVelocity_ = LineVelocity(job_.LengthX, job_.PointsX, job_.Frequency);
  if (VelocityRefused(type, kind, lineVelocity_, X().MaxVelocity, job_.RawFlags)) {
    job_.VelocityRefusal = VelocityExcess{lineVelocity_, X().MaxVelocity};
    messages_.ShowWarning(kVelocityTooHighMessage);
    job_.RunOutcome = TaskStatus::Failed;
    return false;
  }
  if (const std::optional<std::string> refusal =
          RefusalOfScan(station_.ProbeOptions().DoublePeakAnalysis)) {
    messages_.ShowError(*refusal);
    job_.RunOutcome = TaskStatus::Failed;
    return false;
  }

  // The flags are kept so RunOnce can put them back when no scan ran.
  flagsBeforeRun_ = job_.DataFlags;
  job_.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
  if (type == kTable3000 && job_.ScanMode == jobfile::kScanModePulse && station_.SwapAxis() == 1) {
    messages_.ShowWarning(kSwapAxisPulseMessage);
    job_.ScanMode = jobfile::kScanModeTime;
  }
  TProbe& probe = station_.ProbeOptions();
  // Time-trigger, or Time with XY values, wants X data. On a 3000 table with more than one line,
  // the mode falls back to Time or XY values are turned off instead, and no X flag is added.
  if (job_.ScanMode == jobfile::kScanModeTimeTrigger ||
      (job_.ScanMode == jobfile::kScanModeTime && probe.XyValues)) {
    if (type == kTable3000 && job_.PointsY > 1 &&
        job_.ScanMode == jobfile::kScanModeTimeTrigger) {
      messages_.ShowWarning(kTimeTriggerLinesMessage);
      job_.ScanMode = jobfile::kScanModeTime;
    } else if (type == kTable3000 && job_.PointsY > 1) {
      messages_.ShowWarning(kXyValuesLinesMessage);
      probe.XyValues = false;
    } else {
      job_.DataFlags |= jobfile::kDataX;
    }
  }
  if (probe.DoublePeakAnalysis) job_.DataFlags |= jobfile::kDataLine;
  job_.RunState = kRunRunning;

  // The script is read again on each run. The job's power, fine power and frequency are kept
  // because script steps change them, and they are restored after a scripted run.
  const std::optional<RunScript> script = ReadRunScript(userdirs::ProgramFilesFolder() / kRunScriptName);
  const bool scripted = script && script->Active();
  const std::int32_t power = job_.Power;
  const std::int32_t finePower = job_.FinePower;
  const std::int32_t frequency = job_.Frequency;
  const std::int32_t repetitions = scripted ? script->Times : 1;
  for (std::int32_t r = 0; r < repetitions; ++r) {
    // RunOnce returns true only for a complete scripted pass. An unscripted run therefore leaves
    // after one pass, and script is dereferenced below only when it holds a value.
    if (!RunOnce(scripted)) break;
    TStatusList& list = station_.StatusList();
    list.AddTask("Saving", TaskStatus::Executing);
    if (job_.FileName.empty()) {
      list.SetInformation("The job has no file name");
      list.SetStatus(TaskStatus::Failed);
    } else {
      list.SetStatus(job_.SaveToFile(job_.FileName) ? TaskStatus::Completed : TaskStatus::Failed);
      list.AddTask("Viewer", TaskStatus::Executing);
      // The viewer is started only after a save attempt on a named job, and it is given the
      // script's macro file.
      list.SetStatus(station_.StartViewer({job_.FileName, script->MacroFileName})
                         ? TaskStatus::Completed
                         : TaskStatus::Failed);
    }
    list.AddTask("Updating", TaskStatus::Completed);
    // Each repetition steps the values for the next one; a step of zero keeps them.
    job_.Power = NextScriptValue(job_.Power, script->CPowerStep);
    job_.FinePower = NextScriptValue(job_.FinePower, script->FPowerStep);
    job_.Frequency = NextScriptValue(job_.Frequency, script->FrequencyStep);
    list.AddTask("Sleeping", TaskStatus::Executing);
    list.SetInformation(std::to_string(script->SleepStep) + " sec");
    // A SleepStep of 2 gives 20 pauses of 100 ms, and zero or negative gives none; a Stop cuts the
    // sleep short.
    for (std::int64_t leftMs = std::int64_t{script->SleepStep} * 1000;
         leftMs > 0 && job_.RunState != kRunStopRequested; leftMs -= kPauseSliceMs) {
      station_.Pause(static_cast<std::int32_t>(std::min<std::int64_t>(leftMs, kPauseSliceMs)));
    }
    // A Stop between two repetitions ends the script; the job measured last
    // is complete and saved.
    if (job_.RunState == kRunStopRequested) {
      job_.RunState = kRunIdle;
      list.SetStatus(TaskStatus::Stopped);
      break;
    }
    list.SetStatus(TaskStatus::Completed);
  }
  if (scripted) {
    job_.Power = power;
    job_.FinePower = finePower;
    job_.Frequency = frequency;
  }
  // Returns true even when a pass failed; RunOnce leaves the outcome in job_.RunOutcome.
  return true;
}

bool ScanEngine::RunOnce(bool scripted) {
  TStatusList& list = station_.StatusList();
  job_.RunState = kRunRunning;
  list.AddTask("Starting job (" + TimeOfDay() + ")", TaskStatus::Completed);
  status_ = TaskStatus::Completed;
  // A declined power skips the frequency step; a failure the operator chose to go on from leaves
  // status_ Completed.
  if (ApplyPower() == StepOutcome::Declined) status_ = TaskStatus::Failed;
  if (status_ == TaskStatus::Completed && ApplyFrequency() == StepOutcome::Declined) {
    status_ = TaskStatus::Failed;
  }
  // Zero or negative scan counts mean one scan.
  const std::int32_t nScans = job_.NScans > 0 ? job_.NScans : 1;
  job_.ScanCopies.clear();
  // The power before any gradient step, restored after a multi-scan run.
  const std::int32_t power = job_.Power;
  // Run-in and run-out are set once per pass; MoveToTarget adds the run-in to StartX.
  const RunInOut run = LineRunInOut(TableType(), TableKind(), job_.ScanMode, job_.RawFlags,
                                    job_.LengthX, job_.StartX, X().StageSize);
  job_.RunIn = run.runInMm;
  job_.RunOut = run.runOutMm;
  if (station_.Preferences().AutoSaveTMeasurements) OpenMeasurementsFile();

  bool scanned = false;
  for (std::int32_t s = 0; s < nScans && status_ == TaskStatus::Completed; ++s) {
    // The first scan uses the power applied above; when ChangePower is set, each later scan steps
    // it by PowerGradient.
    if (s > 0 && job_.ChangePower != 0) {
      job_.Power = NextScanPower(job_.Power, job_.PowerGradient);
      if (ApplyPower() == StepOutcome::Declined) {
        status_ = TaskStatus::Failed;
        break;
      }
    }
    if (!MoveToTarget()) {
      status_ = TaskStatus::Failed;
      break;
    }
    status_ = Scan();
    scanned = true;
    // One scan needs no copy: its arrays are the result. Only complete
    // scans are merged.
    if (nScans > 1 && status_ == TaskStatus::Completed) job_.ScanCopies.push_back(CopyOfScan(job_));
  }
  if (status_ == TaskStatus::Stopped) FreePoints();
  // A run that ended before its first scan touched no array: the job keeps
  // what it held before, under the flags it had.
  if (!scanned) job_.DataFlags = flagsBeforeRun_;
  // Power is restored and copies merged only after several scans. The merge runs only if the last
  // scan completed, and its result is not checked.
  if (nScans > 1) {
    if (job_.ChangePower != 0) {
      job_.Power = power;
      ApplyPower();
    }
    if (status_ == TaskStatus::Completed) ChooseBest();
  }
  // The measurement file is committed whatever the outcome, before the copies are released.
  CloseMeasurementsFile();
  job_.ScanCopies.clear();
  job_.ScanCopies.shrink_to_fit();
  if (status_ == TaskStatus::Completed) Preprocess();
  // The table goes back to the start of the region whatever the outcome; a failed move here does
  // not change status_.
  MoveToTarget();
  job_.Saved = false;
  list.AddTask("Finishing job (" + TimeOfDay() + ")", TaskStatus::Completed);
  job_.RunState = kRunIdle;
  job_.RunOutcome = status_;
  return status_ == TaskStatus::Completed && scripted;
}

void ScanEngine::OpenMeasurementsFile() {
  // The file lives in the exports folder of the working directory, under the name from the
  // preferences.
  const fs::path folder = station_.WorkingDir() / std::string(kExportsDir);
  const fs::path file = folder / station_.Preferences().TMeasurementsFile;
  // The export folder is made on first need rather than refused: the
  // operator asked for the file, and nobody else creates the folder.
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  // Kept for the warnings of later writes and of the commit.
  measurementsPath_ = file;
  if (const safeio::Outcome begun = measurements_.Begin(file); !begun) {
    messages_.ShowWarning("Cannot create the measurement file \"" + file.string() + "\" (" + begun.Reason() +
                          ").\r\nThe run goes on without it.");
  }
}

void ScanEngine::WriteMeasurementLine(std::string_view text) {
  // Writes are dropped without a word when no file was opened, as when the preference is off.
  if (!measurements_.IsOpen()) return;
  if (const safeio::Outcome written = measurements_.Write(text); !written) {
    messages_.ShowWarning("Cannot write the measurement file \"" + measurementsPath_.string() + "\" (" +
                          written.Reason() + ").\r\nThe run goes on without it.");
  }
}

void ScanEngine::CloseMeasurementsFile() {
  if (!measurements_.IsOpen()) return;
  if (const safeio::Outcome kept = measurements_.Commit(); !kept) {
    messages_.ShowWarning("Cannot write the measurement file \"" + measurementsPath_.string() + "\" (" +
                          kept.Reason() + ").");
  }
}

// ---------------------------------------------------------------- steps

StepOutcome ScanEngine::ApplyPower() {
  TStatusList& list = station_.StatusList();
  list.AddTask("Setting power", TaskStatus::Executing);
  StepOutcome outcome = StepOutcome::Done;
  // Once one channel is declined, the other is not set. Channel 2 takes Power and channel 1 takes
  // FinePower.
  const auto set = [&](std::uint8_t channel, std::int32_t value) {
    if (outcome == StepOutcome::Declined) return;
    // A power outside the library's range is sent as one the library
    // refuses, so the operator hears of it like of any refusal.
    const std::uint16_t power =
        value < 0 || value > 0xFFFF ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(value);
    if (fifowrapper::FifoSetPower(channel, power)) return;
    // The operator chooses: going on marks the step failed but lets the run continue, while
    // refusing ends the run.
    outcome = GoOn("SetPower") ? StepOutcome::FailedGoOn : StepOutcome::Declined;
  };
  set(2, job_.Power);
  set(1, job_.FinePower);
  list.SetInformation("Power: " + std::to_string(job_.Power) +
                      ", Fine: " + std::to_string(job_.FinePower));
  list.SetStatus(outcome == StepOutcome::Done ? TaskStatus::Completed : TaskStatus::Failed);
  return outcome;
}

StepOutcome ScanEngine::ApplyFrequency() {
  TStatusList& list = station_.StatusList();
  list.AddTask("Setting frequency", TaskStatus::Executing);
  StepOutcome outcome = StepOutcome::Done;
  if (!fifowrapper::FifoSetFrequency(job_.Frequency)) {
    outcome = GoOn("SetFrequency") ? StepOutcome::FailedGoOn : StepOutcome::Declined;
  }
  list.SetInformation(std::to_string(job_.Frequency) + " Hz");
  list.SetStatus(outcome == StepOutcome::Done ? TaskStatus::Completed : TaskStatus::Failed);
  return outcome;
}

bool ScanEngine::MoveToTarget() {
  TScanTable* table = station_.Table();
  // Without a table, or with a time-series table, there is nothing to move, and the move counts as
  // done.
  if (table == nullptr || TableType() == kTableTimeSeries) return true;
  TStatusList& list = station_.StatusList();
  list.AddTask("Moving to target", TaskStatus::Executing);
  // The failure is cleared first so the text read after the move belongs to this move only.
  table->ClearFailure();
  X().SetVelocity(X().WorkVelocity);
  Y().SetVelocity(Y().WorkVelocity);
  table->CommonMove(job_.StartX + job_.RunIn, job_.StartY, true);
  const std::string failure = table->FailureText();
  if (!failure.empty()) {
    // A table that cannot reach the region would scan somewhere else.
    list.SetInformation(failure);
    list.SetStatus(TaskStatus::Failed);
    return false;
  }
  list.SetStatus(TaskStatus::Completed);
  return true;
}

bool ScanEngine::ChooseBest() {
  if (job_.ScanCopies.empty()) return true;
  // With kBestFile the weights come from the measurement file, sized by PointsX and the number of
  // copies; a read error is shown and nothing is merged.
  if (job_.BestMeasurement == jobfile::kBestFile) {
    const WeightsRead read = ReadScanWeights(job_.MeasurementFile, job_.PointsX,
                                             static_cast<std::int32_t>(job_.ScanCopies.size()));
    if (!read.weights) {
      messages_.ShowError(read.error);
      return false;
    }
    MergeScans(job_, job_.ScanCopies, job_.BestMeasurement, &*read.weights);
    return true;
  }
  MergeScans(job_, job_.ScanCopies, job_.BestMeasurement, nullptr);
  return true;
}

bool ScanEngine::Preprocess() {
  TStatusList& list = station_.StatusList();
  const TPreprocessing& settings = station_.Preprocessing();
  // With preprocessing off, the step is listed as Skipped and the heights stay as scanned.
  if (!settings.Enabled) {
    list.AddTask("Preprocessing", TaskStatus::Skipped);
    return true;
  }
  list.AddTask("Preprocessing", TaskStatus::Executing);
  // Heights are filtered using the SNR array and the SNR threshold from the station's settings.
  PreprocessHeights(job_.Z, job_.Snr, job_.PointsX, job_.PointsY, settings.SnrThreshold,
                    settings.Filter);
  list.SetStatus(TaskStatus::Completed);
  return true;
}

void ScanEngine::Stop() {
  // The motors stop at once. The stop request is recorded only if aborting the measurements
  // succeeds, and Run then ends at its next check.
  if (TScanTable* table = station_.Table()) {
    if (table->XMotor) table->XMotor->Stop();
    if (table->YMotor) table->YMotor->Stop();
  }
  // There is no probe reset between attempts, since resetFirst is false.
  if (Retry("AbortMeasurements", false, [] {
        fifowrapper::FifoAbortMeasurements();
        return fifowrapper::FifoGetError() == 0;
      })) {
    job_.RunState = kRunStopRequested;
  }
}

// ---------------------------------------------------------------- helpers

bool ScanEngine::Retry(std::string_view operation, bool resetFirst,
                       const std::function<bool()>& call) {
  // With kMaxRetriesInARow at N, the call runs at most N + 1 times. Each failure is reported, and
  // a No from the operator ends at once with false.
  for (int retries = 0;; ++retries) {
    if (call()) return true;
    const Answer answer = ReportFifoFailure(messages_, operation, FailureEnding::AskRetry);
    if (answer == Answer::No || retries >= kMaxRetriesInARow) return false;
    // The probe's FIFO and DSPs are reset before the next attempt only when resetFirst asks for
    // it.
    if (resetFirst) ResetProbe();
  }
}

// True only when the operator answers Yes to going on after a FIFO failure.
bool ScanEngine::GoOn(std::string_view operation) {
  return ReportFifoFailure(messages_, operation, FailureEnding::AskContinue) == Answer::Yes;
}

void ScanEngine::ResetProbe() {
  fifowrapper::FifoResetFifo();
  fifowrapper::FifoResetDSPs();
}

PeriodInputs ScanEngine::PeriodInputsFor(std::uint8_t scanMode) {
  return {scanMode, job_.Frequency, TableType(), job_.LengthX, job_.PointsX, X().PulsesPerMM};
}

std::optional<std::string> ScanEngine::RefusalOfScan(bool doublePeak) {
  // Double-peak lines run in Time mode whatever mode the job names.
  const bool doublePeakLines = doublePeak && job_.RawFlags == 0;
  // Buffered means no raw flags, no stream delivery and no double-peak analysis.
  const bool buffered =
      job_.RawFlags == 0 && job_.DeliveryMode != jobfile::kDeliveryStream && !doublePeak;
  const std::uint8_t mode = doublePeakLines ? jobfile::kScanModeTime : job_.ScanMode;
  if (std::optional<std::string> refusal = ScanRefusal(PeriodInputsFor(mode), job_.PointsY, buffered)) {
    return refusal;
  }
  if (doublePeakLines) return DoublePeakRefusal(job_.Frequency, job_.PointsX);
  return std::nullopt;
}

// Both dereference without checks; Run checks the table and its motors before any use.
TMotor& ScanEngine::X() { return *station_.Table()->XMotor; }
TMotor& ScanEngine::Y() { return *station_.Table()->YMotor; }
int ScanEngine::TableType() const { return jobStation_.ScanTableType(); }
// Zero when the station has no table.
int ScanEngine::TableKind() {
  TScanTable* table = station_.Table();
  return table != nullptr ? table->KindNumber() : 0;
}

}  // namespace scanner
