// Writes the job files the jobtool statistics and filter cases run on into
// the folder given.
#include <cstdio>
#include <filesystem>

#include "jobfile/job.h"
#include "jobfile/job_io.h"

namespace {

// Three columns by two lines, the last point bad.
jobfile::TJob SmallMap() {
  jobfile::TJob job;
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.Name = "small map";
  job.LengthX = 2;
  job.WidthY = 1;
  job.SetPointsX(3);
  job.SetPointsY(2);
  job.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
  job.Z = {1, 2, 3, 4, 5, jobfile::kBadZ};
  job.Snr = {10, 20, 30, 40, 51, 200};
  job.Total = {100, 200, 300, 400, 500, 600};
  return job;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: viewer_make_jobs FOLDER\n", stderr);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  jobfile::TJob small = SmallMap();
  jobfile::TJob noSnr = SmallMap();
  noSnr.DataFlags = jobfile::kDataZ;
  noSnr.Snr.clear();
  noSnr.Total.clear();
  jobfile::TJob allBad = SmallMap();
  allBad.Z.assign(allBad.Z.size(), jobfile::kBadZ);
  const jobfile::SaveOptions options = jobfile::ViewerSaveOptions();
  if (!jobfile::SaveToFile(small, folder / "small.job", options) ||
      !jobfile::SaveToFile(noSnr, folder / "heights_only.job", options) ||
      !jobfile::SaveToFile(allBad, folder / "all_bad.job", options)) {
    std::fputs("viewer_make_jobs: cannot write the jobs\n", stderr);
    return 1;
  }
  return 0;
}
