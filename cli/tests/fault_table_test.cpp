// Faults and bad input met by the programs as a user starts them: each row
// says how the program ends, what it says, and what becomes of every file
// it touches. A refused run leaves every file as it was and no temporary
// behind; a run that succeeds replaces its output whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "program_run.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using test::Expand;
using test::Names;
using test::Outcome;
using test::RunOptions;
using test::RunProgram;
using test::Slurp;

// What a file involved in a run is afterwards.
enum class After {
  Unchanged,  // byte for byte what it was
  Replaced,   // other bytes than before, the whole of them (the row checks the content)
};

struct FileCheck {
  std::string name;  // in the row's folder
  After after;
};

struct Row {
  const char* name;
  std::string program;
  std::vector<std::string> arguments;  // "{dir}" is the row's folder
  std::function<void(const fs::path& folder)> setUp;
  int exitCode;
  std::string said;  // found on standard error, or standard output for exit 0
  std::vector<FileCheck> files;
  // Files the run may add to the folder (besides those above).
  std::set<std::string> added = {};
  std::vector<std::string> environment = {};
  RunOptions limits = {};
};

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class FaultTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = fs::path(::testing::TempDir()) / ("fault-table-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_);
    const Outcome made = RunProgram(DEMO_JOB_PROGRAM, {(base_ / "demo.job").string(), "--points-x", "40",
                                                       "--points-y", "30"},
                                    {}, base_);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    demoJob_ = Slurp(base_ / "demo.job");
    // A second, different job to stand for the file a run may overwrite.
    const Outcome other = RunProgram(DEMO_JOB_PROGRAM, {(base_ / "other.job").string(), "--points-x", "20",
                                                        "--points-y", "10"},
                                     {}, base_);
    ASSERT_EQ(other.exitCode, 0) << other.err;
    otherJob_ = Slurp(base_ / "other.job");
  }
  static void TearDownTestSuite() { fs::remove_all(base_); }

  // Each row in a folder of its own: its files, the program's run, and
  // every file compared with what it was.
  static void Check(const std::vector<Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Row& row = rows[i];
      SCOPED_TRACE(row.name);
      const fs::path folder = base_ / ("row-" + std::to_string(i));
      fs::create_directories(folder);
      if (row.setUp) row.setUp(folder);
      std::vector<std::string> before;
      for (const FileCheck& file : row.files) before.push_back(Slurp(folder / file.name));
      const std::set<std::string> namesBefore = Names(folder);

      std::vector<std::string> arguments;
      for (const std::string& argument : row.arguments) arguments.push_back(Expand(argument, folder));
      std::vector<std::string> environment;
      for (const std::string& variable : row.environment) environment.push_back(Expand(variable, folder));
      const Outcome outcome = RunProgram(row.program, arguments, environment, folder, row.limits);
      const std::string told = "stdout:\n" + outcome.out + "\nstderr:\n" + outcome.err;

      EXPECT_FALSE(outcome.timedOut) << "the program did not end\n" << told;
      EXPECT_EQ(outcome.exitCode, row.exitCode) << told;
      const std::string& channel = row.exitCode == 0 ? outcome.out : outcome.err;
      EXPECT_NE(channel.find(Expand(row.said, folder)), std::string::npos)
          << "expected \"" << Expand(row.said, folder) << "\"\n" << told;
      for (std::size_t f = 0; f < row.files.size(); ++f) {
        const std::string now = Slurp(folder / row.files[f].name);
        if (row.files[f].after == After::Unchanged) {
          EXPECT_TRUE(now == before[f]) << row.files[f].name << " changed\n" << told;
        } else {
          EXPECT_FALSE(now == before[f]) << row.files[f].name << " was not replaced\n" << told;
        }
      }
      std::set<std::string> expected = namesBefore;
      expected.insert(row.added.begin(), row.added.end());
      EXPECT_EQ(Names(folder), expected) << "files left or lost\n" << told;
    }
  }

  static inline fs::path base_;
  static inline std::string demoJob_;
  static inline std::string otherJob_;
};

// The demo job, cut short after `bytes` bytes or with its header spoiled.
std::string CutShort(const std::string& job, std::size_t bytes) { return job.substr(0, bytes); }

TEST_F(FaultTable, DamagedJobsAreRefusedAndNothingIsWritten) {
  const std::string jobtool = JOBTOOL_PROGRAM;
  const std::string viewer = VIEWER_PROGRAM;
  const std::string shortJob = CutShort(demoJob_, 1000);
  const auto damaged = [shortJob, other = otherJob_](const fs::path& folder) {
    Write(folder / "damaged.job", shortJob);
    Write(folder / "out.job", other);
    Write(folder / "out.png", "an older picture");
  };
  const std::string cut = "This is not a valid job file. (the Z block needs bytes 632 to ";
  const std::vector<Row> rows = {
      {"jobtool info, a job cut short", jobtool, {"info", "{dir}/damaged.job"}, damaged, 1, cut,
       {{"damaged.job", After::Unchanged}}},
      {"jobtool convert from a job cut short over another job", jobtool,
       {"convert", "{dir}/damaged.job", "{dir}/out.job"}, damaged, 1, cut,
       {{"damaged.job", After::Unchanged}, {"out.job", After::Unchanged}}},
      {"jobtool filter from a job cut short over another job", jobtool,
       {"filter", "median", "3", "1", "all", "{dir}/damaged.job", "{dir}/out.job"}, damaged, 1, cut,
       {{"damaged.job", After::Unchanged}, {"out.job", After::Unchanged}}},
      {"jobtool level from a job cut short over another job", jobtool,
       {"level", "plane", "{dir}/damaged.job", "{dir}/out.job"}, damaged, 1, cut,
       {{"damaged.job", After::Unchanged}, {"out.job", After::Unchanged}}},
      {"viewer render from a job cut short over a picture", viewer,
       {"--batch", "{dir}/damaged.job", "--render", "{dir}/out.png"}, damaged, 1, "damaged.job was not opened",
       {{"damaged.job", After::Unchanged}, {"out.png", After::Unchanged}}},
      {"jobtool info, a file that is no job", jobtool, {"info", "{dir}/out.png"}, damaged, 1,
       "This is not a valid job file.", {{"out.png", After::Unchanged}}},
  };
  Check(rows);
}

TEST_F(FaultTable, GoodRunsReplaceTheirOutputWhole) {
  const std::string jobtool = JOBTOOL_PROGRAM;
  const std::string viewer = VIEWER_PROGRAM;
  const auto existing = [demo = demoJob_, other = otherJob_](const fs::path& folder) {
    Write(folder / "in.job", demo);
    Write(folder / "out.job", other);
    Write(folder / "out.png", "an older picture");
  };
  const std::vector<Row> rows = {
      {"jobtool convert over another job", jobtool, {"convert", "{dir}/in.job", "{dir}/out.job"}, existing, 0, "",
       {{"in.job", After::Unchanged}, {"out.job", After::Replaced}}},
      {"jobtool level over another job", jobtool, {"level", "plane", "{dir}/in.job", "{dir}/out.job"}, existing,
       0, "\"A\"", {{"in.job", After::Unchanged}, {"out.job", After::Replaced}}},
      {"viewer render over a picture", viewer, {"--batch", "{dir}/in.job", "--render", "{dir}/out.png"},
       existing, 0, "", {{"in.job", After::Unchanged}, {"out.png", After::Replaced}}},
  };
  Check(rows);
  // The replaced files are whole: the job reads back as the input's grid.
  const Outcome info = RunProgram(JOBTOOL_PROGRAM, {"info", (base_ / "row-0" / "out.job").string()}, {}, base_);
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("\"PointsX\": 40"), std::string::npos) << info.out;
  EXPECT_EQ(Slurp(base_ / "row-2" / "out.png").substr(1, 3), "PNG");
}

// Settings the scanner must not start with: it says which file, section,
// key and value, starts nothing, and the job it was given stays as it was.
TEST_F(FaultTable, RefusedSettingsStartNothingAndKeepTheJob) {
  const std::string scanner = SCANNER_PROGRAM;
  const auto settings = [demo = demoJob_](const std::string& text) {
    return [demo, text](const fs::path& folder) {
      fs::create_directories(folder / "settings");
      Write(folder / "settings" / "scanner.ini", text);
      Write(folder / "part.job", demo);
    };
  };
  const std::vector<std::string> run = {"--batch", "--station=virtual", "--config-dir={dir}/settings",
                                        "{dir}/part.job", "-r"};
  const std::string file = "{dir}/settings/scanner.ini";
  const std::vector<Row> rows = {
      {"RadiusFactor=nan", scanner, run, settings("[Calibration]\r\nRadiusFactor=nan\r\n"), 1,
       file + " [Calibration] RadiusFactor=nan: must be", {{"part.job", After::Unchanged}}},
      {"ZFactor=inf", scanner, run, settings("[Calibration]\r\nZFactor=inf\r\n"), 1,
       file + " [Calibration] ZFactor=inf: must be a number from 0.001 to 1000", {{"part.job", After::Unchanged}}},
      {"ZFactor=0", scanner, run, settings("[Calibration]\r\nZFactor=0\r\n"), 1,
       file + " [Calibration] ZFactor=0: must be a number from 0.001 to 1000", {{"part.job", After::Unchanged}}},
      {"SwapAxis=7", scanner, run, settings("[OperatorSettings]\r\nSwapAxis=7\r\n"), 1,
       file + " [OperatorSettings] SwapAxis=7: must be", {{"part.job", After::Unchanged}}},
      {"Kind=99999", scanner, run, settings("[OperatorSettings]\r\nType=3\r\nKind=99999\r\n"), 1,
       file + " [OperatorSettings] Kind=99999: must be a stage of table type 3", {{"part.job", After::Unchanged}}},
      {"no settings file", scanner, run,
       [demo = demoJob_](const fs::path& folder) { Write(folder / "part.job", demo); }, 1,
       "There is no settings file {dir}/settings/scanner.ini", {{"part.job", After::Unchanged}}},
  };
  Check(rows);
}

}  // namespace
}  // namespace cli
