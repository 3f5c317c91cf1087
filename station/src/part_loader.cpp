#include "station/part_loader.h"

#include <exception>

#include "jobfile/job_io.h"

namespace station {

PartLoadResult LoadJobPart(const std::string& path) {
  jobfile::Result<jobfile::TJob> loaded = jobfile::LoadJobFile(path);
  if (!loaded) return {nullptr, "The job file " + path + " cannot serve as a part: " + loaded.error().Describe()};
  const jobfile::TJob& job = *loaded;
  if (job.Z.empty()) return {nullptr, "The job file " + path + " holds no height map."};
  try {
    // A line job has no step across it; any step will do for one row.
    const double stepY = job.PointsY > 1 ? static_cast<double>(job.StepY) : 1.0;
    return {std::make_shared<GridPart>(job.PointsX, job.PointsY, job.StartX, job.StartY, job.StepX, stepY, job.Z),
            ""};
  } catch (const std::exception& error) {
    return {nullptr, "The job file " + path + " cannot serve as a part: " + error.what()};
  }
}

}  // namespace station
