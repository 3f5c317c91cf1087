// The scanner program brought into service headless on the virtual station,
// once for every shipped table configuration, and with the failures the
// operator meets most: no probe, no table controller, a probe that stops
// answering while the lenses are read. Each case is a process of its own,
// because the station is one per process as it is on a real bench.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace scanner {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The [Motion] section of a shipped station configuration.
std::string MotionSection(const fs::path& stationConfig) {
  const std::string text = Slurp(stationConfig);
  const std::size_t at = text.find("[Motion]");
  return at == std::string::npos ? std::string() : text.substr(at);
}

struct Outcome {
  int exitCode = -1;
  std::vector<std::string> rows;  // "Task | Status"
  std::string errors;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("scanner-startup-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "settings");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The station of the tests: a real clock five times as fast, no probe
  // state kept between runs, the family's controller.
  Outcome Run(const std::string& scannerSettings, const std::string& stationExtra,
              const std::string& motion) {
    std::ofstream(folder_ / "settings" / "scanner.ini") << scannerSettings;
    std::ofstream(folder_ / "station.ini")
        << "[Station]\nClock=Real\nClockSpeed=5\nStateFile=none\n"
        << stationExtra << "\n" << motion << "\n";
    const fs::path out = folder_ / "out.txt";
    const fs::path err = folder_ / "err.txt";
    const std::string command = std::string("'") + SCANNER_PROGRAM +
                                "' --batch --station=virtual:'" + (folder_ / "station.ini").string() +
                                "' --config-dir='" + (folder_ / "settings").string() + "' >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(Slurp(out));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t lastGap = line.find_last_of(' ');
      outcome.rows.push_back(line.substr(0, line.find("  ")) + " | " + line.substr(lastGap + 1));
    }
    outcome.errors = Slurp(err);
    return outcome;
  }

  fs::path folder_;
};

const char* const kFamilies[] = {
    "1000",          "2000-standard",          "2000-extended",        "2000-acspl-1axis",
    "2000-pi500-1axis", "2000-faulhaber",      "3000-thk",             "3000-mini",
    "3000-mini-escap", "3000-mini-short",       "3000-pi500",           "3000-cnc",
    "3000-acspl",    "microscope-omega",       "microscope-mm2000-dc", "microscope-mm2000-step15m",
    "microscope-nanomotion",
};

TEST_F(StartupTest, EveryShippedTableComesIntoServiceOnTheVirtualStation) {
  for (const char* family : kFamilies) {
    SCOPED_TRACE(family);
    const fs::path configs = SOURCE_DIR;
    const Outcome outcome =
        Run(Slurp(configs / "scanner/motion/configs" / (std::string(family) + ".ini")), "",
            MotionSection(configs / "station/configs" / (std::string(family) + ".ini")));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    ASSERT_FALSE(outcome.rows.empty());
    for (const std::string& row : outcome.rows) {
      EXPECT_NE(row.find(" | Completed"), std::string::npos) << row;
    }
    EXPECT_EQ(outcome.rows.back(), "Loading lens | Completed");
  }
}

TEST_F(StartupTest, EachFailingStepShowsItsStatusAndStopsTheSequence) {
  const std::string table3000 =
      "[OperatorSettings]\nProbePort=1\nType=3\nKind=0\nPort=1\nSwapAxis=0\n";
  const std::string acsSb = "[Motion]\nController=AcsSb\nUnitsPerMm=-2000\nComPort=1\n";
  struct Case {
    const char* name;
    std::string stationExtra;
    std::string motion;
    std::vector<std::string> rows;
    const char* error;  // part of standard error, or "" for none
  };
  const Case cases[] = {
      {"no probe board", "Boards=none\n", acsSb, {"Initializing probe | Failed"}, ""},
      {"no table controller", "", "[Motion]\nController=None\n",
       {"Initializing probe | Completed", "Initializing table | Failed"}, ""},
      // The probe answers start-up, the lens count and the first lens, then
      // nothing more.
      {"lens list that fails", "[Faults]\nMuteAfterCommands=18\n", acsSb,
       {"Initializing probe | Completed", "Initializing table | Completed",
        "Loading lens | Executing"},
       "warning: GetLens failed, error: 3, Error message :TimeOut."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Run(table3000, c.stationExtra, c.motion);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.rows, c.rows);
    EXPECT_NE(outcome.errors.find(c.error), std::string::npos) << outcome.errors;
  }
}

}  // namespace
}  // namespace scanner
