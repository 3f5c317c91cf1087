// One scan of the grid: line by line (a buffered run, a stream or a
// double-peak run per line) or point by point when raw signals are wanted,
// and the stream handlers the probe library calls back.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "jobfile/job.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/measurement_text.h"
#include "scanner/scan_engine.h"
#include "scanner/scan_plan.h"
#include "scanner/scan_progress.h"
#include "scanner/scanner_factory.h"
#include "scanner/motion/motor.h"
#include "scanner/motion/omega_motor.h"
#include "scanner/motion/scan_table.h"
#include "scanner/motion/scan_table_microscope.h"

namespace scanner {
namespace {

// The library's stream handlers carry no pointer of ours, so the engine
// running a stream is found here. A stream runs on the caller's thread and
// within one call, so one engine per thread is all there can be.
thread_local ScanEngine* streamingEngine = nullptr;

// Points the thread's stream handlers at one engine for the life of the scope and gives back the
// previous pointer when the scope ends, including when an exception leaves it. Copying is deleted
// so that the old pointer is restored exactly once.
class StreamingScope {
 public:
  // The pointer it replaces is kept before the engine takes its place, so scopes may nest on one
  // thread.
  explicit StreamingScope(ScanEngine& engine) : previous_(streamingEngine) {
    streamingEngine = &engine;
  }
  ~StreamingScope() { streamingEngine = previous_; }
  StreamingScope(const StreamingScope&) = delete;
  StreamingScope& operator=(const StreamingScope&) = delete;

 private:
  // The engine that was streaming on this thread before the scope opened; it is null when none
  // was.
  ScanEngine* previous_;
};

extern "C" {
// Called by the library when a stream begins; the engine then starts the X move of the line. With
// no scope open, the call does nothing.
static void StreamStarted(void) {
  if (streamingEngine != nullptr) streamingEngine->OnStreamStart();
}
// Passes each streamed record to the engine and hands back its answer as 1 or 0. It also answers 0
// when no engine is set or the record is null, which is the same answer the engine gives once its
// line is full.
static FifoBool StreamRecord(int32_t index, FifoMeasurement* record) {
  if (streamingEngine == nullptr || record == nullptr) return 0;
  return streamingEngine->OnStreamRecord(index, *record) ? 1 : 0;
}
// Only the count matters: it becomes the line's measurement count.
static void StreamEnded(int32_t /*index*/, int32_t count) {
  if (streamingEngine != nullptr) streamingEngine->OnStreamEnd(count);
}
}

// Gives the label shown in the scanning task. Every mode other than pulse and time-trigger is
// shown as "Time".
const char* ModeName(std::uint8_t mode) {
  switch (mode) {
    case jobfile::kScanModePulse:
      return "Pulse";
    case jobfile::kScanModeTimeTrigger:
      return "Time-Trigger";
    default:
      return "Time";
  }
}

// The double-peak results come in nanometres; the job keeps millimetres.
constexpr float kMmPerNm = 1e-6F;

// During a stream, the probe library's timeout is set to this value on every table except the CNC
// 3000 kind, and the earlier value is restored afterwards.
constexpr std::int32_t kStreamTimeoutMs = 500;
// How many of the X motor's delays a buffered line followed to its end
// waits at most for its last records.
constexpr int kEndWaits = 4;
// How many X motor delays a line waits after its records are fetched, before waiting on X itself.
// The CNC table skips this wait.
constexpr int kSettleDelays = 4;
// These bits are added together to make the FifoSetInBitSet flags. Because they are distinct bits,
// the sum is the same as OR. For example, XY values with notch on and RDE off gives 2+4=6.
constexpr std::uint8_t kInBitXyValues = 2;
constexpr std::uint8_t kInBitNotch = 4;
constexpr std::uint8_t kInBitRde = 1;

}  // namespace

// Runs one whole scan. It refuses at once without a table that has both motors, or when
// RefusalOfScan returns text. Otherwise it copies the lens facts into the job, sizes the arrays,
// and scans by lines or, when raw records are wanted, point by point. After the checks at the
// start, cleanup and loss reporting run on every path, including a double-peak setup failure.
TaskStatus ScanEngine::Scan() {
  // The status starts as Completed. Failed() and GoesOn() may lower it to Failed or Stopped during
  // the scan.
  status_ = TaskStatus::Completed;
  scanLosses_ = {};
  TScanTable* table = station_.Table();
  if (table == nullptr || !table->XMotor || !table->YMotor) {
    messages_.ShowError(kNoTableMessage);
    return TaskStatus::Failed;
  }
  // The flag tells RefusalOfScan whether double-peak line data is wanted. A filled optional
  // carries the reason to show.
  if (const std::optional<std::string> refusal =
          RefusalOfScan((job_.DataFlags & jobfile::kDataLine) != 0)) {
    messages_.ShowError(*refusal);
    station_.StatusList().SetStatus(TaskStatus::Failed);
    return TaskStatus::Failed;
  }
  station_.Beep();
  // The lens limits must be in the job before any line is cleared, because ClearLine and PlaceLine
  // fill empty slots with records at DistanceMax.
  const ActiveLensFacts lens = jobStation_.ActiveLens();
  job_.DistanceMax = lens.distanceMax;
  job_.DistanceMin = lens.distanceMin;
  job_.Lens = lens.name;
  job_.ProbeSN = jobStation_.HeadSN();
  // The period is taken from the scan mode as it stands now, before double-peak handling may
  // switch the mode to time. AcquireDoublePeak works out a time-mode period again for its own
  // request.
  const std::int32_t period = *MeasurementPeriod(PeriodInputsFor(job_.ScanMode));
  AllocatePoints();
  // Clears any earlier failure, so that TableStillOk reports only failures from this scan.
  table->ClearFailure();

  // Double-peak analysis runs only in time mode, so the mode is forced and the probe is given the
  // double-peak lens. If setting the lens fails, the scan is skipped but cleanup still runs.
  if ((job_.DataFlags & jobfile::kDataLine) != 0) {
    if (job_.ScanMode != jobfile::kScanModeTime) {
      messages_.ShowWarning(
          "Only time mode is supported for Double Peak Analysis.\r\nSwitching to Time mode.");
      job_.ScanMode = jobfile::kScanModeTime;
    }
    if (!Retry("Set DoublePeakAnalysisLens", false,
               [] { return fifowrapper::FifoSetDoublePeakLens() != 0; })) {
      status_ = TaskStatus::Failed;
    }
  }
  if (status_ == TaskStatus::Completed) {
    // The scan path is named only for 3000 and microscope tables. An example label is "Scanning
    // (100x50) [Time Stream Snake]".
    const bool pathShown = TableType() == kTable3000 || TableType() == kTableMicroscope;
    const std::string path =
        !pathShown ? "" : job_.ScanPath == jobfile::kScanPathSnake ? " Snake" : " Saw";
    station_.StatusList().AddTask(
        "Scanning (" + std::to_string(job_.PointsX) + "x" + std::to_string(job_.PointsY) +
            ") [" + ModeName(job_.ScanMode) + " " +
            (job_.DeliveryMode == jobfile::kDeliveryStream ? "Stream" : "Buffer") + path + "]",
        TaskStatus::Executing);
    // Each direction becomes a sign of ±1 that multiplies every relative move of that axis.
    xDirection_ = X().Direction == TDirection::eNegative ? -1 : 1;
    yDirection_ = Y().Direction == TDirection::eNegative ? -1 : 1;
    scanStart_ = std::chrono::steady_clock::now();
    // Raw signals are read one measurement at a time with FifoReadRawData, so any raw flag selects
    // the point method.
    if (job_.RawFlags == 0) {
      LineMethod(period);
    } else {
      PointMethod();
    }
  }
  // Frees the per-line buffers, which may be much larger than a line when line motion is used.
  // Resetting lineMotion_ makes the next scan compute it again.
  lineBuffer_.clear();
  lineBuffer_.shrink_to_fit();
  delivered_.clear();
  placed_.clear();
  placedDelivered_.clear();
  lineMotion_.reset();
  // Losses are added to the job's total across runs, while scanLosses_ holds only this scan.
  job_.RunLosses += scanLosses_;
  if (scanLosses_.Any()) {
    messages_.ShowWarning("The scan lost records between the probe and the job (" + LossesText(scanLosses_) +
                          ").\r\n" + std::to_string(scanLosses_.BadPoints()) +
                          " points are bad because of it, not because of the part.");
  }
  station_.Beep();
  station_.StatusList().SetStatus(status_);
  return status_;
}

// Sizes every per-point array of the job for PointsX × PointsY points.
void ScanEngine::AllocatePoints() {
  // The product is taken in size_t so that large grids do not overflow int.
  const std::size_t n =
      static_cast<std::size_t>(job_.PointsX) * static_cast<std::size_t>(job_.PointsY);
  // Heights start bad rather than zero: a scan that ends early must not
  // leave unmeasured points that read as measured at height 0.
  job_.Z.assign(n, jobfile::kBadZ);
  job_.Snr.assign(n, 0);
  job_.Total.assign(n, 0);
  // An unwanted array is left empty, not just unfilled. Later checks such as g < RawA.size()
  // depend on that to skip it.
  const auto sized = [n](auto& values, bool wanted) {
    values.clear();
    if (wanted) values.resize(n);
  };
  sized(job_.RawA, (job_.RawFlags & jobfile::kRawA) != 0);
  sized(job_.RawB, (job_.RawFlags & jobfile::kRawB) != 0);
  sized(job_.X, (job_.DataFlags & jobfile::kDataX) != 0);
  sized(job_.Y, (job_.DataFlags & jobfile::kDataY) != 0);
  job_.LineData.clear();
  if ((job_.DataFlags & jobfile::kDataLine) != 0) {
    // One entry per line, holding the two double-peak results.
    job_.LineData.resize(static_cast<std::size_t>(job_.PointsY));
  }
  // This is one line's worth of records; SizeLine may enlarge it before the line method's first
  // line.
  lineBuffer_.assign(static_cast<std::size_t>(job_.PointsX), FifoMeasurement{});
  delivered_.assign(lineBuffer_.size(), 0);
}

// Each slot gets an undelivered record at DistanceMax and a delivered flag of 0, so slots nothing
// fills are counted as losses and stored as such. beyondLine_ is reset for the next line.
void ScanEngine::ClearLine() {
  std::fill(lineBuffer_.begin(), lineBuffer_.end(), UndeliveredRecord(job_.DistanceMax));
  std::fill(delivered_.begin(), delivered_.end(), 0);
  beyondLine_ = false;
}

void ScanEngine::FreePoints() {
  // A stopped job holds no data; its arrays go with the flags so that the
  // job stays one the file format accepts. The raw records follow the
  // job's raw settings, not its data, and stay sized.
  job_.DataFlags = 0;
  // Swapping with an empty temporary also releases the capacity, which clear() would keep.
  const auto release = [](auto& values) { std::remove_reference_t<decltype(values)>().swap(values); };
  release(job_.Z);
  release(job_.X);
  release(job_.Y);
  release(job_.Snr);
  release(job_.Total);
  release(job_.LineData);
}

// ---------------------------------------------------------------- line method

bool ScanEngine::LineMethod(std::int32_t periodUs) {
  // Velocity for the measuring move, worked out from the line length, the point count and the
  // frequency.
  lineVelocity_ = LineVelocity(job_.LengthX, job_.PointsX, job_.Frequency);
  EncoderTrack& track = job_.Encoders;
  // Y encoder tracking restarts once per scan; X restarts before each line is stored.
  track.RestartY();
  // The first and last lines lie on the region's edges. For example, a 10 mm width with 11 lines
  // gives a 1 mm step, and a single line gives 0.
  const float yStep = job_.PointsY < 2 ? 0.0F : job_.WidthY / static_cast<float>(job_.PointsY - 1);
  TScanTable& table = *station_.Table();
  const TProbe& probe = station_.ProbeOptions();
  // On the CNC table this loop makes no settle wait and no Y moves between lines.
  const bool cnc = TableType() == kTable3000 && TableKind() == kKind3000Cnc;
  // The cast yields null if X is not an Omega motor, and the code then sets a velocity instead of
  // a rate.
  auto* omega = TableType() == kTableMicroscope && TableKind() == kKindMicroscopeOmega
                    ? dynamic_cast<TOmegaMotor*>(&X())
                    : nullptr;
  auto* microscope = dynamic_cast<TScanTableMicroscope*>(&table);
  const int firstDirection = xDirection_;
  // Step per point over LengthX/PointsX, used only to place the line's start. For example, 10 mm
  // and 100 points gives 0.1 mm.
  const float stepX = job_.PointsX > 0 ? job_.LengthX / static_cast<float>(job_.PointsX) : 0.0F;
  // Where X stands, from the region's start along the first line's direction.
  float stageAt = 0;
  // Worked out once per scan and before SizeLine, which sizes the buffer from it.
  lineMotion_ = TimeLineMotion(periodUs);
  SizeLine();
  for (std::int32_t line = 0; line < job_.PointsY; ++line) {
    ClearLine();
    measurementCount_ = 0;
    // True for the lines that run against the first line's direction, which are the odd lines of a
    // snake.
    const bool backwards = xDirection_ != firstDirection;
    const float lineStart = LineStartOffset(job_.ScanMode, job_.ScanPath, backwards, LineTravel(), stepX);
    // The stage moves to the line's start only when it does not already stand there. The move is
    // relative and signed by firstDirection, because stageAt is measured along that direction. For
    // example, stageAt 0 and lineStart 2 give a 2 mm move at work velocity.
    if (lineStart != stageAt) {
      X().SetVelocity(X().WorkVelocity);
      X().Move(static_cast<float>(firstDirection) * (lineStart - stageAt), TMotorRefers::mrRelative, true);
      if (!TableStillOk()) return false;
    }
    // A saw line returns to its start (see the move after acquisition), while a snake line ends
    // one travel further along its own direction.
    stageAt = job_.ScanPath == jobfile::kScanPathSaw ? lineStart
                                                     : lineStart + (backwards ? -LineTravel() : LineTravel());
    if (omega != nullptr) {
      omega->SetVelocityRate(job_.VelocityRate);
    } else {
      X().SetVelocity(lineVelocity_);
    }
    // The peg window is the X interval from StartX−LengthX to StartX, with its ends ordered by the
    // direction of the line.
    if (microscope != nullptr) {
      const float low = job_.StartX - job_.LengthX;
      if (xDirection_ < 0) {
        microscope->PegControl(job_.StartX, low);
      } else {
        microscope->PegControl(low, job_.StartX);
      }
    }
    // The in-bit set is sent again for every line in time mode when XY values are wanted. A
    // failure after retries ends the scan.
    if (job_.ScanMode == jobfile::kScanModeTime && probe.XyValues) {
      const std::int32_t flags = kInBitXyValues + (probe.NotchFilter ? kInBitNotch : 0) +
                                 (probe.RDE ? kInBitRde : 0);
      if (!Retry("Set InBitSet", true,
                 [flags] { return fifowrapper::FifoSetInBitSet(flags) != 0; })) {
        return Failed();
      }
    }
    if (!AcquireLine(periodUs) || !GoesOn()) return false;
    // The saw's return move starts without waiting, so the upload in FetchLine overlaps it. The
    // settle wait below then lets it finish.
    if (job_.ScanPath == jobfile::kScanPathSaw) {
      X().SetVelocity(X().WorkVelocity);
      X().Move(-static_cast<float>(xDirection_) * LineTravel(), TMotorRefers::mrRelative, false);
    }
    if (!FetchLine()) return false;
    if (!cnc) {
      for (int k = 0; k < kSettleDelays; ++k) X().Delay();
      X().Wait();
    }
    if (!GoesOn() || !TableStillOk()) return false;
    // The count is clamped to the buffer size. For example, 1200 reported against 1000 slots gives
    // 1000, and a negative count gives 0.
    measurementCount_ = std::clamp(measurementCount_, 0, static_cast<std::int32_t>(lineBuffer_.size()));
    // Calibration keeps the records as they arrived, before PlaceLine maps them to grid points.
    if (calibrationLagS_) {
      calibrationLines_.emplace_back(lineBuffer_.begin(), lineBuffer_.begin() + measurementCount_);
    }
    std::span<const FifoMeasurement> records = lineBuffer_;
    std::span<const std::uint8_t> delivered = delivered_;
    // With a motion model, the buffer's records are mapped onto the grid's points. Without one,
    // the buffer is stored slot for slot.
    if (lineMotion_) {
      PlaceLine(*lineMotion_);
      records = placed_;
      delivered = placedDelivered_;
    }
    scanLosses_ += LineLosses(records, delivered, PointContextNow(), beyondLine_);
    // The count shown is capped at PointsX because the buffer may hold more records than the line
    // has points.
    std::string information =
        LineCountText(std::min(measurementCount_, job_.PointsX), job_.PointsX, line + 1);
    if (scanLosses_.Any()) information += "; " + LossesText(scanLosses_);
    station_.StatusList().SetInformation(information);
    ShowProgress(line + 1);
    track.RestartX();
    StoreLine(job_, line, records, PointContextNow(), track);
    if ((job_.DataFlags & jobfile::kDataLine) != 0) {
      job_.LineData[static_cast<std::size_t>(line)] = {
          static_cast<float>(doublePeakFirst_) * kMmPerNm,
          static_cast<float>(doublePeakSecond_) * kMmPerNm};
    }
    // The final flag is true only for a line run towards +X on a motor configured positive.
    WriteMeasurementLine(MeasurementLineText(line, job_.PointsX, job_.Power, records,
                                             xDirection_ > 0 && X().Direction == TDirection::ePositive));
    if (job_.ScanPath == jobfile::kScanPathSnake) xDirection_ = -xDirection_;
    // No Y step after the last line, and none on the CNC table.
    if (line < job_.PointsY - 1 && !cnc && !MoveY(yStep)) return false;
    if (!GoesOn()) return false;
  }
  return true;
}

// Double-peak data takes precedence over the delivery mode. Otherwise the delivery mode chooses
// between stream and buffer.
bool ScanEngine::AcquireLine(std::int32_t periodUs) {
  if ((job_.DataFlags & jobfile::kDataLine) != 0) return AcquireDoublePeak(periodUs);
  if (job_.DeliveryMode == jobfile::kDeliveryStream) return AcquireStream(periodUs);
  return AcquireBuffered(periodUs);
}

// periodUs is overwritten with the time-mode period after the frequency may have been lowered.
// AcquireLine received its value as a copy, so the change holds for this request only.
bool ScanEngine::AcquireDoublePeak(std::int32_t& periodUs) {
  std::int32_t maximum = 0;
  if (!fifowrapper::FifoGetMaxDoublePeakFrequency(10, &maximum)) {
    // If the maximum cannot be read, the user decides: No fails the line, any other answer goes on
    // at the job's frequency.
    if (ReportFifoFailure(messages_, "GetMaxDoublePeakFrequency",
                          FailureEnding::StatusAskContinue, maximum) == Answer::No) {
      return Failed();
    }
  } else if (maximum > 0 && maximum < job_.Frequency) {
    messages_.ShowWarning("Max Frequency for Double Peak Analysis is " + std::to_string(maximum) +
                          ".\r\nLowering the frequency to the maximum.");
    job_.Frequency = maximum;
  }
  periodUs = *MeasurementPeriod(PeriodInputsFor(jobfile::kScanModeTime));
  // The library takes a 16-bit count, so 70000 points would ask for 65535.
  const std::uint16_t count = static_cast<std::uint16_t>(std::min(job_.PointsX, 0xFFFF));
  if (!Retry("BeginReadDoublePeakMeasurements", false, [&] {
        return fifowrapper::FifoBeginReadDoublePeakMeasurements(count, periodUs,
                                                                job_.ScanMode) != 0;
      })) {
    return Failed();
  }
  // The move waits, so the count read next covers the whole travelled line.
  X().Move(static_cast<float>(xDirection_) * LineTravel(), TMotorRefers::mrRelative, true);
  std::int32_t available = 0;
  // If the user goes on after a failed count, available stays 0 and the line is stored as
  // undelivered.
  if (!fifowrapper::FifoGetDoublePeakMeasurementsNum(&available)) {
    if (ShowFifoFailure(messages_, DoublePeakCountFailureText(FailureEnding::AskContinue),
                        FailureEnding::AskContinue) == Answer::No) {
      return Failed();
    }
  }
  measurementCount_ = available;
  return true;
}

bool ScanEngine::AcquireStream(std::int32_t periodUs) {
  // The CNC 3000 kind keeps the library's own timeout; every other table uses kStreamTimeoutMs
  // during the stream.
  const bool shortTimeout = !(TableType() == kTable3000 && TableKind() == kKind3000Cnc);
  const std::int32_t timeoutMs = fifowrapper::FifoGetTimeOut();
  if (shortTimeout) fifowrapper::FifoSetTimeOut(kStreamTimeoutMs);
  const TProbe& probe = station_.ProbeOptions();
  const bool extended = (station_.Capabilities() & kCapabilityJitterFilter) != 0;
  const std::uint16_t edges = X().Edges;
  const std::uint8_t trigger = job_.ScanMode;
  bool streamed = false;
  {
    // The scope covers only the retries. While it is open, the C handlers reach this engine
    // through the thread-local pointer.
    StreamingScope scope(*this);
    streamed = Retry("ReadMeasurementStream", true, [&] {
      // Each attempt starts from an empty line, so a retried stream never mixes its records with
      // an earlier attempt's.
      measurementCount_ = 0;
      ClearLine();
      if (extended) {
        return fifowrapper::FifoReadMeasurementStreamEx(
                   periodUs, trigger, &StreamStarted, &StreamRecord, &StreamEnded, edges,
                   probe.ResetCounter ? 1 : 0, 0, probe.JitterFilter ? 1 : 0) != 0;
      }
      return fifowrapper::FifoReadMeasurementStream(periodUs, trigger, &StreamStarted,
                                                    &StreamRecord, &StreamEnded, edges) != 0;
    });
  }
  // The earlier timeout is restored whether or not the stream succeeded.
  if (shortTimeout) fifowrapper::FifoSetTimeOut(timeoutMs);
  if (!streamed) return Failed();
  // The stream ends with the line's last record, while the stage may still
  // be braking; the return move must start from where the line ended.
  X().Wait();
  return true;
}

// Asks the probe to buffer one line of records, moves X over the line and waits for it, then takes
// the count of collected records. If the line is short, the acquisition is aborted and the count
// the abort returns becomes the line's record count.
bool ScanEngine::AcquireBuffered(std::int32_t periodUs) {
  const TProbe& probe = station_.ProbeOptions();
  const bool extended = (station_.Capabilities() & kCapabilityJitterFilter) != 0;
  const auto lineRecords = static_cast<std::int32_t>(lineBuffer_.size());
  // Capped to the library's 16-bit count, as in the double-peak request.
  const std::uint16_t count = static_cast<std::uint16_t>(std::min(lineRecords, 0xFFFF));
  const std::uint16_t edges = X().Edges;
  const std::uint8_t trigger = job_.ScanMode;
  if (!Retry("BeginReadMeasurements", true, [&] {
        if (extended) {
          return fifowrapper::FifoBeginReadMeasurementsEx(count, 0, 0, periodUs, trigger, edges,
                                                          probe.ResetCounter ? 1 : 0, 0,
                                                          probe.JitterFilter ? 1 : 0) != 0;
        }
        return fifowrapper::FifoBeginReadMeasurements(count, 0, 0, periodUs, trigger, edges) != 0;
      })) {
    return Failed();
  }
  X().Move(static_cast<float>(xDirection_) * LineTravel(), TMotorRefers::mrRelative, true);
  std::int32_t collected = fifowrapper::FifoGetMeasurementsCount();
  // A line followed to its end takes its last records once the stage
  // stands there.
  for (int wait = 0; lineMotion_ && collected >= 0 && collected < lineRecords && wait < kEndWaits; ++wait) {
    X().Delay();
    collected = fifowrapper::FifoGetMeasurementsCount();
  }
  // A library error counts only if the user chooses not to go on.
  if (fifowrapper::FifoGetError() != 0 && !GoOn("GetMeasurementsCount")) {
    return Failed();
  }
  if (collected == lineRecords) {
    measurementCount_ = collected;
    return true;
  }
  // The abort's return value is the number of records the line keeps.
  if (!Retry("AbortMeasurements", false, [this] {
        measurementCount_ = fifowrapper::FifoAbortMeasurements();
        return fifowrapper::FifoGetError() == 0;
      })) {
    return Failed();
  }
  return true;
}

// Uploads the line's records into the buffer, except for streams, whose handler has already
// written them. It then marks the first count slots as delivered.
bool ScanEngine::FetchLine() {
  // Never more than the line holds, whatever the probe reported.
  const std::int32_t count = std::clamp(measurementCount_, 0, static_cast<std::int32_t>(lineBuffer_.size()));
  // The first count slots hold the line's records once the upload worked;
  // an upload that failed leaves nothing to trust in them.
  const auto fetched = [this, count](bool uploaded) {
    if (!uploaded) {
      ClearLine();
      return;
    }
    // Slots past count keep the undelivered records and zero flags that ClearLine gave them.
    std::fill_n(delivered_.begin(), count, std::uint8_t{1});
  };
  if ((job_.DataFlags & jobfile::kDataLine) != 0) {
    const bool uploaded = fifowrapper::FifoGetDoublePeakMeasurements(
                              lineBuffer_.data(), static_cast<std::uint16_t>(count), &doublePeakFirst_,
                              &doublePeakSecond_) != 0;
    if (!uploaded && !GoOn("GetDoublePeakMeasurements")) return Failed();
    fetched(uploaded);
    return true;
  }
  // Streamed records and their flags were already set by OnStreamRecord; with a count of 0 there
  // is nothing to upload.
  if (job_.DeliveryMode == jobfile::kDeliveryStream || count == 0) return true;
  const bool uploaded =
      fifowrapper::FifoGetMeasurements(lineBuffer_.data(), static_cast<std::uint16_t>(count)) != 0;
  if (!uploaded) {
    if (!GoOn("GetMeasurements")) {
      return Failed();
    }
    // The user chose to go on, so the probe is reset and fetched(false) clears the line.
    ResetProbe();
  }
  fetched(uploaded);
  return true;
}

// Models the line's motion only for time and time-trigger scans without double-peak data, off the
// Omega stage, and only when a lag is known. A calibration lag takes precedence over the station's
// configured delay; for example, 1500 µs becomes 0.0015 s.
std::optional<LineMotion> ScanEngine::TimeLineMotion(std::int32_t periodUs) {
  // The Omega stage takes a velocity rate, not a velocity; its motion is
  // not known in millimetres per second.
  const bool omega = TableType() == kTableMicroscope && TableKind() == kKindMicroscopeOmega;
  const bool timed = job_.ScanMode == jobfile::kScanModeTime || job_.ScanMode == jobfile::kScanModeTimeTrigger;
  if (!timed || (job_.DataFlags & jobfile::kDataLine) != 0 || omega) return std::nullopt;
  const TTimeLag& lag = station_.TimeLag();
  std::optional<double> lagS = calibrationLagS_;
  if (!lagS && lag.DelayUs) lagS = static_cast<double>(*lag.DelayUs) * 1e-6;
  if (!lagS) return std::nullopt;
  // The trigger starts the probe with the stage, whatever the lag.
  if (job_.ScanMode == jobfile::kScanModeTimeTrigger) lagS = 0.0;
  LineMotion motion;
  motion.lagS = *lagS;
  motion.velocityMmPerS = static_cast<double>(lineVelocity_);
  motion.accelerationMmPerS2 = static_cast<double>(lag.AccelerationMmPerS2);
  motion.travelMm = static_cast<double>(LineTravel());
  // The period is converted from microseconds to seconds for the model.
  motion.periodS = static_cast<double>(periodUs) * 1e-6;
  return motion;
}

// The buffer holds at least one line's points. With a motion model it holds enough records to
// cover the whole travel, capped at kMaxBufferedPoints when delivery is buffered rather than
// streamed.
void ScanEngine::SizeLine() {
  std::int32_t records = job_.PointsX;
  if (lineMotion_) {
    records = std::max(records, RecordsToCover(*lineMotion_));
    if (job_.DeliveryMode != jobfile::kDeliveryStream) records = std::min(records, kMaxBufferedPoints);
  }
  lineBuffer_.assign(static_cast<std::size_t>(records), FifoMeasurement{});
  delivered_.assign(lineBuffer_.size(), 0);
}

// Grid points lie from 0 to LengthX in steps of LengthX/(PointsX−1); for example, 10 mm and 5
// points give 0, 2.5, 5, 7.5 and 10. NearestRecords picks one buffered record for each point, and
// a negative index leaves that point undelivered.
void ScanEngine::PlaceLine(const LineMotion& motion) {
  const auto points = static_cast<std::size_t>(job_.PointsX);
  const double step = job_.PointsX < 2 ? 0.0 : static_cast<double>(job_.LengthX) / (job_.PointsX - 1);
  std::vector<double> places(points);
  for (std::size_t r = 0; r < points; ++r) places[r] = static_cast<double>(r) * step;
  const std::vector<std::int32_t> nearest = NearestRecords(motion, measurementCount_, places);
  placed_.assign(points, UndeliveredRecord(job_.DistanceMax));
  placedDelivered_.assign(points, 0);
  for (std::size_t r = 0; r < points; ++r) {
    if (nearest[r] < 0) continue;
    placed_[r] = lineBuffer_[static_cast<std::size_t>(nearest[r])];
    placedDelivered_[r] = delivered_[static_cast<std::size_t>(nearest[r])];
  }
}

// ---------------------------------------------------------------- point method

bool ScanEngine::PointMethod() {
  X().SetVelocity(X().WorkVelocity);
  // The first and last points of a line sit on the region's ends, so (PointsX−1) steps cover
  // exactly LengthX.
  const float xStep = job_.PointsX < 2 ? 0.0F : job_.LengthX / static_cast<float>(job_.PointsX - 1);
  const float yStep = job_.PointsY < 2 ? 0.0F : job_.WidthY / static_cast<float>(job_.PointsY - 1);
  // The context is taken once: xDirection_ never changes here, because every line is run in the
  // same direction.
  const PointContext context = PointContextNow();
  job_.Encoders.RestartX();
  job_.Encoders.RestartY();
  for (std::int32_t line = 0; line < job_.PointsY; ++line) {
    for (std::int32_t point = 0; point < job_.PointsX; ++point) {
      // The points of a line are stored where the line method stores its
      // records: a line towards +X fills the grid from its last column.
      const std::int32_t column = RecordForColumn(point, job_.PointsX, xDirection_);
      // Row-major index into the grid: line × PointsX + column.
      const std::size_t g = static_cast<std::size_t>(line) * static_cast<std::size_t>(job_.PointsX) +
                            static_cast<std::size_t>(column);
      FifoMeasurement record{};
      // A record that is spoiled is still stored, but it is counted as a loss.
      if (!fifowrapper::FifoReadMeasurement(&record)) {
        // A single measurement that fails is a bad point, not a question.
        record = UndeliveredRecord(job_.DistanceMax);
        ++scanLosses_.timedOut;
      } else if (RecordIsSpoiled(record, context)) {
        ++scanLosses_.spoiled;
      }
      StorePoint(job_, g, record, context, job_.Encoders, false, false);
      std::uint16_t words = 0;
      // Raw data is read only into the arrays AllocatePoints sized, that is, those whose raw flag
      // is set.
      if (g < job_.RawA.size()) {
        fifowrapper::FifoReadRawData(0, job_.RawA[g].data(),
                                     static_cast<std::int32_t>(jobfile::kRawRecordBytes), &words);
        fifowrapper::FifoGetError();
      }
      if (g < job_.RawB.size()) {
        fifowrapper::FifoReadRawData(1, job_.RawB[g].data(),
                                     static_cast<std::int32_t>(jobfile::kRawRecordBytes), &words);
        fifowrapper::FifoGetError();
      }
      // No move after the last point, so the stage ends each line exactly LengthX from where it
      // began.
      if (point < job_.PointsX - 1) {
        X().Move(static_cast<float>(xDirection_) * xStep, TMotorRefers::mrRelative, true);
      }
    }
    // Stop requests and table failures are checked once per line, not once per point.
    if (!GoesOn() || !TableStillOk()) return false;
    if (scanLosses_.Any()) station_.StatusList().SetInformation(LossesText(scanLosses_));
    ShowProgress(line + 1);
    if (line < job_.PointsY - 1) {
      if (!MoveY(yStep)) return false;
      // Returns X by the whole length, so the next line starts from the same side.
      X().Move(-static_cast<float>(xDirection_) * job_.LengthX, TMotorRefers::mrRelative, true);
      if (!TableStillOk()) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- stream handlers

void ScanEngine::OnStreamStart() {
  // Starts the line's move without waiting, so records arrive while the stage travels.
  // AcquireStream waits for the move once the stream ends.
  X().Move(static_cast<float>(xDirection_) * LineTravel(), TMotorRefers::mrRelative, false);
}

// Indexes start at 1 and each maps to slot index−1. An index below 1 is skipped and the stream
// goes on. An index past the buffer sets beyondLine_ and ends the stream. Filling the last slot
// also ends it; for example, with 1000 slots, index 1000 fills slot 999 and returns false.
bool ScanEngine::OnStreamRecord(std::int32_t index, const FifoMeasurement& record) {
  if (index < 1) return true;
  const std::int64_t slot = std::int64_t{index} - 1;
  const auto lineRecords = static_cast<std::int64_t>(lineBuffer_.size());
  if (slot >= lineRecords) {
    beyondLine_ = true;
    return false;
  }
  lineBuffer_[static_cast<std::size_t>(slot)] = record;
  delivered_[static_cast<std::size_t>(slot)] = 1;
  return slot + 1 < lineRecords;
}

void ScanEngine::OnStreamEnd(std::int32_t count) { measurementCount_ = count; }

// ---------------------------------------------------------------- helpers

void ScanEngine::ShowProgress(std::int32_t linesDone) {
  // Elapsed time since the scan started, from which the time left is estimated over the lines done
  // so far.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - scanStart_);
  TStatusList& list = station_.StatusList();
  list.SetTimeLeft(TimeLeftText(elapsed.count(), linesDone, job_.PointsY));
  list.SetProgress(ProgressText(linesDone, job_.PointsY));
}

// The Y move waits for the stage, so the next line starts from the new row.
bool ScanEngine::MoveY(float stepMm) {
  Y().Move(static_cast<float>(yDirection_) * stepMm, TMotorRefers::mrRelative, true);
  return TableStillOk();
}

bool ScanEngine::Failed() {
  status_ = TaskStatus::Failed;
  return false;
}

// A stop request sets the status to Stopped rather than Failed.
bool ScanEngine::GoesOn() {
  if (job_.RunState != kRunStopRequested) return true;
  status_ = TaskStatus::Stopped;
  return false;
}

// Any failure text from the table ends the scan as Failed once it has been shown.
bool ScanEngine::TableStillOk() {
  const std::string failure = station_.Table()->FailureText();
  if (failure.empty()) return true;
  // The records of a line the stage did not travel are not where the grid
  // says; what was stored before stays.
  messages_.ShowError(failure);
  return Failed();
}

PointContext ScanEngine::PointContextNow() {
  PointContext context;
  context.distanceMin = job_.DistanceMin;
  context.distanceMax = job_.DistanceMax;
  // Rejected records are trusted only on the microscope table.
  context.trustRejected = TableType() == kTableMicroscope;
  context.xDirection = xDirection_;
  context.yDirection = yDirection_;
  context.xPulsesPerMM = X().PulsesPerMM;
  context.yPulsesPerMM = Y().PulsesPerMM;
  context.xEdges = X().Edges;
  context.yEdges = Y().Edges;
  context.extendedExports = (station_.Capabilities() & kCapabilityJitterFilter) != 0;
  return context;
}

// Total X travel of a line. For example, a length of 10 with run-in 1 and run-out 1 gives 12.
float ScanEngine::LineTravel() const { return job_.LengthX + job_.RunIn + job_.RunOut; }

}  // namespace scanner
