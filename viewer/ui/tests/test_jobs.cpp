/*
 * Builds small grid jobs in memory for the viewer tests and saves them to disk, throwing on a
 * failed save so the calling test stops there.
 */
#include "test_jobs.h"

#include <chrono>
#include <stdexcept>

#include "jobfile/job_io.h"

namespace viewer_ui::testing {

jobfile::TJob MakeGridJob(std::int32_t pointsX, std::int32_t pointsY,
                          const std::function<float(int column, int line)>& height, std::uint8_t units) {
  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::time_point{});
  job.Name = "Grid";
  // One line makes a one-axis job; any other count makes a two-axis one.
  job.ScanTableKind = pointsY == 1 ? jobfile::kKindOneAxis : jobfile::kKindTwoAxes;
  job.ScanMode = jobfile::kScanModeTime;
  // Lengths span count minus one steps of 0.1, so 4 points give 0.3; the max keeps WidthY at 0
  // when there are 0 lines.
  job.LengthX = 0.1f * static_cast<float>(pointsX - 1);
  job.WidthY = 0.1f * static_cast<float>(std::max(0, pointsY - 1));
  job.SetPointsX(pointsX);
  job.SetPointsY(pointsY);
  job.UpdateStepX();
  job.UpdateStepY();
  job.Units = units;
  job.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
  for (int line = 0; line < pointsY; ++line) {
    for (int column = 0; column < pointsX; ++column) {
      job.Z.push_back(height(column, line));
      job.Snr.push_back(static_cast<std::uint8_t>((column + line) % 100));
      job.Total.push_back(static_cast<std::uint16_t>(1000 + column));
    }
  }
  return job;
}

QString WriteJob(jobfile::TJob job, const QString& path) {
  const jobfile::Status saved = jobfile::SaveToFile(job, path.toStdString());
  if (!saved) throw std::runtime_error(saved.error().Describe());
  return path;
}

}  // namespace viewer_ui::testing
