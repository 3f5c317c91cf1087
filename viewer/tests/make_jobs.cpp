// Writes the job files the jobtool statistics, filter and level cases run
// on into the folder given.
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

// Six columns 0.5 mm apart by four lines 0.25 mm apart on the plane
// z = 1 + 0.25 x - 0.5 y (every height exact in float), one point bad.
jobfile::TJob TiltedMap() {
  jobfile::TJob job;
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.Name = "tilted map";
  job.LengthX = 2.5f;
  job.WidthY = 0.75f;
  job.SetPointsX(6);
  job.SetPointsY(4);
  job.DataFlags = jobfile::kDataZ;
  for (int line = 0; line < 4; ++line) {
    for (int column = 0; column < 6; ++column) {
      job.Z.push_back(line == 2 && column == 3 ? jobfile::kBadZ
                                                : 1.0f + 0.25f * 0.5f * static_cast<float>(column) -
                                                      0.5f * 0.25f * static_cast<float>(line));
    }
  }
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
  jobfile::TJob tilted = TiltedMap();
  jobfile::TJob allBad = SmallMap();
  allBad.Z.assign(allBad.Z.size(), jobfile::kBadZ);
  const jobfile::SaveOptions options = jobfile::ViewerSaveOptions();
  if (!jobfile::SaveToFile(small, folder / "small.job", options) ||
      !jobfile::SaveToFile(noSnr, folder / "heights_only.job", options) ||
      !jobfile::SaveToFile(tilted, folder / "tilted.job", options) ||
      !jobfile::SaveToFile(allBad, folder / "all_bad.job", options)) {
    std::fputs("viewer_make_jobs: cannot write the jobs\n", stderr);
    return 1;
  }
  return 0;
}
