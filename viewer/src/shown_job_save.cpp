#include "viewer/shown_job_save.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "jobfile/job_io.h"

namespace viewer {

namespace {
// The quotient is within a unit or two of the last place of the height the
// load multiplied; a few neighbours either side always include it.
constexpr int kNeighboursTried = 4;
}  // namespace

float FileScaleHeight(float shown, float zFactor) {
  if (jobfile::IsBadZ(shown) || zFactor == 1.0f) return shown;
  const float quotient = static_cast<float>(static_cast<double>(shown) / static_cast<double>(zFactor));
  if (quotient * zFactor == shown) return quotient;
  float up = quotient;
  float down = quotient;
  for (int i = 0; i < kNeighboursTried; ++i) {
    up = std::nextafter(up, std::numeric_limits<float>::infinity());
    if (up * zFactor == shown) return up;
    down = std::nextafter(down, -std::numeric_limits<float>::infinity());
    if (down * zFactor == shown) return down;
  }
  // No file height gives this one (a filter made it): the nearest.
  return quotient;
}

jobfile::Status SaveShownJob(jobfile::TJob& job, const std::filesystem::path& path) {
  if (job.ZFactor == 1.0f || (job.DataFlags & jobfile::kDataZ) == 0) return jobfile::SaveToFile(job, path);
  if (job.ZFactor == 0.0f) {
    return jobfile::Error{jobfile::ErrorCode::InconsistentJob,
                          "The job cannot be saved: its Z factor is 0, so the heights it had in its file "
                          "are lost.",
                          {},
                          {}};
  }
  std::vector<float> fileHeights(job.Z.size());
  for (std::size_t i = 0; i < job.Z.size(); ++i) fileHeights[i] = FileScaleHeight(job.Z[i], job.ZFactor);
  // Swapped in and out rather than copied: the holder keeps pointing at the
  // job's array, which is the shown one again before anything reads it.
  job.Z.swap(fileHeights);
  jobfile::Status saved = jobfile::SaveToFile(job, path);
  job.Z.swap(fileHeights);
  return saved;
}

}  // namespace viewer
