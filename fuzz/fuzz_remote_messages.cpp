// Any program of the user may write to the scanner's automation socket, so
// its message reader gets arbitrary bytes, in pieces of any size. Read as
// the server reads them, piece by piece, a stream must give the same
// messages as read whole; every message taken is one the scanner knows,
// with a text it may take, and written out again gives the bytes it came
// from; a refused frame is passed over whole and a broken one ends the
// stream. The reply reader gets the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "scanner/remote_codec.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Taken {
  std::vector<scanner::RemoteRequest> requests;
  std::size_t refused = 0;
  bool broken = false;
};

// The server's loop: append what arrived, take every whole frame.
Taken ReadStream(std::span<const std::uint8_t> stream, std::size_t pieceBytes) {
  Taken taken;
  std::vector<std::uint8_t> received;
  for (std::size_t at = 0; at < stream.size() && !taken.broken; at += pieceBytes) {
    const auto piece = stream.subspan(at, std::min(pieceBytes, stream.size() - at));
    received.insert(received.end(), piece.begin(), piece.end());
    while (true) {
      const scanner::DecodedRequest decoded = scanner::DecodeRemoteRequest(received);
      if (decoded.state == scanner::FrameState::Incomplete) break;
      if (decoded.state == scanner::FrameState::Broken) {
        Require(!decoded.error.empty());
        taken.broken = true;
        break;
      }
      Require(decoded.consumed >= scanner::kRemoteHeaderBytes && decoded.consumed <= received.size());
      const std::vector<std::uint8_t> frame(received.begin(),
                                            received.begin() + static_cast<std::ptrdiff_t>(decoded.consumed));
      received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(decoded.consumed));
      if (decoded.state == scanner::FrameState::Refused) {
        Require(!decoded.error.empty());
        ++taken.refused;
        continue;
      }
      const scanner::RemoteRequest& request = decoded.request;
      Require(!scanner::RemoteRequestProblem(static_cast<std::uint32_t>(request.message), request.text));
      Require(scanner::EncodeRemoteRequest(request) == frame);
      taken.requests.push_back(request);
    }
  }
  return taken;
}

bool Same(const scanner::RemoteRequest& a, const scanner::RemoteRequest& b) {
  return a.message == b.message && a.parameter == b.parameter && a.text == b.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t pieceBytes = 1 + data[0] % 16;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);

  const Taken whole = ReadStream(stream, stream.size() + 1);
  const Taken pieces = ReadStream(stream, pieceBytes);
  Require(whole.broken == pieces.broken && whole.refused == pieces.refused);
  Require(whole.requests.size() == pieces.requests.size());
  for (std::size_t i = 0; i < whole.requests.size(); ++i) Require(Same(whole.requests[i], pieces.requests[i]));

  const scanner::DecodedReply reply = scanner::DecodeRemoteReply(stream);
  if (reply.state == scanner::FrameState::Complete) {
    Require(reply.consumed <= stream.size());
    const std::vector<std::uint8_t> frame(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(reply.consumed));
    Require(scanner::EncodeRemoteReply(reply.reply) == frame);
  }
  return 0;
}
