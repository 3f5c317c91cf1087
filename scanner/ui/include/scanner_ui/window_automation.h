// What ties a main window to the station's other programs: the probe
// port's lock (one scanner per port) and the socket scripts drive it
// through. Both are taken when the window's start-up has read the settings.
#pragma once

#include <optional>

#include "scanner/instance_lock.h"
#include "scanner_remote/remote_server.h"
#include "scanner_ui/main_window.h"

namespace scanner_ui {

class TWindowAutomation {
 public:
  // Sets the window's claim of its probe port; the window must outlive this.
  explicit TWindowAutomation(TMainForm& window);

  const scanner::TRemoteServer& Server() const { return server_; }

 private:
  std::optional<std::string> Claim(std::int32_t probePort);

  TMainForm& window_;
  std::optional<scanner::TInstanceLock> portHold_;
  scanner::TRemoteServer server_;
};

}  // namespace scanner_ui
