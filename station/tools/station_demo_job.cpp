// Writes the station's demo part as a job file, either sampled on a grid
// straight from the world model (a quick part to open in the viewer without
// running a scan), or as the unmeasured scan job a scanner runs over it.
//
//   station-demo-job OUT.job [--points-x N] [--points-y N] [--line]
//   station-demo-job OUT.job --scan [--table NAME] [--points-x N] [--points-y N]
//                    [--mode time|pulse|time-trigger] [--delivery buffer|stream]
//                    [--path saw|snake] [--frequency HZ]
//
// --line writes one line along X through the spherical cap and the block
// (a profile job); otherwise the whole 40 x 30 mm region (an area job).
//
// --scan writes the job definition for the scan table NAME (one of the
// configuration pairs; default 3000-thk: 200 x 150 points over the whole
// part at 240 Hz), in that table's coordinates and direction, at a line
// velocity its X motor allows (demo_scan_tables.h), Time mode, Buffer
// delivery, Saw path and lens 1's default power. Without --frequency the
// frequency follows the points, so the line velocity stays the table's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "demo_scan_tables.h"
#include "jobfile/job.h"
#include "jobfile/job_io.h"
#include "station/demo_part.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: station-demo-job OUT.job [--points-x N] [--points-y N] [--line]\n"
               "       station-demo-job OUT.job --scan [--table NAME] [--points-x N] [--points-y N]\n"
               "                        [--mode time|pulse|time-trigger] [--delivery buffer|stream]\n"
               "                        [--path saw|snake] [--frequency HZ]\n");
  return 2;
}

bool ReadCount(const char* text, std::int32_t low, std::int32_t high, std::int32_t& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

// The index of text among names, or nothing.
template <std::size_t N>
std::optional<std::uint8_t> ReadChoice(std::string_view text, const std::string_view (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (text == names[i]) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

void FillSampled(jobfile::TJob& job, bool line, std::int32_t pointsX, std::int32_t pointsY) {
  using station::DemoPart;
  const DemoPart part;
  constexpr double kProfileYMm = DemoPart::kCapCentreYMm;
  job.Name = line ? "Demo part profile" : "Demo part";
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
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string out;
  bool line = false;
  bool scan = false;
  std::optional<std::string_view> tableName;
  station::DemoScanChoices choices;
  static constexpr std::string_view kModes[] = {"time", "pulse", "time-trigger"};
  static constexpr std::string_view kDeliveries[] = {"buffer", "stream"};
  static constexpr std::string_view kPaths[] = {"saw", "snake"};
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    std::int32_t count = 0;
    if (argument == "--line") {
      line = true;
    } else if (argument == "--scan") {
      scan = true;
    } else if (argument == "--table" && hasValue) {
      tableName = argv[++i];
    } else if (argument == "--points-x" && hasValue) {
      if (!ReadCount(argv[++i], 1, 8192, count)) return Usage();
      choices.pointsX = count;
    } else if (argument == "--points-y" && hasValue) {
      if (!ReadCount(argv[++i], 1, 8192, count)) return Usage();
      choices.pointsY = count;
    } else if (argument == "--frequency" && hasValue) {
      if (!ReadCount(argv[++i], 1, 8000, count)) return Usage();
      choices.frequencyHz = count;
    } else if (argument == "--mode" && hasValue) {
      const auto mode = ReadChoice(argv[++i], kModes);
      if (!mode) return Usage();
      choices.mode = *mode;
    } else if (argument == "--delivery" && hasValue) {
      const auto delivery = ReadChoice(argv[++i], kDeliveries);
      if (!delivery) return Usage();
      choices.delivery = *delivery;
    } else if (argument == "--path" && hasValue) {
      const auto path = ReadChoice(argv[++i], kPaths);
      if (!path) return Usage();
      choices.path = *path;
    } else if (argument[0] != '-' && out.empty()) {
      out = argument;
    } else {
      return Usage();
    }
  }
  const bool scanOnly = tableName || choices.frequencyHz;
  if (out.empty() || (scan && line) || (scanOnly && !scan)) return Usage();

  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
  job.Application = "station-demo-job";
  job.CreatedBy = "station";
  job.LastModifiedBy = "station";
  if (scan) {
    const station::DemoScanTable* table =
        station::FindDemoScanTable(tableName.value_or(station::kDefaultDemoScanTable));
    if (table == nullptr) {
      std::fprintf(stderr, "station-demo-job: no scan table \"%.*s\"; the tables are %s\n",
                   static_cast<int>(tableName->size()), tableName->data(), station::DemoScanTableNames().c_str());
      return 2;
    }
    if (const auto refused = station::FillDemoScanJob(job, *table, choices)) {
      std::fprintf(stderr, "station-demo-job: %s\n", refused->c_str());
      return 2;
    }
  } else {
    FillSampled(job, line, choices.pointsX.value_or(321), choices.pointsY.value_or(241));
  }
  const jobfile::Status saved = jobfile::SaveToFile(job, out);
  if (!saved) {
    std::fprintf(stderr, "station-demo-job: %s\n", saved.error().Describe().c_str());
    return 1;
  }
  if (scan) {
    std::printf("%s: %d x %d points at %d Hz, StartX %g mm, StartY %g mm, not measured yet\n", job.FileName.c_str(),
                job.PointsX, job.PointsY, job.Frequency, static_cast<double>(job.StartX),
                static_cast<double>(job.StartY));
  } else {
    std::printf("%s: %d x %d points\n", job.FileName.c_str(), job.PointsX, job.PointsY);
  }
  return 0;
}
