// Where a running scanner can be found: one scanner per probe port, so its
// lock and its automation socket are named after the port, in the user's
// runtime folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace scanner {

// The parallel port a ProbePort setting drives: 1 for LPT1, 2 (LPT2) for
// any other value, as the probe is connected. Names are made from this, so
// that two settings meaning the same port share one lock.
int ProbeLptNumber(std::int32_t probePort);

// The automation socket of the scanner on LPT`lpt`: "ScannerRemote" + lpt
// in the runtime folder. Nothing, with `error` saying why, when the runtime
// folder cannot be used or the path is too long for a socket's address.
std::optional<std::filesystem::path> RemoteSocketPath(int lpt, std::string& error);

}  // namespace scanner
