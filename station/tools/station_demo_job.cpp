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
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/program_guard.h"
#include "demo_scan_tables.h"
#include "jobfile/job.h"
#include "jobfile/job_io.h"
#include "station/demo_part.h"

namespace {

constexpr const char* kProgram = "station-demo-job";
constexpr const char* kUsage =
    "usage: station-demo-job OUT.job [--points-x N] [--points-y N] [--line]\n"
    "       station-demo-job OUT.job --scan [--table NAME] [--points-x N] [--points-y N]\n"
    "                        [--mode time|pulse|time-trigger] [--delivery buffer|stream]\n"
    "                        [--path saw|snake] [--frequency HZ]\n"
    "  Writes the virtual station's demo part as a job: sampled from the part\n"
    "  (321 x 241 points, or one line of it with --line), or with --scan the\n"
    "  unmeasured job a scanner runs over it on the scan table NAME (default\n"
    "  3000-thk: 200 x 150 points, time, buffer, saw, 240 Hz). N is 1..8192,\n"
    "  HZ 1..8000. --help, -h prints this text.\n";

constexpr std::int64_t kMaxPoints = 8192;
constexpr std::int64_t kMaxFrequencyHz = 8000;

int Refuse(std::string_view message) { return cli::RefuseUsage(kProgram, message, kUsage); }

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

namespace {

// The program; main runs it guarded.
int Run(int argc, char** argv) {
  std::string out;
  bool line = false;
  bool scan = false;
  std::optional<std::string> tableName;
  station::DemoScanChoices choices;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (cli::IsHelp(argument)) return cli::PrintHelp(kUsage);
    if (argument == "--line") {
      line = true;
      continue;
    }
    if (argument == "--scan") {
      scan = true;
      continue;
    }
    if (argument.empty() || argument[0] != '-') {
      if (!out.empty()) return Refuse("a second OUT.job \"" + std::string(argument) + "\": one job is written at a time");
      out = argument;
      continue;
    }
    const bool takesValue = argument == "--points-x" || argument == "--points-y" || argument == "--frequency" ||
                            argument == "--mode" || argument == "--delivery" || argument == "--path" ||
                            argument == "--table";
    if (!takesValue) {
      return Refuse(cli::ChoiceError("switch", argument,
                                     {"--points-x", "--points-y", "--line", "--scan", "--table", "--mode",
                                      "--delivery", "--path", "--frequency", "--help"}));
    }
    if (i + 1 >= argc) return Refuse(std::string(argument) + " needs a value");
    const std::string_view value = argv[++i];
    if (argument == "--points-x" || argument == "--points-y") {
      const std::optional<std::int64_t> count = cli::WholeNumber(value, 1, kMaxPoints);
      if (!count) return Refuse(cli::RangeError(argument, value, 1, kMaxPoints));
      (argument == "--points-x" ? choices.pointsX : choices.pointsY) = static_cast<std::int32_t>(*count);
    } else if (argument == "--table") {
      tableName = std::string(value);
    } else if (argument == "--frequency") {
      const std::optional<std::int64_t> hz = cli::WholeNumber(value, 1, kMaxFrequencyHz);
      if (!hz) return Refuse(cli::RangeError(argument, value, 1, kMaxFrequencyHz));
      choices.frequencyHz = static_cast<std::int32_t>(*hz);
    } else if (argument == "--mode") {
      const std::optional<std::size_t> mode = cli::Choice(value, {"time", "pulse", "time-trigger"});
      if (!mode) return Refuse(cli::ChoiceError(argument, value, {"time", "pulse", "time-trigger"}));
      choices.mode = static_cast<std::uint8_t>(*mode);
    } else if (argument == "--delivery") {
      const std::optional<std::size_t> delivery = cli::Choice(value, {"buffer", "stream"});
      if (!delivery) return Refuse(cli::ChoiceError(argument, value, {"buffer", "stream"}));
      choices.delivery = static_cast<std::uint8_t>(*delivery);
    } else {
      const std::optional<std::size_t> path = cli::Choice(value, {"saw", "snake"});
      if (!path) return Refuse(cli::ChoiceError(argument, value, {"saw", "snake"}));
      choices.path = static_cast<std::uint8_t>(*path);
    }
  }
  if (out.empty()) return Refuse("OUT.job is missing: the job file to write");
  if (!cli::IsJobFileName(out)) return Refuse("OUT.job \"" + out + "\" must be a job file name ending in .job");
  if (scan && line) return Refuse("--scan and --line do not go together: a scan job covers the whole part");
  if (!scan && (tableName || choices.frequencyHz)) {
    return Refuse(std::string(tableName ? "--table" : "--frequency") + " belongs to a scan job: add --scan");
  }

  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
  job.Application = "station-demo-job";
  job.CreatedBy = "station";
  job.LastModifiedBy = "station";
  if (scan) {
    const station::DemoScanTable* table =
        station::FindDemoScanTable(tableName.value_or(std::string(station::kDefaultDemoScanTable)));
    if (table == nullptr) {
      return Refuse("no scan table \"" + *tableName + "\"; the tables are " + station::DemoScanTableNames());
    }
    if (const auto refused = station::FillDemoScanJob(job, *table, choices)) return Refuse(*refused);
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

}  // namespace

int main(int argc, char** argv) {
  return cli::GuardedMain("station-demo-job", [&] { return Run(argc, argv); });
}
