// What a script may ask of a running scanner through its local socket. The
// socket server decodes a message and calls one of these; the main window
// answers each as its own command would, so a script and an operator are
// held to the same enable rules. The value returned is the message's result.
#pragma once

#include <cstdint>
#include <string>

namespace scanner {

enum class RemoteMessage : std::uint32_t {
  ShowWindow = 0x1400,  // parameter: 0 hides, anything else shows
  OpenJob = 0x1401,     // text: the job's path
  SaveJob = 0x1402,
  CloseJob = 0x1403,
  RunJob = 0x1404,
  StopJob = 0x1405,
  RunViewer = 0x1406,  // text: the viewer's second argument; result: its exit code
};

class RemoteCommands {
 public:
  virtual ~RemoteCommands() = default;

  virtual std::int64_t ShowWindow(bool show) = 0;
  // Text parameters arrive as data: a path is a path, never a command line.
  virtual std::int64_t OpenJob(const std::string& path) = 0;
  virtual std::int64_t SaveJob() = 0;
  virtual std::int64_t CloseJob() = 0;
  virtual std::int64_t RunJob() = 0;
  virtual std::int64_t StopJob() = 0;
  virtual std::int64_t RunViewer(const std::string& argument) = 0;
};

}  // namespace scanner
