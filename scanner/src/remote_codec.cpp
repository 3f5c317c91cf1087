/*
 * Encodes and decodes the framed messages of the scanner's remote channel: each frame is the magic
 * "KSR1", a 4-byte little-endian body length, and the body. Requests carry a 4-byte message
 * number, an 8-byte parameter and optional text. Replies carry a tag byte followed by either an
 * 8-byte result or a refusal sentence. FindBody does the frame-level checks shared by both
 * decoders, which then check the body; RemoteRequestProblem holds the request rules.
 * DispatchRemoteRequest maps a decoded request onto a RemoteCommands call.
 */
#include "scanner/remote_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace scanner {
namespace {

constexpr std::uint8_t kMagic[4] = {'K', 'S', 'R', '1'};
constexpr std::uint8_t kReplyResult = 0;
constexpr std::uint8_t kReplyRefusal = 1;
// A result reply body is one tag byte plus the 8-byte result.
constexpr std::size_t kReplyResultBytes = 9;

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads the bytes from the last to the first, so {0x10, 0x01} gives 0x0110 = 272; the span must be
// at most 8 bytes long to fit.
std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

std::vector<std::uint8_t> Frame(const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
  PutLittleEndian(bytes, body.size(), 4);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

std::string Hex(std::uint32_t message) {
  char text[16];
  // Pads to four hex digits, so message 0x1400 prints as "0x1400" and 5 as "0x0005".
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(message));
  return text;
}

// Every number in this range is later cast to RemoteMessage, so this relies on the enumerators
// from ShowWindow to RunViewer having no gaps.
bool IsMessage(std::uint32_t number) {
  return number >= static_cast<std::uint32_t>(RemoteMessage::ShowWindow) &&
         number <= static_cast<std::uint32_t>(RemoteMessage::RunViewer);
}

bool TakesText(RemoteMessage message) {
  return message == RemoteMessage::OpenJob || message == RemoteMessage::RunViewer;
}

// The frame's body, or the state when there is none to take yet. Only the
// header is looked at, so a stream that sends garbage is known for it after
// eight bytes, however long the garbage.
struct Body {
  FrameState state = FrameState::Incomplete;
  std::span<const std::uint8_t> bytes;
  std::size_t consumed = 0;
  std::string error;
};

Body FindBody(std::span<const std::uint8_t> bytes, std::size_t maxBodyBytes) {
  Body body;
  // Only the bytes received so far are compared with the magic, so "KS" stays Incomplete while
  // "KX" is Broken at once.
  const std::size_t magicSeen = std::min(bytes.size(), sizeof kMagic);
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(magicSeen), kMagic)) {
    body.state = FrameState::Broken;
    body.error = "not a scanner message (it does not start with \"KSR1\")";
    return body;
  }
  if (bytes.size() < kRemoteHeaderBytes) return body;
  const std::uint64_t length = LittleEndian(bytes.subspan(4, 4));
  // The limit is checked before waiting for the body, so a huge announced length is refused
  // without buffering it.
  if (length > maxBodyBytes) {
    body.state = FrameState::Broken;
    body.error = "a message of " + std::to_string(length) + " bytes is longer than any the scanner takes (" +
                 std::to_string(maxBodyBytes) + " at most)";
    return body;
  }
  // Bytes past the frame are left alone; consumed tells the caller where the next frame starts.
  if (bytes.size() < kRemoteHeaderBytes + length) return body;
  body.state = FrameState::Complete;
  body.consumed = kRemoteHeaderBytes + length;
  body.bytes = bytes.subspan(kRemoteHeaderBytes, length);
  return body;
}

}  // namespace

const char* RemoteMessageWord(RemoteMessage message) {
  switch (message) {
    case RemoteMessage::ShowWindow: return "show";
    case RemoteMessage::OpenJob: return "open";
    case RemoteMessage::SaveJob: return "save";
    case RemoteMessage::CloseJob: return "close";
    case RemoteMessage::RunJob: return "run";
    case RemoteMessage::StopJob: return "stop";
    case RemoteMessage::RunViewer: return "viewer";
  }
  return "?";
}

// The checks run in this order: known number, text only on messages that take it, a path for
// OpenJob, text length, then NUL bytes. The first problem found is returned.
std::optional<std::string> RemoteRequestProblem(std::uint32_t message, const std::string& text) {
  if (!IsMessage(message)) {
    return "message " + Hex(message) + " is none the scanner knows (it takes 0x1400 to 0x1406)";
  }
  const auto known = static_cast<RemoteMessage>(message);
  const std::string name = Hex(message) + " (" + RemoteMessageWord(known) + ")";
  if (!TakesText(known) && !text.empty()) return "message " + name + " takes no text";
  if (known == RemoteMessage::OpenJob && text.empty()) return "message " + name + " needs the job's path";
  if (text.size() > kMaxRemoteTextBytes) {
    return "the text of message " + name + " has " + std::to_string(text.size()) + " bytes; at most " +
           std::to_string(kMaxRemoteTextBytes) + " are taken";
  }
  if (text.find('\0') != std::string::npos) return "the text of message " + name + " holds a NUL byte";
  return std::nullopt;
}

std::vector<std::uint8_t> EncodeRemoteRequest(const RemoteRequest& request) {
  std::vector<std::uint8_t> body;
  PutLittleEndian(body, static_cast<std::uint32_t>(request.message), 4);
  PutLittleEndian(body, static_cast<std::uint64_t>(request.parameter), 8);
  body.insert(body.end(), request.text.begin(), request.text.end());
  return Frame(body);
}

std::vector<std::uint8_t> EncodeRemoteReply(const RemoteReply& reply) {
  std::vector<std::uint8_t> body;
  if (reply.refused) {
    body.push_back(kReplyRefusal);
    // The sentence is cut so the body, with its tag byte, stays within kMaxRemoteReplyBytes, the
    // largest body DecodeRemoteReply accepts.
    const std::size_t length = std::min(reply.sentence.size(), kMaxRemoteReplyBytes - 1);
    body.insert(body.end(), reply.sentence.begin(), reply.sentence.begin() + static_cast<std::ptrdiff_t>(length));
  } else {
    body.push_back(kReplyResult);
    PutLittleEndian(body, static_cast<std::uint64_t>(reply.result), 8);
  }
  return Frame(body);
}

DecodedRequest DecodeRemoteRequest(std::span<const std::uint8_t> bytes) {
  DecodedRequest decoded;
  const Body body = FindBody(bytes, kRemoteRequestFixedBytes + kMaxRemoteTextBytes);
  decoded.state = body.state;
  decoded.consumed = body.consumed;
  decoded.error = body.error;
  if (body.state != FrameState::Complete) return decoded;
  // A Refused state keeps consumed from the frame, unlike Broken, so a reader can skip this frame
  // and go on with the next.
  if (body.bytes.size() < kRemoteRequestFixedBytes) {
    decoded.state = FrameState::Refused;
    decoded.error = "a message of " + std::to_string(body.bytes.size()) + " bytes is too short (" +
                    std::to_string(kRemoteRequestFixedBytes) + " at least: number and parameter)";
    return decoded;
  }
  const auto number = static_cast<std::uint32_t>(LittleEndian(body.bytes.subspan(0, 4)));
  const auto textBytes = body.bytes.subspan(kRemoteRequestFixedBytes);
  std::string text(textBytes.begin(), textBytes.end());
  if (std::optional<std::string> problem = RemoteRequestProblem(number, text)) {
    decoded.state = FrameState::Refused;
    decoded.error = std::move(*problem);
    return decoded;
  }
  decoded.request.message = static_cast<RemoteMessage>(number);
  // The parameter is read only after the number and text have passed, from bytes 4 to 11 of the
  // body.
  decoded.request.parameter = static_cast<std::int64_t>(LittleEndian(body.bytes.subspan(4, 8)));
  decoded.request.text = std::move(text);
  return decoded;
}

DecodedReply DecodeRemoteReply(std::span<const std::uint8_t> bytes) {
  DecodedReply decoded;
  const Body body = FindBody(bytes, kMaxRemoteReplyBytes);
  decoded.state = body.state;
  decoded.consumed = body.consumed;
  decoded.error = body.error;
  if (body.state != FrameState::Complete) return decoded;
  // A result reply must be exactly nine bytes long; a refusal may have any length, including an
  // empty sentence.
  if (!body.bytes.empty() && body.bytes[0] == kReplyResult && body.bytes.size() == kReplyResultBytes) {
    decoded.reply.result = static_cast<std::int64_t>(LittleEndian(body.bytes.subspan(1, 8)));
    return decoded;
  }
  if (!body.bytes.empty() && body.bytes[0] == kReplyRefusal) {
    decoded.reply.refused = true;
    decoded.reply.sentence.assign(body.bytes.begin() + 1, body.bytes.end());
    return decoded;
  }
  decoded.state = FrameState::Refused;
  decoded.error = "the scanner's reply is neither a result nor a refusal";
  return decoded;
}

std::int64_t DispatchRemoteRequest(RemoteCommands& commands, const RemoteRequest& request) {
  switch (request.message) {
    // Any nonzero parameter means true.
    case RemoteMessage::ShowWindow: return commands.ShowWindow(request.parameter != 0);
    case RemoteMessage::OpenJob: return commands.OpenJob(request.text);
    case RemoteMessage::SaveJob: return commands.SaveJob();
    case RemoteMessage::CloseJob: return commands.CloseJob();
    case RemoteMessage::RunJob: return commands.RunJob();
    case RemoteMessage::StopJob: return commands.StopJob();
    case RemoteMessage::RunViewer: return commands.RunViewer(request.text);
  }
  // Reached only for a value outside the enumerators, which DecodeRemoteRequest never produces.
  return 0;
}

}  // namespace scanner
