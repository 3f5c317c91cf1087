// The script's end of the automation socket: one message, one reply.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "scanner/remote_codec.h"

namespace scanner {

struct RemoteExchange {
  std::optional<RemoteReply> reply;  // nothing when no reply came
  std::string error;                 // why not, in a sentence
};

// Connects to the scanner listening at `socket`, sends `request` and waits
// for the reply at most `replyTimeoutMs` (a negative value: as long as it
// takes).
RemoteExchange SendRemoteRequest(const std::filesystem::path& socket, const RemoteRequest& request,
                                 int replyTimeoutMs);

}  // namespace scanner
