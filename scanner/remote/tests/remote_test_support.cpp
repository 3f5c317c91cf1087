/*
 * Implements the shared test helpers. RuntimeFolderTest gives each test its own XDG_RUNTIME_DIR
 * and restores the old value. RecordingCommands logs each command and runs optional hooks.
 * ServeUntil pumps this thread's Qt events. RawExchange talks to the socket directly. RunServed
 * runs a child program while events are served.
 */
#include "remote_test_support.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstring>

#include "scanner/remote_codec.h"

namespace scanner::test {

namespace fs = std::filesystem;

void RuntimeFolderTest::SetUp() {
  // A missing variable is remembered as no value, so TearDown unsets it instead of setting it to
  // an empty string.
  if (const char* value = std::getenv("XDG_RUNTIME_DIR")) saved_ = value;
  std::string pattern = (fs::temp_directory_path() / "remote-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX and creates the folder with mode 0700. A failure stops the fixture
  // before the variable is changed.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  runtime_ = pattern;
  ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
}

void RuntimeFolderTest::TearDown() {
  if (saved_) {
    ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  // Errors are ignored so that cleanup never throws.
  std::error_code ignored;
  // A test may have changed the folder's mode, so owner rights are restored first so that
  // remove_all can enter it.
  fs::permissions(runtime_, fs::perms::owner_all, ignored);
  fs::remove_all(runtime_, ignored);
}

std::int64_t RecordingCommands::ShowWindow(bool show) {
  calls.push_back({"ShowWindow", show ? "1" : "0"});
  return kShowResult;
}

std::int64_t RecordingCommands::OpenJob(const std::string& path) {
  calls.push_back({"OpenJob", path});
  return kOpenResult;
}

std::int64_t RecordingCommands::SaveJob() {
  calls.push_back({"SaveJob", ""});
  return kSaveResult;
}

std::int64_t RecordingCommands::CloseJob() {
  calls.push_back({"CloseJob", ""});
  return kCloseResult;
}

std::int64_t RecordingCommands::RunJob() {
  calls.push_back({"RunJob", ""});
  // The call is recorded before the hook runs, so a hook that waits on calls already sees RunJob.
  if (whileRunning) whileRunning();
  return kRunResult;
}

std::int64_t RecordingCommands::StopJob() {
  calls.push_back({"StopJob", ""});
  if (whileStopping) whileStopping();
  return kStopResult;
}

std::int64_t RecordingCommands::RunViewer(const std::string& argument) {
  calls.push_back({"RunViewer", argument});
  // RunViewer shares the whileRunning hook with RunJob.
  if (whileRunning) whileRunning();
  return kViewerResult;
}

bool ServeUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // done is checked before the clock, so a condition that already holds returns true at once.
    // With a condition that never holds, this is a plain wait of timeoutMs.
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents does not delete objects posted for deferred deletion, so they are delivered
    // explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

std::vector<std::uint8_t> RawExchange(const fs::path& socket, const std::vector<std::uint8_t>& bytes,
                                      bool closeAfterSending) {
  std::vector<std::uint8_t> received;
  // A failure to create the socket returns an empty buffer.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return received;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed and at most sizeof sun_path - 1 bytes are copied, so the path stays
  // NUL-terminated.
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    if (closeAfterSending) {
      ::close(fd);
      return received;
    }
    // An empty buffer must decode as Incomplete for the first read to happen. Reading stops at a
    // Complete, Refused or Broken reply.
    while (DecodeRemoteReply(received).state == FrameState::Incomplete) {
      pollfd wanted{fd, POLLIN, 0};
      // Ten seconds with nothing to read ends the loop with what has arrived so far.
      if (::poll(&wanted, 1, 10000) <= 0) break;
      std::uint8_t buffer[4096];
      const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
      // Zero means the server closed the connection.
      if (count <= 0) break;
      received.insert(received.end(), buffer, buffer + count);
    }
  }
  ::close(fd);
  return received;
}

ProgramOutcome RunServed(const std::string& program, const std::vector<std::string>& arguments,
                         const std::function<void(std::int64_t)>& started) {
  QProcess process;
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  process.start(QString::fromStdString(program), list);
  ProgramOutcome outcome;
  // A program that does not start within 10 s gives the default outcome: exit code -1 and no
  // output.
  if (!process.waitForStarted(10000)) return outcome;
  if (started) started(process.processId());
  // A program still running after ServeUntil's default timeout is killed and reaped, and the
  // default outcome is returned.
  if (!ServeUntil([&] { return process.state() == QProcess::NotRunning; })) {
    process.kill();
    process.waitForFinished();
    return outcome;
  }
  // A crash counts as exit code -1, the same as never finishing.
  outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  outcome.out = process.readAllStandardOutput().toStdString();
  outcome.err = process.readAllStandardError().toStdString();
  return outcome;
}

}  // namespace scanner::test
