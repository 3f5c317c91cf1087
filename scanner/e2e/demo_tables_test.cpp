// The README's "try another table" recipe, run as a user runs it: the demo
// part's scan job for a table (station-demo-job --scan --table NAME), that
// table's shipped configuration pair, the station's clock sped up by
// STATION_CLOCK_SPEED (three times, not the recipe's ten: a busy test
// machine must not let the station's time outrun the drivers' time-outs
// while the scanner waits to be scheduled), and the scanner's batch run. The saved heights must
// show the plate and a raised feature of the part: a job placed beside the
// part, or a table moving the other way, measures the plate alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/wait.h>

#include "jobfile/job_io.h"
#include "station/demo_part.h"
#include "virtual_scanner.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using station::DemoPart;

struct TableCase {
  const char* table;
  const char* points;  // station-demo-job's points arguments: a small scan
  bool moves;          // false: no drive, every point is the same spot
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.table; }

const TableCase kTables[] = {
    {"2000-faulhaber", "--points-x 80", true},
    {"2000-pi500-1axis", "--points-x 80", true},
    {"3000-mini", "--points-x 40 --points-y 3", true},
    {"3000-acspl", "--points-x 40 --points-y 3", true},
    // Pulse mode: a record at every step only where the station's encoders
    // count what the table's motors count.
    {"3000-mini-escap", "--points-x 40 --points-y 3 --mode pulse", true},
    {"microscope-omega", "--points-x 24 --points-y 3", true},
    {"microscope-nanomotion", "--points-x 40 --points-y 3", true},
    {"1000", "--points-x 40", false},
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class DemoTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(DemoTable, ScansThePartWithTheShippedConfiguration) {
  const TableCase& c = GetParam();
  const ScratchFolder folder(std::string("demo-table-") + c.table);
  const fs::path source = SOURCE_DIR;
  const fs::path job = folder.Path() / "demo.job";
  const fs::path settings = folder.Path() / "settings";
  fs::create_directories(settings);
  fs::copy_file(source / "scanner/motion/configs" / (std::string(c.table) + ".ini"), settings / "scanner.ini");
  std::ofstream(settings / "scanner.ini", std::ios::app | std::ios::binary)
      << "WorkingDir=" << (folder.Path() / "work").string() << "/\r\n";

  ASSERT_EQ(Shell(Quoted(DEMO_JOB_PROGRAM) + " " + Quoted(job) + " --scan --table " + c.table + " " + c.points +
                  " >/dev/null"),
            0);
  const fs::path out = folder.Path() / "out.txt";
  const int exitCode = Shell("STATION_CLOCK_SPEED=3 " + Quoted(SCANNER_PROGRAM) + " --batch --station=virtual:" +
                             Quoted(source / "station/configs" / (std::string(c.table) + ".ini")) +
                             " --config-dir=" + Quoted(settings) + " " + Quoted(job) + " -r >" + Quoted(out) +
                             " 2>&1");
  ASSERT_EQ(exitCode, 0) << Slurp(out);

  jobfile::TJob measured;
  const jobfile::Status loaded = jobfile::LoadFromFile(measured, job);
  ASSERT_TRUE(loaded) << loaded.error().Describe();
  ASSERT_EQ(measured.Z.size(), static_cast<std::size_t>(measured.Points));
  const auto bad = std::count_if(measured.Z.begin(), measured.Z.end(), jobfile::IsBadZ);
  EXPECT_EQ(bad, 0) << "the whole region lies on the part";
  // The plate, within its roughness and the probe's noise on the flat (a
  // point on a step's edge may lie further off).
  constexpr double kPlateWithinMm = 0.01;
  const auto onPlate = std::count_if(measured.Z.begin(), measured.Z.end(), [](float z) {
    return std::fabs(static_cast<double>(z) - DemoPart::kBaseMm) < kPlateWithinMm;
  });
  const float high = *std::max_element(measured.Z.begin(), measured.Z.end());
  if (c.moves) {
    EXPECT_GT(onPlate, 0) << "no point on the plate";
    EXPECT_GT(high, DemoPart::kBaseMm + DemoPart::kStepMm * 0.75) << "no line crossed the block or the cap";
  } else {
    EXPECT_EQ(onPlate, measured.Points) << "a table without drives measures one spot on the plate";
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedTables, DemoTable, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableCase>& param) {
                           std::string name = param.param.table;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace e2e
