#include "scanner_ui/window_automation.h"

#include <cstdio>

namespace scanner_ui {

TWindowAutomation::TWindowAutomation(TMainForm& window) : window_(window), server_(window) {
  window_.ClaimProbePort = [this](std::int32_t probePort) { return Claim(probePort); };
}

std::optional<std::string> TWindowAutomation::Claim(std::int32_t probePort) {
  // One window per probe port, whatever the station: scripts address a
  // scanner by its port, and so does its socket.
  std::string refusal;
  portHold_ = scanner::TInstanceLock::Take(probePort, refusal);
  if (!portHold_) return refusal;
  if (const std::optional<std::string> problem = server_.Listen(probePort)) {
    // The operator can work without scripts; the reason goes where a
    // script's author looks.
    std::fprintf(stderr, "scanner: scripts cannot reach this scanner: %s\n", problem->c_str());
    window_.AutomationSocket.clear();
  } else {
    window_.AutomationSocket = server_.SocketPath();
  }
  return std::nullopt;
}

}  // namespace scanner_ui
