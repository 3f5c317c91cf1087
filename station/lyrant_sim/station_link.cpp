/*
 * Connects to the virtual station's double-peak output over a local stream socket and serves it as
 * a RecordSource. Each request is one text line, and each reply is one line back. For a records
 * request, the reply line gives the count, and that many 20-byte records then follow raw on the
 * same socket. The returned source owns the socket and closes it when destroyed.
 */
#include "station_link.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lyrantsim {
namespace {

// Each record from the station is this long, so n records arrive as n times 20 bytes.
constexpr std::size_t kLinkedRecordBytes = 20;

class StationSource final : public RecordSource {
 public:
  explicit StationSource(int fd) : fd_(fd) {}
  ~StationSource() override { ::close(fd_); }
  StationSource(const StationSource&) = delete;
  StationSource& operator=(const StationSource&) = delete;

  bool Begin(int32_t count) override { return Ask("RUN " + std::to_string(count)) == "OK"; }

  std::optional<int32_t> Available() override { return Number(Ask("COUNT")); }

  std::optional<std::vector<uint8_t>> Take(int32_t n) override {
    const std::optional<int32_t> given = Number(Ask("RECORDS " + std::to_string(n)));
    // If the count is missing or differs from the one asked for, the records are not where this
    // code expects them, so nothing is read.
    if (!given || *given != n) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(n) * kLinkedRecordBytes);
    if (!ReadExactly(bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
  }

 private:
  // The reply's line; empty when the station is gone.
  std::string Ask(const std::string& request) {
    const std::string line = request + "\n";
    if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return {};
    std::string reply;
    // Reads one byte at a time so that nothing past the newline is consumed. If the socket closes,
    // the line ends with whatever was read.
    for (char c = 0; ReadExactly(&c, 1) && c != '\n';) reply += c;
    return reply;
  }

  bool ReadExactly(void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t got = ::recv(fd_, bytes, size, 0);
      if (got <= 0) return false;
      bytes += got;
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }

  static std::optional<int32_t> Number(const std::string& text) {
    // At most nine digits keeps the value below 2^31, so the cast cannot wrap. Signs and spaces
    // are refused.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
  }

  int fd_;
};

}  // namespace

std::unique_ptr<RecordSource> ConnectStation(int64_t pid) {
  const std::string name = "kestra-station-double-peak." + std::to_string(pid);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() + 1 > sizeof address.sun_path) return nullptr;
  // The zeroed first byte puts the name in Linux's abstract socket namespace. The length counts
  // that byte and the name, with no terminator.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<StationSource>(fd);
}

}  // namespace lyrantsim
