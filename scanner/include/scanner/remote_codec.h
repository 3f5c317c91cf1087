// The bytes a script and the scanner exchange over the automation socket.
// A message is one frame; so is its reply:
//
//   frame    "KSR1"  body length (uint32, little-endian)  body
//   request  message number (uint32)  parameter (int64)  text (the rest)
//   reply    0  result (int64)        or      1  sentence (the rest)
//
// All integers are little-endian. The text is data (a path, the viewer's
// argument): it is never split, quoted or handed to a shell, so it may hold
// any bytes but NUL, up to kMaxRemoteTextBytes. A frame the scanner cannot
// take gets a reply with a sentence saying why and calls nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scanner/remote_commands.h"

namespace scanner {

inline constexpr std::size_t kRemoteHeaderBytes = 8;
inline constexpr std::size_t kRemoteRequestFixedBytes = 12;
// As long as the longest path the system takes.
inline constexpr std::size_t kMaxRemoteTextBytes = 4096;
inline constexpr std::size_t kMaxRemoteReplyBytes = 64 * 1024;

struct RemoteRequest {
  RemoteMessage message = RemoteMessage::ShowWindow;
  std::int64_t parameter = 0;
  std::string text;
};

struct RemoteReply {
  bool refused = false;
  std::int64_t result = 0;
  std::string sentence;  // why it was refused
};

enum class FrameState {
  Incomplete,  // more bytes are needed
  Complete,    // `consumed` bytes made one good frame
  Refused,     // `consumed` bytes made one frame the receiver cannot take
  Broken,      // no frame can be found in these bytes: the connection is of no further use
};

struct DecodedRequest {
  FrameState state = FrameState::Incomplete;
  std::size_t consumed = 0;
  RemoteRequest request;
  std::string error;  // for Refused and Broken
};

struct DecodedReply {
  FrameState state = FrameState::Incomplete;
  std::size_t consumed = 0;
  RemoteReply reply;
  std::string error;
};

// "open" for OpenJob and so on: the words the command-line client takes.
const char* RemoteMessageWord(RemoteMessage message);

// What is wrong with a request in the scanner's words, or nothing: a number
// that is no message, a text where the message takes none, no path for
// OpenJob, a NUL inside the text, a text that is too long.
std::optional<std::string> RemoteRequestProblem(std::uint32_t message, const std::string& text);

// Bytes of a request; the caller has checked it with RemoteRequestProblem.
std::vector<std::uint8_t> EncodeRemoteRequest(const RemoteRequest& request);
std::vector<std::uint8_t> EncodeRemoteReply(const RemoteReply& reply);

// The first frame of `bytes`.
DecodedRequest DecodeRemoteRequest(std::span<const std::uint8_t> bytes);
DecodedReply DecodeRemoteReply(std::span<const std::uint8_t> bytes);

// Calls the command the message asks for and gives its result.
std::int64_t DispatchRemoteRequest(RemoteCommands& commands, const RemoteRequest& request);

}  // namespace scanner
