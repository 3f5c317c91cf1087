/*
 * Sends one framed request to the scanner over a Unix stream socket and waits for one framed
 * reply. SendRemoteRequest builds the address, connects, and writes the bytes from
 * EncodeRemoteRequest through SendAll. It then gathers received bytes and decodes the whole buffer
 * again with DecodeRemoteReply until a frame is complete or broken, or the deadline passes. Every
 * failure becomes a RemoteExchange that holds no reply and a sentence for the operator, and
 * Descriptor closes the socket on each return.
 */
#include "scanner/remote_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

namespace scanner {
namespace {

using Clock = std::chrono::steady_clock;

std::string SystemText(int errorNumber) { return std::generic_category().message(errorNumber); }

// Owns one file descriptor and closes it when destroyed; a negative value, as ::socket returns on
// failure, is never closed. Copying is deleted so the descriptor is closed only once.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

RemoteExchange Failure(std::string error) { return RemoteExchange{std::nullopt, std::move(error)}; }

// Loops because send may write fewer bytes than asked. An interrupted call is retried, while an
// error or zero bytes written ends with false and leaves errno for the caller's message.
bool SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // No SIGPIPE when the scanner has gone: the error is reported instead.
    const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

RemoteExchange SendRemoteRequest(const std::filesystem::path& socket, const RemoteRequest& request,
                                 int replyTimeoutMs) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for the terminating NUL: the address is zeroed, so copying only the
  // path's bytes leaves that NUL in place.
  if (socket.native().size() >= sizeof address.sun_path) {
    return Failure("the socket path " + socket.string() + " is too long for a socket's address");
  }
  std::memcpy(address.sun_path, socket.c_str(), socket.native().size());
  const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0) return Failure("no socket could be made: " + SystemText(errno));
  if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int reason = errno;
    // A missing socket file and a socket with no listener both mean no scanner has the endpoint
    // open.
    if (reason == ENOENT || reason == ECONNREFUSED) {
      return Failure("no scanner is listening at " + socket.string() + " (is a scanner running on that port?)");
    }
    return Failure("cannot connect to " + socket.string() + ": " + SystemText(reason));
  }
  if (!SendAll(fd.Get(), EncodeRemoteRequest(request))) {
    return Failure("the message could not be sent to " + socket.string() + ": " + SystemText(errno));
  }

  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(replyTimeoutMs);
  std::vector<std::uint8_t> received;
  while (true) {
    // Decoding also runs before the first read; an empty buffer is Incomplete, so the loop goes on
    // to wait.
    const DecodedReply decoded = DecodeRemoteReply(received);
    if (decoded.state == FrameState::Complete) return RemoteExchange{decoded.reply, {}};
    if (decoded.state != FrameState::Incomplete) return Failure("the scanner's reply is unreadable: " + decoded.error);
    // A negative timeout waits without limit (poll with -1); otherwise each wait gets only the
    // time left before the deadline.
    int waitMs = -1;
    if (replyTimeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        return Failure("the scanner did not answer within " + std::to_string(replyTimeoutMs) +
                       " ms (it may be carrying out a command that serves no messages meanwhile)");
      }
      waitMs = static_cast<int>(left);
    }
    pollfd wanted{fd.Get(), POLLIN, 0};
    const int ready = ::poll(&wanted, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Failure("waiting for the scanner's reply failed: " + SystemText(errno));
    // A poll that timed out loops back, where the deadline check ends the exchange.
    if (ready == 0) continue;
    std::uint8_t buffer[4096];
    const ssize_t count = ::recv(fd.Get(), buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Failure("reading the scanner's reply failed: " + SystemText(errno));
    if (count == 0) return Failure("the scanner closed the connection without a reply");
    received.insert(received.end(), buffer, buffer + count);
  }
}

}  // namespace scanner
