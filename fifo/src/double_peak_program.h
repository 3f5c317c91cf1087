// The outside double-peak analysis program as a process: found running, or
// started from the host program's folder, and ended with the bridge.
//
// A running program announces itself by holding an exclusive flock on its
// presence file and writing its process id into it: the file
// "Lyrant.exe" + session suffix (see double_peak_channel.h) + ".pid" in
// $XDG_RUNTIME_DIR, or "/tmp/Lyrant.exe-<uid>" + suffix + ".pid" without
// one.  The lock goes with the process, however it ends, so a file
// nobody holds is left over and is removed.
//
// The program started is FIFO_DOUBLE_PEAK_PROGRAM when set, otherwise
// "Lyrant" in the folder of the host program's executable; it starts in
// that folder, in a session of its own, with standard input from
// /dev/null.
#pragma once

#include <cstdint>
#include <string>

#include <sys/types.h>

namespace fifo {

constexpr const char* kProgramVariable = "FIFO_DOUBLE_PEAK_PROGRAM";
constexpr const char* kProgramFileName = "Lyrant";

std::string DoublePeakPresencePath();
// The folder of the running executable; empty when the system does not say.
std::string HostProgramFolder();
std::string DoublePeakProgramPath();
// Removes the presence file once nobody holds it, waiting up to `waitMs`
// for a program that is being killed to let go of it.
void RemoveStalePresenceFile(int32_t waitMs);

class OutsideProgram {
 public:
  OutsideProgram() = default;
  OutsideProgram(const OutsideProgram&) = delete;
  OutsideProgram& operator=(const OutsideProgram&) = delete;
  // Ends a program still held, as Terminate.
  ~OutsideProgram();

  // Takes the program announced in the presence file when one is running;
  // removes a presence file nobody holds.
  bool FindRunning();
  // Starts `path` in `folder`; false when the system cannot start it.
  bool Start(const std::string& path, const std::string& folder);

  bool Exists() const { return pid_ > 0; }
  // Still running (a started program that exited but is not yet collected
  // counts as ended).  Does not collect it.
  bool IsRunning() const;
  // Kills the program when it still runs and forgets it; a program this
  // object started is collected.  Nothing held: nothing happens.
  void Terminate();

  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  bool started_ = false;
};

}  // namespace fifo
