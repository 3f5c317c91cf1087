/*
 * Derives the per-port path of the remote-control socket inside the user's runtime folder and
 * refuses paths too long for a Unix socket address.
 */
#include "scanner/remote_endpoint.h"

#include <sys/un.h>

#include "userdirs/runtime_folder.h"

namespace scanner {

// Port 1 maps to 1 and every other value to 2.
int ProbeLptNumber(std::int32_t probePort) { return probePort == 1 ? 1 : 2; }

std::optional<std::filesystem::path> RemoteSocketPath(int lpt, std::string& error) {
  const std::optional<std::filesystem::path> folder = userdirs::RuntimeFolder(error);
  if (!folder) return std::nullopt;
  std::filesystem::path path = *folder / ("ScannerRemote" + std::to_string(lpt));
  // One byte of sun_path is kept for the terminating NUL, the same limit SendRemoteRequest
  // applies.
  constexpr std::size_t kLongestSocketPath = sizeof(sockaddr_un::sun_path) - 1;
  if (path.native().size() > kLongestSocketPath) {
    error = "the socket path " + path.string() + " is longer than a socket's address may be (" +
            std::to_string(kLongestSocketPath) + " bytes)";
    return std::nullopt;
  }
  return path;
}

}  // namespace scanner
