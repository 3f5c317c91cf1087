/*
 * Keeps a job's derived grid values in step with its point counts and sizes, and stamps a new job
 * with the local date and time. SetPointsX and SetPointsY each store their count, recompute Points
 * and then the step on their own axis, so StepX and StepY are only as current as the last setter
 * or Update call. Clear resets the job to a default TJob but keeps its power settings.
 */
#include "jobfile/job.h"

#include <cmath>
#include <ctime>


namespace jobfile {

void TJob::Clear() {
  // Power and FinePower are saved before the reset and put back after it; every other field takes
  // its default.
  const std::int32_t power = Power;
  const std::int32_t finePower = FinePower;
  *this = TJob{};
  Power = power;
  FinePower = finePower;
}

void TJob::SetPointsX(std::int32_t pointsX) {
  PointsX = pointsX;
  // The product is formed in 64 bits before it is narrowed to Points.
  Points = static_cast<std::int32_t>(std::int64_t{PointsX} * PointsY);
  UpdateStepX();
}

void TJob::SetPointsY(std::int32_t pointsY) {
  PointsY = pointsY;
  Points = static_cast<std::int32_t>(std::int64_t{PointsX} * PointsY);
  UpdateStepY();
}

// With fewer than two points the step is the whole length; any scan mode other than the three
// handled leaves StepX as it was.
void TJob::UpdateStepX() {
  if (PointsX < 2) {
    StepX = LengthX;
  } else if (ScanMode == kScanModeTime) {
    // Time mode puts points on both ends of the length: LengthX 10 with PointsX 5 gives a step of
    // 2.5, while pulse and time-trigger modes divide by PointsX and give 2.
    StepX = static_cast<float>(static_cast<double>(LengthX) / (PointsX - 1));
  } else if (ScanMode == kScanModePulse || ScanMode == kScanModeTimeTrigger) {
    StepX = static_cast<float>(static_cast<double>(LengthX) / PointsX);
  }
}

void TJob::UpdateStepY() {
  StepY = PointsY < 2 ? WidthY : static_cast<float>(static_cast<double>(WidthY) / (PointsY - 1));
}

DateTimeParts ToDateTime(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Days from 30 December 1899 to the local calendar day.
  const sys_days day = year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
  const sys_days epoch = year{1899} / December / 30;
  // Date counts whole local days since 30 December 1899 and Time is the elapsed fraction of that
  // day: 31 December 1899 at 18:00 local gives Date 1 and Time 0.75.
  const double secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  return {static_cast<double>((day - epoch).count()), secondsOfDay / 86400.0};
}

TJob MakeJob(std::chrono::system_clock::time_point now) {
  TJob job;
  const DateTimeParts parts = ToDateTime(now);
  job.Date = parts.Date;
  job.Time = parts.Time;
  return job;
}

}  // namespace jobfile
