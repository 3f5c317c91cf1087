// A profile saved as a job of one line.
#include "viewer/profile_job.h"

#include <cmath>

#include "jobfile/job_io.h"

namespace viewer {

// Builds a one-axis job holding the profile as a single line of count points. Descriptive and
// acquisition settings are copied from the source job. Signal saving, calibration, probe type and
// the macro are cleared.
jobfile::TJob MakeProfileJob(const TProfile& profile, const jobfile::TJob& source) {
  const TZHolder& holder = profile.Holder();
  const bool alongY = profile.Direction() == kAlongY;
  const std::int32_t count = std::max(0, holder.Points);
  const auto n = static_cast<std::size_t>(count);

  jobfile::TJob job;
  job.ScanTableKind = jobfile::kKindOneAxis;
  job.Name = source.Name;
  job.Time = source.Time;
  job.Date = source.Date;
  job.CreatedBy = source.CreatedBy;
  job.LastModifiedBy = source.LastModifiedBy;
  // The separating space is added only when the source has an application name; the description
  // below adds its line break the same way.
  job.Application = source.Application + (source.Application.empty() ? "" : " ") + "(Export)";
  job.Description = source.Description + (source.Description.empty() ? "" : "\r\n") +
                    "This job was exported from \"" + source.FileName + "\" file.";
  job.Power = source.Power;
  job.FinePower = source.FinePower;
  job.Frequency = source.Frequency;
  job.NScans = source.NScans;
  job.ChangePower = source.ChangePower;
  job.BestMeasurement = source.BestMeasurement;
  job.DistanceMax = source.DistanceMax;
  job.DistanceMin = source.DistanceMin;
  job.PowerGradient = source.PowerGradient;
  job.VelocityRate = source.VelocityRate;
  job.ScanMode = source.ScanMode;
  job.Lens = source.Lens;
  job.Units = source.Units;
  job.Protection = source.Protection;
  job.Password = source.Password;
  job.ProbeSN = source.ProbeSN;
  job.ProbeSNText = source.ProbeSNText;
  job.SaveSignal = 0;
  job.Calibration = 0;
  job.ProbeType = 0;
  job.RadiusFactor = source.RadiusFactor;
  job.MacroEnabled = 0;
  job.MacroFileName.clear();
  job.ScanPath = source.ScanPath;
  job.DeliveryMode = source.DeliveryMode;

  // The profile's own axis becomes the job's X axis, so an along-Y profile contributes its Y start
  // and width.
  job.StartX = alongY ? holder.StartY : holder.StartX;
  const float length = alongY ? holder.WidthY : holder.LengthX;
  const float step = alongY ? holder.StepY : holder.StepX;
  // The job length depends on the scan mode. Time mode keeps the profile length, pulse and
  // time-trigger modes add one step (length 10 with step 0.5 gives 10.5), and any other mode gives
  // 0.
  if (source.ScanMode == jobfile::kScanModeTime) {
    job.LengthX = length;
  } else if (source.ScanMode == jobfile::kScanModePulse || source.ScanMode == jobfile::kScanModeTimeTrigger) {
    job.LengthX = length + step;
  } else {
    job.LengthX = 0;
  }
  job.StartY = 0;
  job.WidthY = 1;
  job.SetPointsX(count);
  job.SetPointsY(1);

  // The viewer multiplies the stored heights by the Z factor when it opens
  // the job; the profile's heights have had it already.
  const bool scaled = std::isfinite(source.ZFactor) && source.ZFactor != 0.0f;
  job.ZFactor = scaled ? source.ZFactor : 1.0f;

  std::uint8_t flags = holder.DataFlags;
  // Copies the first n values when the flag is set. An array shorter than n clears the flag
  // instead, so the job never claims data it lacks.
  const auto take = [&](auto& into, const auto& from, std::uint8_t flag) {
    if ((flags & flag) == 0) return;
    if (from.size() < n) {
      flags &= static_cast<std::uint8_t>(~flag);
      return;
    }
    into.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n));
  };
  take(job.Z, holder.Z(), jobfile::kDataZ);
  take(job.Snr, holder.Snr(), jobfile::kDataSnr);
  take(job.Total, holder.Total(), jobfile::kDataTotal);
  // The job's X takes the distances along the profile, and its Y takes the coordinate across it.
  take(job.X, profile.Abscissae(), jobfile::kDataX);
  take(job.Y, alongY ? holder.X() : holder.Y(), jobfile::kDataY);
  if (holder.LineData().empty()) {
    flags &= static_cast<std::uint8_t>(~jobfile::kDataLine);
  } else if ((flags & jobfile::kDataLine) != 0) {
    job.LineData.assign(1, holder.LineData().front());
  }
  job.DataFlags = flags;
  // Divides each good height by the factor so that reopening, which multiplies by it, gives back
  // the profile's heights. Example: a factor of 2 stores a height of 8 as 4. Bad heights keep
  // their marker.
  if (scaled && job.ZFactor != 1.0f) {
    for (float& z : job.Z) {
      if (!jobfile::IsBadZ(z)) z /= job.ZFactor;
    }
  }

  // A raw signal is kept only when it is flagged and covers all n points, and RawFlags is rebuilt
  // from the signals kept.
  std::uint8_t raw = 0;
  if ((holder.RawFlags & jobfile::kRawA) != 0 && holder.RawA().size() >= n) {
    job.RawA.assign(holder.RawA().begin(), holder.RawA().begin() + static_cast<std::ptrdiff_t>(n));
    raw |= jobfile::kRawA;
  }
  if ((holder.RawFlags & jobfile::kRawB) != 0 && holder.RawB().size() >= n) {
    job.RawB.assign(holder.RawB().begin(), holder.RawB().begin() + static_cast<std::ptrdiff_t>(n));
    raw |= jobfile::kRawB;
  }
  job.RawFlags = raw;
  return job;
}

// Builds the job and returns SaveToFile's status unchanged.
jobfile::Status SaveProfileAsJob(const TProfile& profile, const jobfile::TJob& source,
                                 const std::filesystem::path& path) {
  jobfile::TJob job = MakeProfileJob(profile, source);
  return jobfile::SaveToFile(job, path);
}

}  // namespace viewer
