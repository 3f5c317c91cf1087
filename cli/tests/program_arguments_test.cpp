// Every program a user runs, started as a real process: --help prints the
// usage on standard output and exits 0, and each argument error exits 2
// (with the usage on standard error), naming the argument and what it
// takes, before any file is written or any device is touched. No display
// is given to any of them, and no Qt platform is chosen for them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using test::Expand;
using test::Names;
using test::Outcome;
using test::RunProgram;

// Returns a lowercased copy, so the check for the usage matches both the viewer's "Usage:" and the
// other programs' "usage:".
std::string Lower(std::string text) {
  // Each char goes through unsigned char first because std::tolower is undefined for negative
  // values other than EOF, which bytes above 0x7F give where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Both tests share one folder, made once for the whole suite, and read demo.job from it, so the
// setup must finish before either test runs.
class ProgramArguments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps separate runs of this test binary, at the same time, out of
    // each other's folders.
    folder_ = fs::path(::testing::TempDir()) / ("program-arguments-" + std::to_string(::getpid()));
    // Clears anything left under the same name by an earlier run, so the name set taken before the
    // cases holds only what this setup makes.
    fs::remove_all(folder_);
    // The "settings" folder is the --config-dir the scanner's station case is given, so that case
    // fails on the station name and not on a missing folder.
    fs::create_directories(folder_ / "settings");
    // A job to render, and a file that is not one.
    const Outcome made = RunProgram(DEMO_JOB_PROGRAM, {(folder_ / "demo.job").string(), "--points-x", "40",
                                                "--points-y", "30"},
                             {}, folder_);
    // Every case naming {dir}/demo.job needs this job; a failure here stops the suite's setup
    // instead of letting those cases fail for the wrong reason.
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // A file that is not a job, for the viewer's "was not opened" cases and the scanner's refusal
    // of a name not ending in .job.
    std::ofstream(folder_ / "notes.txt") << "not a job";
    // Settings the scanner refuses to start with.
    fs::create_directories(folder_ / "refused");
    // The settings are written with CRLF line ends, so the scanner reaches the value check rather
    // than failing on the file's form.
    std::ofstream(folder_ / "refused" / "scanner.ini") << "[Calibration]\r\nZFactor=nan\r\n";
  }
  // Removes the whole folder, including anything a failed case left in it.
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  // An inline static member needs no separate definition and is the one path both setup, teardown
  // and the tests use.
  static inline fs::path folder_;
};

// Runs each case as its own process and checks the exit code, where the expected text appears,
// that stdout is empty on any failure, that the usage follows an exit-2 error unless the case says
// otherwise, and that the folder's names are unchanged.
TEST_F(ProgramArguments, HelpAndArgumentErrorsOfEveryProgram) {
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    // 0 is help, 2 an argument error, and 1 a run that parsed its arguments but found no display,
    // a file that would not open or settings it refused.
    int exitCode;
    // Found in standard output for exit 0, in standard error otherwise.
    std::string said;
    // Each entry is "NAME=VALUE" for the child; only the last simulator case sets one, to test a
    // value read from the environment rather than the command line.
    std::vector<std::string> environment = {};
    // Whether the usage follows the message on standard error (exit 2).
    bool usage = true;
  };
  // The program paths are kept in std::string locals because each Case stores only a const char*,
  // which must stay valid while the cases array is used.
  const std::string jobtool = JOBTOOL_PROGRAM;
  const std::string viewer = VIEWER_PROGRAM;
  const std::string scanner = SCANNER_PROGRAM;
  const std::string remote = SCANNER_REMOTE_PROGRAM;
  const std::string demoJob = DEMO_JOB_PROGRAM;
  const std::string fifotool = FIFOTOOL_PROGRAM;
  const std::string linescan = LINESCAN_PROGRAM;
  const std::string lyrant = LYRANT_SIM_PROGRAM;
  // "{dir}" in arguments and in expected text is passed through Expand with folder_, so paths in
  // the commands and in the messages match.
  const std::string in = "{dir}/demo.job";
  // Cases are grouped by program, each group starting with --help and -h (exit 0, text on stdout);
  // for example jobtool with "filter snr 60 20" parses both numbers but is refused because 60 is
  // above 20.
  const Case cases[] = {
      {jobtool.c_str(), {"--help"}, 0, "usage: jobtool [--password N] COMMAND"},
      {jobtool.c_str(), {"-h"}, 0, "filter snr MIN MAX IN OUT"},
      {jobtool.c_str(), {}, 2, "a COMMAND is missing: info, convert, stats or filter"},
      {jobtool.c_str(), {"frob", in}, 2, "COMMAND \"frob\" must be one of: info, convert, stats, filter"},
      {jobtool.c_str(), {"info"}, 2, "info needs one FILE"},
      {jobtool.c_str(), {"stats", in, in}, 2, "stats needs one FILE"},
      {jobtool.c_str(), {"convert", in}, 2, "convert needs IN and OUT"},
      {jobtool.c_str(), {"convert", in, "{dir}/never.csv"}, 2, "OUT \"{dir}/never.csv\" must be a job file name ending in .job"},
      {jobtool.c_str(), {"convert", in, "{dir}/never.job.png"}, 2, "must be a job file name ending in .job"},
      {jobtool.c_str(), {"--password"}, 2, "--password needs the job's password N"},
      {jobtool.c_str(), {"--password", "secret", "info", in}, 2,
       "--password \"secret\" must be a whole number from -2147483648 to 2147483647"},
      {jobtool.c_str(), {"filter"}, 2, "filter needs a filter (average, median, snr or total)"},
      {jobtool.c_str(), {"filter", "sharpen", "1", "2", in, "{dir}/never.job"}, 2,
       "filter \"sharpen\" must be one of: average, median, snr, total"},
      {jobtool.c_str(), {"filter", "snr", "1", in, "{dir}/never.job"}, 2, "filter snr needs MIN MAX IN OUT"},
      {jobtool.c_str(), {"filter", "snr", "60", "20", in, "{dir}/never.job"}, 2, "MIN 60 is above MAX 20"},
      {jobtool.c_str(), {"filter", "snr", "0", "101", in, "{dir}/never.job"}, 2,
       "MAX \"101\" must be a whole number from 0 to 100"},
      {jobtool.c_str(), {"filter", "total", "-1", "5", in, "{dir}/never.job"}, 2,
       "MIN \"-1\" must be a whole number from 0 to 32767"},
      {jobtool.c_str(), {"filter", "total", "0", "32768", in, "{dir}/never.job"}, 2,
       "MAX \"32768\" must be a whole number from 0 to 32767"},
      {jobtool.c_str(), {"filter", "total", "0", "2e3", in, "{dir}/never.job"}, 2, "MAX \"2e3\" must be a whole number"},
      {jobtool.c_str(), {"filter", "total", "0", "100", in, "{dir}/never.txt"}, 2, "OUT \"{dir}/never.txt\" must be"},
      {jobtool.c_str(), {"filter", "average", "4", "1", "all", in, "{dir}/never.job"}, 2,
       "SIZE \"4\" must be one of: 3, 5, 7, 9"},
      {jobtool.c_str(), {"filter", "median", "3", "11", "all", in, "{dir}/never.job"}, 2,
       "PASSES \"11\" must be a whole number from 1 to 10"},
      {jobtool.c_str(), {"filter", "median", "3", "1", "some", in, "{dir}/never.job"}, 2,
       "POINTS \"some\" must be one of: all, bad"},
      {jobtool.c_str(), {"filter", "median", "3", "1", in, "{dir}/never.job"}, 2,
       "filter median needs SIZE PASSES POINTS IN OUT"},

      {viewer.c_str(), {"--help"}, 0, "Usage:"},
      {viewer.c_str(), {"-h"}, 0, "--render <PNG>"},
      {viewer.c_str(), {"--fast"}, 2, "viewer: Unknown option 'fast'."},
      {viewer.c_str(), {"--batch"}, 2, "viewer: Missing value after '--batch'."},
      {viewer.c_str(), {"--batch", in}, 2, "--batch needs --render OUT.png, --profile LINE with --out FILE, --fit KIND FIRST-LAST, or --export FORMAT OUT", {}, false},
      {viewer.c_str(), {"--batch", in, "--export", "pdf", "{dir}/never.txt"}, 2,
       "--export FORMAT \"pdf\" is not a format", {}, false},
      {viewer.c_str(), {in}, 1, "there is no display to open the window on"},
      {viewer.c_str(), {"--batch", "{dir}/notes.txt", "--render", "{dir}/never.png"}, 1, "was not opened"},
      {viewer.c_str(), {"-h"}, 0, "--profile <LINE>"},
      {viewer.c_str(), {"--batch", in, "--profile", "x:1"}, 2, "--profile needs --out FILE.prf, FILE.csv or FILE.job", {},
       false},
      {viewer.c_str(), {"--batch", in, "--profile", "x", "--out", "{dir}/never.csv"}, 2,
       "--profile \"x\" must be x:Y_MM, y:X_MM, X1,Y1:X2,Y2 or X,Y@ANGLE_DEG", {}, false},
      {viewer.c_str(), {"--batch", in, "--profile", "x:1", "--out", "{dir}/never.png"}, 2,
       "must name a .prf, .csv or .job file", {}, false},
      {viewer.c_str(), {"--batch", "{dir}/notes.txt", "--profile", "x:1", "--out", "{dir}/never.csv"}, 1,
       "was not opened"},

      {scanner.c_str(), {"--help"}, 0, "usage: scanner --batch"},
      {scanner.c_str(), {"-h"}, 0, "Exit status: 0 done"},
      {scanner.c_str(), {"--fast"}, 2, "unknown argument \"--fast\""},
      {scanner.c_str(), {"--batch", "--config-dir="}, 2, "a settings folder is missing after \"--config-dir=\""},
      {scanner.c_str(), {"--batch", "--station=moon", "--config-dir={dir}/settings"}, 2,
       "\"moon\" is not a station: use hardware, virtual or virtual:FILE"},
      {scanner.c_str(), {"--batch", "{dir}/notes.txt"}, 2, "not a job file (the name must end in .job)"},
      {scanner.c_str(), {"--batch", "-r", in}, 2, "\"-r\" must follow the job file"},
      {scanner.c_str(), {in}, 1, "there is no display to open the window on"},
      {scanner.c_str(), {"--batch", "--station=virtual", "--config-dir={dir}/refused"}, 1,
       "scanner: error: {dir}/refused/scanner.ini [Calibration] ZFactor=nan: must be a number from 0.001 to 1000\n"
       "scanner: nothing was started: mend the settings named above and start again\n"},
      {scanner.c_str(), {"--batch", "--station=virtual", "--config-dir={dir}/no-settings"}, 1,
       "scanner: error: There is no settings file {dir}/no-settings/scanner.ini: the station's table, probe port "
       "and calibration are set in it\n"},

      {demoJob.c_str(), {"--help"}, 0, "usage: station-demo-job OUT.job"},
      {demoJob.c_str(), {"-h"}, 0, "[--mode time|pulse|time-trigger]"},
      {demoJob.c_str(), {}, 2, "OUT.job is missing"},
      {demoJob.c_str(), {"{dir}/never.txt"}, 2, "OUT.job \"{dir}/never.txt\" must be a job file name ending in .job"},
      {demoJob.c_str(), {"{dir}/never.job", "{dir}/again.job"}, 2, "a second OUT.job \"{dir}/again.job\""},
      {demoJob.c_str(), {"{dir}/never.job", "--points-x", "0"}, 2,
       "--points-x \"0\" must be a whole number from 1 to 8192"},
      {demoJob.c_str(), {"{dir}/never.job", "--points-y", "8193"}, 2,
       "--points-y \"8193\" must be a whole number from 1 to 8192"},
      {demoJob.c_str(), {"{dir}/never.job", "--scan", "--frequency", "9000"}, 2,
       "--frequency \"9000\" must be a whole number from 1 to 8000"},
      {demoJob.c_str(), {"{dir}/never.job", "--scan", "--mode", "fast"}, 2,
       "--mode \"fast\" must be one of: time, pulse, time-trigger"},
      {demoJob.c_str(), {"{dir}/never.job", "--scan", "--delivery", "post"}, 2,
       "--delivery \"post\" must be one of: buffer, stream"},
      {demoJob.c_str(), {"{dir}/never.job", "--scan", "--path", "zigzag"}, 2,
       "--path \"zigzag\" must be one of: saw, snake"},
      {demoJob.c_str(), {"{dir}/never.job", "--scan", "--path"}, 2, "--path needs a value"},
      {demoJob.c_str(), {"{dir}/never.job", "--scan", "--line"}, 2, "--scan and --line do not go together"},
      {demoJob.c_str(), {"{dir}/never.job", "--colour"}, 2, "switch \"--colour\" must be one of: --points-x"},

      {remote.c_str(), {"--help"}, 0, "usage: scanner-remote [--port N | --socket PATH]"},
      {remote.c_str(), {"-h"}, 0, "show | hide | open PATH | save | close | run | stop | viewer [TEXT]"},
      {remote.c_str(), {}, 2, "a command is missing"},
      {remote.c_str(), {"reboot"}, 2, "command \"reboot\" must be one of: show, hide, open, save, close, run, stop, viewer"},
      {remote.c_str(), {"--port", "3", "save"}, 2, "--port \"3\" must be a whole number from 1 to 2"},
      {remote.c_str(), {"--socket"}, 2, "--socket needs the path of the scanner's socket"},
      {remote.c_str(), {"save", "{dir}/demo.job"}, 2, "\"save\" takes nothing after it"},

      {fifotool.c_str(), {"--help"}, 0, "usage: fifotool [--port auto|0x378|0x278|ADDRESS]"},
      {fifotool.c_str(), {"-h"}, 0, "CC is a command of two letters"},
      {fifotool.c_str(), {}, 2, "a COMMAND is missing: info, query or write"},
      {fifotool.c_str(), {"frob"}, 2, "COMMAND \"frob\" must be one of: info, query, write"},
      {fifotool.c_str(), {"--port", "0x10000", "info"}, 2, "--port \"0x10000\" must be auto or an address from 0x1 to 0xFFFF"},
      {fifotool.c_str(), {"--port", "lpt1", "info"}, 2, "--port \"lpt1\" must be auto or an address"},
      {fifotool.c_str(), {"--port"}, 2, "--port needs a value"},
      {fifotool.c_str(), {"--timeout", "-1", "info"}, 2, "--timeout \"-1\" must be a whole number from 0 to 600000"},
      {fifotool.c_str(), {"--verbose", "info"}, 2, "option \"--verbose\" must be one of: --port, --timeout, --help"},
      {fifotool.c_str(), {"info", "now"}, 2, "info takes no arguments"},
      {fifotool.c_str(), {"query"}, 2, "query needs CC"},
      {fifotool.c_str(), {"query", "VER"}, 2, "query: CC \"VER\" must be a command of two letters"},
      {fifotool.c_str(), {"write", "UF"}, 2, "write needs CC and ARGUMENT"},

      {linescan.c_str(), {"--help"}, 0, "usage: linescan [--help]"},
      {linescan.c_str(), {"-h"}, 0, "STATION_CONFIG names the"},
      {linescan.c_str(), {"--fast"}, 2, "\"--fast\": linescan takes no arguments"},

      {lyrant.c_str(), {"--help"}, 0, "usage: lyrant-sim [--fault=KIND[:ID],...]"},
      {lyrant.c_str(), {"-h"}, 0, "KIND: silent, bad-size, bad-data, die, stale"},
      {lyrant.c_str(), {"--status=abc"}, 2, "--status \"abc\" must be a whole number from -1000000000 to 1000000000"},
      {lyrant.c_str(), {"--frequency-requests=101"}, 2, "--frequency-requests \"101\" must be a whole number from 0 to 100"},
      {lyrant.c_str(), {"--frequency-step=-5"}, 2, "--frequency-step \"-5\" must be a whole number from 0 to 100000"},
      {lyrant.c_str(), {"--fault=loud"}, 2, "--fault \"loud\" must be KIND[:ID],... with KIND silent"},
      {lyrant.c_str(), {"--fault=die:256"}, 2, "ID 1..255"},
      {lyrant.c_str(), {"--colour=red"}, 2, "switch \"--colour\" must be one of: --fault=, --status="},
      {lyrant.c_str(), {"--detach"}, 2, "switch \"--detach\" must be one of"},
      {lyrant.c_str(), {}, 2, "LYRANT_SIM_AVAILABLE \"9000\" must be a whole number from 0 to 7000",
       {"LYRANT_SIM_AVAILABLE=9000"}},
  };
  // Taken once before any case; no case may add or remove a name, so an output like never.job or
  // never.png written despite an error fails the case that wrote it.
  const std::set<std::string> before = Names(folder_);
  for (const Case& c : cases) {
    std::vector<std::string> arguments;
    // The trace line starts from the program's file name and gets each expanded argument, so a
    // failure shows the exact command.
    std::string line = fs::path(c.program).filename().string();
    for (const std::string& argument : c.arguments) {
      arguments.push_back(Expand(argument, folder_));
      line += " " + arguments.back();
    }
    // Attaches that command to every failure reported in this iteration of the loop.
    SCOPED_TRACE(line);
    const Outcome outcome = RunProgram(c.program, arguments, c.environment, folder_);
    // The expected text is expanded too, as the scanner's settings messages contain the real
    // folder path.
    const std::string said = Expand(c.said, folder_);
    // The whole outcome is appended to each failed check, so a wrong exit code still shows both
    // streams.
    const std::string told = "exit " + std::to_string(outcome.exitCode) + "\nstdout:\n" + outcome.out +
                             "stderr:\n" + outcome.err;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << told;
    if (c.exitCode == 0) {
      // Help is looked for only on stdout; a program printing its usage to stderr on --help fails
      // here.
      EXPECT_NE(outcome.out.find(said), std::string::npos) << told;
    } else {
      EXPECT_NE(outcome.err.find(said), std::string::npos) << told;
      // On any failure, exit 1 included, stdout must stay empty, so error text never mixes with a
      // program's normal output.
      EXPECT_EQ(outcome.out, "") << told;
    }
    // The usage is looked for after exit-2 errors only; cases marked usage=false, the viewer's
    // batch combinations, print the message alone.
    if (c.exitCode == 2 && c.usage) {
      // Lower lets "Usage:" and "usage:" both match.
      EXPECT_NE(Lower(outcome.err).find("usage:"), std::string::npos) << "no usage after the error\n" << told;
    }
    // Checked after every case, not once at the end, so a stray file is tied to the command that
    // made it.
    EXPECT_EQ(Names(folder_), before) << "a refused or help run left a file\n" << told;
  }
}

// The batch render draws offscreen by itself: no display, no platform set.
TEST_F(ProgramArguments, TheViewerRendersABatchJobWithoutADisplay) {
  // The picture goes in the suite's folder, next to the demo.job it is drawn from.
  const fs::path picture = folder_ / "demo.png";
  // The environment list is empty, so the viewer is started without a platform chosen for it.
  const Outcome outcome =
      RunProgram(VIEWER_PROGRAM, {"--batch", (folder_ / "demo.job").string(), "--render", picture.string()}, {}, folder_);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  // The ternary counts a missing picture as size 0 instead of letting file_size throw, so the
  // failure reads as a size check.
  EXPECT_GT(fs::exists(picture) ? fs::file_size(picture) : 0, 0u);
  // Removed so the folder again holds only what the suite's setup made.
  fs::remove(picture);
}

}  // namespace
}  // namespace cli
