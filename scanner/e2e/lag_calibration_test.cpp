// The Time-mode lag calibration run as the operator runs it
// (scanner --batch --calibrate-lag LINE.job), on stations whose drives
// start a commanded move a configured time late: the lag it finds grows
// by that delay, to within one record period, at every line velocity,
// and is stored in the settings of the table.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>

#include "jobfile/job_io.h"
#include "scanner/settings_ini.h"
#include "virtual_scanner.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Calibration {
  int exitCode = -1;
  std::string said;
  double lagMs = -1;
  std::string stored;  // DelayUs in the table's section afterwards
};

// A line across the steep part's ramp, groove, block and cap.
fs::path WriteLine(const fs::path& folder, std::int32_t frequencyHz) {
  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
  job.Name = "lag line";
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.StartX = 27.35F;  // the table's lines start towards -X
  job.LengthX = 24.0F;
  job.StartY = 9.7F;
  job.WidthY = 0;
  job.ScanMode = jobfile::kScanModeTime;
  job.SetPointsX(60);
  job.SetPointsY(1);
  job.UpdateStepX();
  job.UpdateStepY();
  job.Frequency = frequencyHz;
  job.Power = 40;
  job.FinePower = 20;
  job.DistanceMin = 2.0F;
  job.DistanceMax = 3.0F;
  const fs::path file = folder / "line.job";
  EXPECT_TRUE(jobfile::SaveToFile(job, file));
  return file;
}

Calibration Calibrate(std::int32_t delayMs, std::int32_t frequencyHz) {
  const ScratchFolder folder("lag-" + std::to_string(delayMs) + "-" + std::to_string(frequencyHz));
  const fs::path settings = folder.Path() / "settings";
  fs::create_directories(settings);
  std::ofstream(settings / "scanner.ini", std::ios::binary)
      << ScannerSettingsText(folder.Path() / "work");
  const fs::path station = folder.Path() / "station.ini";
  std::ofstream(station, std::ios::binary)
      << "[Station]\nClock=Real\nClockSpeed=" << static_cast<int>(kClockSpeed)
      << "\nStateFile=none\n[Part]\nShape=Steep\nX=3.3\nY=2.7\n[Stage]\nPulsesPerMm=2000\nStartDelayMs=" << delayMs
      << "\n[Motion]\nController=AcsSb\nUnitsPerMm=-2000\nComPort=1\n";
  const fs::path job = WriteLine(folder.Path(), frequencyHz);
  const fs::path out = folder.Path() / "out.txt";
  const std::string command = std::string("'") + SCANNER_PROGRAM + "' --batch --station=virtual:'" + station.string() +
                              "' --config-dir='" + settings.string() + "' --calibrate-lag '" + job.string() +
                              "' >'" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  Calibration result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.said = Slurp(out);
  const std::size_t at = result.said.find("Time-mode lag of table 3-0: ");
  if (at != std::string::npos) result.lagMs = std::strtod(result.said.c_str() + at + 28, nullptr);
  result.stored = scanner::TZarventIniFile(settings / "scanner.ini").ReadString("TimeLag 3-0", "DelayUs", "");
  return result;
}

TEST(LagCalibration, FindsTheDrivesDelayWithinOneRecordPeriod) {
  struct Case {
    std::int32_t frequencyHz;  // 60 points over 24 mm: the line velocity is 0.4 mm x this
    std::int32_t delayMs;
  };
  const Case cases[] = {{10, 0}, {10, 80}, {10, 250}, {25, 0}, {25, 80}, {25, 250}};
  std::map<std::int32_t, double> ownLagMs;  // the host's own lag, with no delay, per frequency
  for (const Case& c : cases) {
    const std::string name =
        std::to_string(c.frequencyHz) + " Hz, drive delay " + std::to_string(c.delayMs) + " ms";
    SCOPED_TRACE(name);
    const Calibration found = Calibrate(c.delayMs, c.frequencyHz);
    ASSERT_EQ(found.exitCode, 0) << found.said;
    ASSERT_GE(found.lagMs, 0) << found.said;
    std::printf("%s: lag %.1f ms\n", name.c_str(), found.lagMs);
    EXPECT_FALSE(found.stored.empty()) << "the lag is stored for the table";
    EXPECT_NEAR(std::strtod(found.stored.c_str(), nullptr) / 1000.0, found.lagMs, 0.1);
    const double periodMs = 1000.0 / c.frequencyHz;
    if (c.delayMs == 0) {
      ownLagMs[c.frequencyHz] = found.lagMs;
      EXPECT_LT(found.lagMs, periodMs + 50.0) << "the host's own lag";
      continue;
    }
    EXPECT_NEAR(found.lagMs - ownLagMs[c.frequencyHz], c.delayMs, periodMs);
  }
}

TEST(LagCalibration, AFlatLineIsRefusedAndNothingIsStored) {
  // The line runs along the plate beyond the part: nothing to match.
  const ScratchFolder folder("lag-flat");
  const fs::path settings = folder.Path() / "settings";
  fs::create_directories(settings);
  std::ofstream(settings / "scanner.ini", std::ios::binary) << ScannerSettingsText(folder.Path() / "work");
  const fs::path station = folder.Path() / "station.ini";
  std::ofstream(station, std::ios::binary)
      << "[Station]\nClock=Real\nClockSpeed=" << static_cast<int>(kClockSpeed)
      << "\nStateFile=none\n[Part]\nShape=Steep\nX=3.3\nY=40\n[Stage]\nPulsesPerMm=2000\n"
         "[Motion]\nController=AcsSb\nUnitsPerMm=-2000\nComPort=1\n";
  const fs::path job = WriteLine(folder.Path(), 25);
  const fs::path out = folder.Path() / "out.txt";
  const std::string command = std::string("'") + SCANNER_PROGRAM + "' --batch --station=virtual:'" + station.string() +
                              "' --config-dir='" + settings.string() + "' --calibrate-lag '" + job.string() +
                              "' >'" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << Slurp(out);
  EXPECT_NE(Slurp(out).find("shows no height feature"), std::string::npos) << Slurp(out);
  EXPECT_EQ(scanner::TZarventIniFile(settings / "scanner.ini").ReadString("TimeLag 3-0", "DelayUs", ""), "");
}

}  // namespace
}  // namespace e2e
