// Writes the station's demo part as a job file, sampled on a grid straight
// from the world model: a quick part to open in the viewer without running
// a scan.
//
//   station-demo-job OUT.job [--points-x N] [--points-y N] [--line]
//
// --line writes one line along X through the spherical cap and the block
// (a profile job); otherwise the whole 40 x 30 mm region (an area job).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jobfile/job.h"
#include "jobfile/job_io.h"
#include "station/demo_part.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: station-demo-job OUT.job [--points-x N] [--points-y N] [--line]\n");
  return 2;
}

bool ReadCount(const char* text, std::int32_t& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 8192) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string out;
  std::int32_t pointsX = 321;
  std::int32_t pointsY = 241;
  bool line = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--line") == 0) {
      line = true;
    } else if (std::strcmp(argument, "--points-x") == 0 && i + 1 < argc) {
      if (!ReadCount(argv[++i], pointsX)) return Usage();
    } else if (std::strcmp(argument, "--points-y") == 0 && i + 1 < argc) {
      if (!ReadCount(argv[++i], pointsY)) return Usage();
    } else if (argument[0] != '-' && out.empty()) {
      out = argument;
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();

  using station::DemoPart;
  const DemoPart part;
  constexpr double kProfileYMm = DemoPart::kCapCentreYMm;
  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
  job.Name = line ? "Demo part profile" : "Demo part";
  job.Application = "station-demo-job";
  job.CreatedBy = "station";
  job.LastModifiedBy = "station";
  job.Description = "The virtual station's demo part, sampled from the world model.";
  job.ScanTableKind = line ? jobfile::kKindOneAxis : jobfile::kKindTwoAxes;
  job.ScanMode = jobfile::kScanModeTime;
  job.StartX = 0;
  job.LengthX = static_cast<float>(DemoPart::kRegionWidthMm);
  job.StartY = line ? static_cast<float>(kProfileYMm) : 0.0f;
  job.WidthY = line ? 0.0f : static_cast<float>(DemoPart::kRegionDepthMm);
  if (line) pointsY = 1;
  job.SetPointsX(pointsX);
  job.SetPointsY(pointsY);
  job.UpdateStepX();
  job.UpdateStepY();
  job.DistanceMax = 1.0f;
  job.DistanceMin = 0.0f;
  job.Lens = "Demo";
  job.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;

  const auto points = static_cast<std::size_t>(job.Points);
  job.Z.resize(points);
  job.Snr.resize(points);
  job.Total.resize(points);
  for (std::int32_t row = 0; row < pointsY; ++row) {
    const double yMm = line ? kProfileYMm : row * static_cast<double>(job.StepY);
    for (std::int32_t column = 0; column < pointsX; ++column) {
      const double xMm = column * static_cast<double>(job.StepX);
      const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(pointsX) +
                                static_cast<std::size_t>(column);
      const std::optional<double> height = part.HeightAtMm(xMm, yMm);
      job.Z[index] = height ? static_cast<float>(*height) : jobfile::kBadZ;
      // A plausible signal: strong on the flat plate, weaker on slopes is
      // the probe model's business; here only the values' ranges matter.
      job.Snr[index] = static_cast<std::uint8_t>(height ? 80 + (index * 7) % 20 : 0);
      job.Total[index] = static_cast<std::uint16_t>(height ? 9000 + (index * 13) % 2000 : 0);
    }
  }
  const jobfile::Status saved = jobfile::SaveToFile(job, out);
  if (!saved) {
    std::fprintf(stderr, "station-demo-job: %s\n", saved.error().Describe().c_str());
    return 1;
  }
  std::printf("%s: %d x %d points\n", job.FileName.c_str(), pointsX, pointsY);
  return 0;
}
