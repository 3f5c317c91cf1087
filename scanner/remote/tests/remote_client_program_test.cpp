// scanner-remote run as a script would, against a server in this process.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "remote_test_support.h"
#include "scanner/instance_lock.h"
#include "scanner_remote/remote_server.h"

namespace scanner::test {
namespace {

namespace fs = std::filesystem;

// Runtime() is the folder in which the client looks for the ScannerRemote sockets, e.g.
// ScannerRemote2 for LPT2.
class RemoteClientProgramTest : public RuntimeFolderTest {
 protected:
  // Runs the built scanner-remote with these arguments and returns its exit code, standard output
  // and standard error.
  ProgramOutcome Client(const std::vector<std::string>& arguments) {
    return RunServed(SCANNER_REMOTE_PROGRAM, arguments);
  }

  // Declared before server_, so it is built first and outlives the server, which keeps a reference
  // to it.
  RecordingCommands commands_;
  TRemoteServer server_{commands_};
};

TEST_F(RemoteClientProgramTest, CommandsReachTheScannerAndTheResultIsPrinted) {
  ASSERT_EQ(server_.Listen(1), std::nullopt);
  // Shell syntax that must reach OpenJob byte for byte as one path.
  const std::string awkward = "/jobs/$(touch pwned); rm -rf \"x\" `id`.job";
  // Includes "open --port": after the command word, "--port" is the job's path, not a switch.
  struct Case {
    std::vector<std::string> arguments;
    Call call;
    std::string out;
  } const cases[] = {
      {{"--port", "1", "show"}, {"ShowWindow", "1"}, "11\n"},
      {{"--port=1", "hide"}, {"ShowWindow", "0"}, "11\n"},
      {{"--port", "1", "open", awkward}, {"OpenJob", awkward}, "12\n"},
      {{"--port", "1", "open", "--port"}, {"OpenJob", "--port"}, "12\n"},
      {{"--port", "1", "save"}, {"SaveJob", ""}, "13\n"},
      {{"--port", "1", "close"}, {"CloseJob", ""}, "14\n"},
      {{"--port", "1", "run"}, {"RunJob", ""}, "15\n"},
      {{"--port", "1", "--timeout-ms", "5000", "stop"}, {"StopJob", ""}, "16\n"},
      {{"--port", "1", "viewer", "macro.mcr"}, {"RunViewer", "macro.mcr"}, "-17\n"},
      {{"--port", "1", "viewer"}, {"RunViewer", ""}, "-17\n"},
      {{"--socket", server_.SocketPath().string(), "save"}, {"SaveJob", ""}, "13\n"},
  };
  // Each case must bring exactly one call with its message and parameter or text, and the client
  // must print that call's result on one line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    commands_.calls.clear();
    const ProgramOutcome outcome = Client(c.arguments);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(commands_.calls, std::vector<Call>{c.call});
  }
  // No file named pwned means the path was passed as data and never given to a shell.
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(RemoteClientProgramTest, WithoutAPortTheSettingsChooseIt) {
  // Only LPT2 is served here.
  ASSERT_EQ(server_.Listen(2), std::nullopt);
  const fs::path settings = Runtime() / "settings";
  fs::create_directory(settings);
  struct Case {
    const char* probePort;
    int exitCode;
  } const cases[] = {{"0", 0}, {"2", 0}, {"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.probePort);
    // The settings are rewritten for each case, with CRLF line ends.
    std::ofstream(settings / "scanner.ini") << "[OperatorSettings]\r\nProbePort=" << c.probePort << "\r\n";
    // Without --port, the settings file decides the port.
    const ProgramOutcome outcome = Client({"--config-dir=" + settings.string(), "save"});
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
  }
}

TEST_F(RemoteClientProgramTest, ExitCodesSayWhatWentWrong) {
  ASSERT_EQ(server_.Listen(1), std::nullopt);
  // The server is on LPT1, so --port 2 finds no socket at ScannerRemote2.
  const std::string noScanner = "scanner-remote: no scanner is listening at " +
                                (Runtime() / "ScannerRemote2").string() + " (is a scanner running on that port?)\n";
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string errStart;
  } const cases[] = {
      {{"--help"}, 0, ""},
      {{"--port", "2", "save"}, 1, noScanner},
      {{"--socket", "/nonexistent/socket", "save"},
       1,
       "scanner-remote: no scanner is listening at /nonexistent/socket"},
      {{}, 2, "scanner-remote: a command is missing\nusage: scanner-remote"},
      {{"--port", "1", "reboot"},
       2,
       "scanner-remote: command \"reboot\" must be one of: show, hide, open, save, close, run, stop, viewer"},
      {{"--port", "1", "open"}, 2, "scanner-remote: \"open\" needs the job file's path"},
      {{"--port", "1", "open", ""}, 2, "scanner-remote: \"open\" needs the job file's path"},
      {{"--port", "1", "open", "a.job", "b.job"}, 2, "scanner-remote: \"open\" takes one text; a second: \"b.job\""},
      {{"--port", "1", "save", "a.job"}, 2, "scanner-remote: \"save\" takes nothing after it: \"a.job\""},
      {{"--port", "3", "save"}, 2, "scanner-remote: --port \"3\" must be a whole number from 1 to 2"},
      {{"--port"}, 2, "scanner-remote: --port \"\" must be a whole number from 1 to 2"},
      {{"--timeout-ms=0", "save"}, 2, "scanner-remote: --timeout-ms \"0\" must be a whole number from 1 to 86400000"},
      {{"--port", "1", "--socket", "/x", "save"}, 2, "scanner-remote: --port and --socket name the scanner twice"},
      {{"--fast", "save"}, 2, "scanner-remote: unknown switch \"--fast\""},
      {{"--port", "1", "open", std::string(5000, 'a')},
       2,
       "scanner-remote: the text of message 0x1401 (open) has 5000 bytes; at most 4096 are taken"},
  };
  // Standard error is compared by prefix (rfind at 0), so the usage text after a reason need not
  // be spelled out.
  for (const Case& c : cases) {
    // The last argument is cut to 20 characters so the 5000-byte case stays readable in the trace.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front() + " " + c.arguments.back().substr(0, 20));
    const ProgramOutcome outcome = Client(c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(outcome.err.rfind(c.errStart, 0), 0u) << outcome.err;
  }
  // No case reached the commands: argument errors stop before connecting, and --port 2 found no
  // scanner.
  EXPECT_TRUE(commands_.calls.empty());
}

TEST_F(RemoteClientProgramTest, ARefusalOrASilentScannerEndsInOne) {
  RecordingCommands commands;
  // A peer reader that never knows the user makes every client a stranger to this LPT2 server.
  TRemoteServer stranger(commands, [](int) { return std::optional<uid_t>(); });
  ASSERT_EQ(stranger.Listen(2), std::nullopt);
  ProgramOutcome outcome = Client({"--port", "2", "run"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err,
            "scanner-remote: the scanner refused the message: the scanner takes messages only from programs of the "
            "user who runs it\n");

  // A command that holds the scanner without serving events: the client
  // gives up instead of waiting for ever.
  ASSERT_EQ(server_.Listen(1), std::nullopt);
  std::int64_t client = 0;
  // Keeps the stop command from returning, without serving events, until the client process has
  // ended or 20 s have passed.
  commands_.whileStopping = [&client] {
    // Held until the client has given up (not reaped: no events here).
    for (int waitedMs = 0; waitedMs < 20000; waitedMs += 20) {
      siginfo_t ended{};
      // WNOHANG only polls, and WNOWAIT leaves the client for RunServed to reap; si_pid stays 0
      // while the client runs.
      if (::waitid(P_PID, static_cast<id_t>(client), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0) {
        return;
      }
      ::usleep(20 * 1000);
    }
  };
  // The callback hands over the client's pid so the hook can watch for its end.
  outcome = RunServed(SCANNER_REMOTE_PROGRAM, {"--port", "1", "--timeout-ms", "300", "stop"},
                      [&client](std::int64_t pid) { client = pid; });
  // After 300 ms the client gives up with exit 1 while the stop is still held.
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err,
            "scanner-remote: the scanner did not answer within 300 ms (it may be carrying out a command that serves "
            "no messages meanwhile)\n");
}

// Another user for real: the client run as "nobody". The folder and the
// socket keep it out; opened wide by hand, the peer check still does.
TEST_F(RemoteClientProgramTest, AnotherUserIsKeptOutByTheModesAndThenByThePeerCheck) {
  // Switching to another user needs root and setpriv; otherwise the test is skipped.
  if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv to be another user";
  ASSERT_EQ(server_.Listen(1), std::nullopt);
  const std::string socket = server_.SocketPath().string();
  // User and group 65534 with no supplementary groups.
  const std::vector<std::string> asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                             SCANNER_REMOTE_PROGRAM, "--socket", socket, "save"};
  // With the modes as Listen left them, the other user cannot even connect.
  ProgramOutcome outcome = RunServed("/usr/bin/setpriv", asNobody);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err, "scanner-remote: cannot connect to " + socket + ": Permission denied\n");

  // The folder opened for others to pass through and the socket made readable and writable by
  // them: now the connection succeeds, and only the peer-user check refuses.
  fs::permissions(Runtime(), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(socket, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                              fs::perms::others_write);
  outcome = RunServed("/usr/bin/setpriv", asNobody);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err,
            "scanner-remote: the scanner refused the message: the scanner takes messages only from programs of the "
            "user who runs it\n");
  // Neither attempt reached the commands.
  EXPECT_TRUE(commands_.calls.empty());
}

TEST_F(RemoteClientProgramTest, ABatchScannerOnTheHardwareIsRefusedWhileThePortIsHeld) {
  const fs::path settings = Runtime() / "settings";
  fs::create_directory(settings);
  std::ofstream(settings / "scanner.ini") << "[OperatorSettings]\r\nProbePort=1\r\n";
  std::string refusal;
  // This process holds LPT1's lock as a running scanner would.
  const std::optional<TInstanceLock> held = TInstanceLock::Take(1, refusal);
  ASSERT_TRUE(held) << refusal;
  const ProgramOutcome outcome =
      RunServed(SCANNER_PROGRAM, {"--batch", "--station=hardware", "--config-dir=" + settings.string()});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err,
            "scanner: Scanner application is already running on the LPT1 port.\nscanner: nothing was started\n");
  // Nothing is printed on standard output when the scanner refuses to start.
  EXPECT_EQ(outcome.out, "");
}

}  // namespace
}  // namespace scanner::test
