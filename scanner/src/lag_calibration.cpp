// The lag calibration: the job's first line scanned forwards and back in
// Time mode, and the lag at which the two runs agree.
#include <cmath>
#include <limits>

#include "jobfile/job.h"
#include "scanner/motion/motor.h"
#include "scanner/motion/scan_table.h"
#include "scanner/scan_engine.h"

namespace scanner {
namespace {

// A line must rise and fall by more than this where both runs saw it to
// show where its records lie; the probe's noise is well below it.
constexpr double kLeastReliefMm = 0.005;

// The job's fields the calibration changes, put back when it ends.
struct KeptJobFields {
  explicit KeptJobFields(TJob& job)
      : job_(job),
        mode_(job.ScanMode),
        path_(job.ScanPath),
        delivery_(job.DeliveryMode),
        raw_(job.RawFlags),
        pointsY_(job.PointsY),
        widthY_(job.WidthY) {}
  ~KeptJobFields() {
    job_.ScanMode = mode_;
    job_.ScanPath = path_;
    job_.DeliveryMode = delivery_;
    job_.RawFlags = raw_;
    job_.SetPointsY(pointsY_);
    job_.WidthY = widthY_;
  }
  KeptJobFields(const KeptJobFields&) = delete;
  KeptJobFields& operator=(const KeptJobFields&) = delete;

 private:
  TJob& job_;
  std::uint8_t mode_, path_, delivery_, raw_;
  std::int32_t pointsY_;
  float widthY_;
};

std::vector<double> HeightsOf(const std::vector<FifoMeasurement>& records, const PointContext& context) {
  std::vector<double> heights;
  heights.reserve(records.size());
  for (const FifoMeasurement& record : records) {
    heights.push_back(RecordIsMeasured(record, context)
                          ? static_cast<double>(context.distanceMax) - static_cast<double>(record.Distance)
                          : std::numeric_limits<double>::quiet_NaN());
  }
  return heights;
}

}  // namespace

std::optional<double> ScanEngine::CalibrateLag(double maxLagS) {
  TScanTable* table = station_.Table();
  if (table == nullptr || !table->XMotor || !table->YMotor) {
    messages_.ShowError(kNoTableMessage);
    return std::nullopt;
  }
  const KeptJobFields kept(job_);
  job_.ScanMode = jobfile::kScanModeTime;
  job_.ScanPath = jobfile::kScanPathSnake;
  job_.DeliveryMode = jobfile::kDeliveryBuffer;
  job_.RawFlags = 0;
  job_.SetPointsY(2);
  job_.WidthY = 0;
  job_.RunIn = job_.RunOut = 0;
  lineVelocity_ = LineVelocity(job_.LengthX, job_.PointsX, job_.Frequency);
  if (VelocityRefused(TableType(), TableKind(), lineVelocity_, X().MaxVelocity, 0)) {
    job_.VelocityRefusal = VelocityExcess{lineVelocity_, X().MaxVelocity};
    messages_.ShowWarning(kVelocityTooHighMessage);
    return std::nullopt;
  }
  if (const std::optional<std::string> refusal = RefusalOfScan(false)) {
    messages_.ShowError(*refusal);
    return std::nullopt;
  }
  job_.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
  job_.RunState = kRunRunning;
  calibrationLagS_ = maxLagS;
  calibrationLines_.clear();
  const bool scanned = ApplyPower() != StepOutcome::Declined && ApplyFrequency() != StepOutcome::Declined &&
                       MoveToTarget() && Scan() == TaskStatus::Completed;
  calibrationLagS_.reset();
  job_.RunState = kRunIdle;
  MoveToTarget();
  if (!scanned || calibrationLines_.size() != 2) {
    messages_.ShowError("The calibration line could not be scanned; the lag was not changed.");
    return std::nullopt;
  }
  LineMotion motion;
  motion.velocityMmPerS = static_cast<double>(lineVelocity_);
  motion.accelerationMmPerS2 = static_cast<double>(station_.TimeLag().AccelerationMmPerS2);
  motion.travelMm = static_cast<double>(job_.LengthX);
  motion.periodS = static_cast<double>(*MeasurementPeriod(PeriodInputsFor(jobfile::kScanModeTime))) * 1e-6;
  const PointContext context = PointContextNow();
  const std::optional<double> lag = LagOfLines(motion, HeightsOf(calibrationLines_[0], context),
                                               HeightsOf(calibrationLines_[1], context), maxLagS, kLeastReliefMm);
  calibrationLines_.clear();
  FreePoints();
  if (lag) {
    TTimeLag& stored = station_.TimeLag();
    stored.DelayUs = static_cast<std::int32_t>(std::lround(*lag * 1e6));
    stored.Write(station_.TableType(), station_.TableKind(), messages_);
  } else {
    messages_.ShowError(
        "The calibration line shows no height feature that the runs forwards and back could be matched "
        "on.\r\nPlease place the line across a step, a slope or an edge of the part; the lag was not "
        "changed.");
  }
  return lag;
}

}  // namespace scanner
