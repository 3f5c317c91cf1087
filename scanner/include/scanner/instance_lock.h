// One scanner per probe port: two would fight over the probe. The hold is
// an flock on "ScannerMutex" + port in the user's runtime folder, kept for
// the program's life. The system lets go of it when the holder ends however
// it ends (kill -9 included), so a crashed scanner never locks the port out.
// The file itself stays: removing it could let a third program lock a new
// file while a second still holds the old one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace scanner {

// "Scanner application is already running on the LPT1 port."
std::string AlreadyRunningMessage(int lpt);

class TInstanceLock {
 public:
  // Holds the port the ProbePort setting `probePort` drives. Nothing when
  // another holder has it (`refusal` is AlreadyRunningMessage) or the lock
  // file cannot be made (`refusal` says why).
  static std::optional<TInstanceLock> Take(std::int32_t probePort, std::string& refusal);

  TInstanceLock(TInstanceLock&& other) noexcept;
  TInstanceLock& operator=(TInstanceLock&& other) noexcept;
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;
  ~TInstanceLock();

  // After the settings changed the probe port: holds the new port, then
  // lets the old one go. When the new port is refused, the old one stays
  // held and the refusal is returned.
  std::optional<std::string> ChangePort(std::int32_t probePort);

  int Lpt() const { return lpt_; }
  const std::filesystem::path& LockFile() const { return lockFile_; }

 private:
  TInstanceLock(int lpt, std::filesystem::path lockFile, int fd);
  void Release();

  int lpt_ = 0;
  std::filesystem::path lockFile_;
  int fd_ = -1;
};

}  // namespace scanner
