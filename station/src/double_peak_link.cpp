/*
 * Serves timed measurement runs to another program over an abstract Unix socket named after this
 * process's id. A background thread accepts one client at a time, gathers newline-ended text
 * requests and passes each to Handle, which runs under the supplied locker and answers RUN n,
 * COUNT or RECORDS n. DoublePeakRun turns the clock and the first X move after arming into a count
 * of records due, and Take builds those records on demand. Each record is a measurement record
 * followed by a four-byte float. The reply line is sent first, then any record bytes.
 */
#include "station/double_peak_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "station/measurement_engine.h"
#include "station/probe_records.h"

namespace station {
namespace {

// Bounds each poll so the loop sees stop_ within about this many milliseconds after the destructor
// sets it.
constexpr int kPollMs = 100;
// A buffered request longer than this with no newline yet closes the client.
constexpr std::size_t kLongestRequest = 64;

// Returns the integer after a prefix, or nothing if the prefix differs or anything but one whole
// number follows: "RUN 12" gives 12, while "RUN 12x" and "RUN " give nothing.
std::optional<int32_t> NumberAfter(std::string_view request, std::string_view word) {
  if (request.substr(0, word.size()) != word) return std::nullopt;
  const std::string_view digits = request.substr(word.size());
  int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The length counts only the family field, the leading zero byte and the name, because an abstract
// name is matched on exactly those bytes; a name too long for sun_path is cut to fit.
sockaddr_un AddressOf(const std::string& name, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Abstract: sun_path starts with a zero byte and the name follows it.
  const std::size_t size = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), size);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
  return address;
}

// Loops because send may take fewer bytes than asked. MSG_NOSIGNAL turns a closed peer into a
// failed call instead of a SIGPIPE, and zero bytes sent counts as failure.
bool SendAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace

std::string DoublePeakLinkName(int64_t pid) { return "kestra-station-double-peak." + std::to_string(pid); }

// Arms a run. The frequency is taken as at least 1 Hz and the period as at least 1 µs, so 2000 Hz
// gives 500 µs and 0 Hz gives 1000000 µs. Counting starts at the first X move after this moment.
void DoublePeakRun::Start(int32_t count, int32_t frequencyHz) {
  count_ = count;
  periodUs_ = std::max<int64_t>(std::llround(1e6 / std::max(frequencyHz, 1)), 1);
  armedUs_ = world_.Clock().NowUs();
  taken_ = 0;
}

int32_t DoublePeakRun::Available() const {
  const auto startUs = world_.X().FirstMoveStartFrom(armedUs_);
  if (!startUs) return 0;
  const int64_t nowUs = world_.Clock().NowUs();
  if (nowUs <= *startUs) return 0;
  return static_cast<int32_t>(std::min<int64_t>((nowUs - *startUs) / periodUs_, count_));
}

// Refuses a negative n or more than is due. Record k (counted from 1 and carrying on after those
// already taken) is measured at the move start plus k periods and carries k-1 in its low byte. The
// float after it holds the distance less the layer, or 0 when the sample is invalid or there is no
// layer.
std::optional<std::vector<uint8_t>> DoublePeakRun::Take(int32_t n) {
  if (n < 0 || taken_ + n > Available()) return std::nullopt;
  const int64_t startUs = *world_.X().FirstMoveStartFrom(armedUs_);
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(n) * kLinkedRecordBytes);
  for (int32_t i = 0; i < n; ++i) {
    const int64_t k = taken_ + i + 1;
    const int64_t timeUs = startUs + k * periodUs_;
    const ProbeSample sample = world_.MeasureAt(timeUs);
    const MeasurementRecord record =
        MakeMeasurementRecord(world_, timeUs, sample, static_cast<uint8_t>((k - 1) & 0xFF), 0);
    bytes.insert(bytes.end(), record.begin(), record.end());
    std::array<uint8_t, 4> top{};
    const bool layered = sample.valid && world_.LayerMm() > 0.0;
    PutF32(top, 0, layered ? static_cast<float>(sample.distanceMm - world_.LayerMm()) : 0.0F);
    bytes.insert(bytes.end(), top.begin(), top.end());
  }
  taken_ += n;
  return bytes;
}

// If socket, bind or listen fails, the descriptor is closed and no serving thread is started.
DoublePeakLink::DoublePeakLink(World& world, std::function<int32_t()> frequencyHz, Locker locked)
    : run_(world), frequencyHz_(std::move(frequencyHz)), locked_(std::move(locked)) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  socklen_t length = 0;
  const sockaddr_un address = AddressOf(DoublePeakLinkName(::getpid()), length);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    return;
  }
  listenFd_ = fd;
  thread_ = std::thread([this] { Serve(); });
}

// stop_ is set before the join so the serving loop leaves at its next poll timeout. The listening
// socket is closed only after the thread that polls it has ended.
DoublePeakLink::~DoublePeakLink() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
}

// Runs under the locker so the run's state changes together with the rest of the station. records
// is cleared first, so only a successful RECORDS request sends bytes after its reply. A run takes
// from 1 to one less than kDoublePeakRunLimit records.
std::string DoublePeakLink::Handle(std::string_view request, std::vector<uint8_t>& records) {
  records.clear();
  std::string reply;
  locked_([&] {
    if (const auto count = NumberAfter(request, "RUN ")) {
      if (*count < 1 || *count >= kDoublePeakRunLimit) {
        reply = "ERROR a run takes 1 to " + std::to_string(kDoublePeakRunLimit - 1) + " records";
        return;
      }
      run_.Start(*count, frequencyHz_());
      reply = "OK";
    } else if (request == "COUNT") {
      reply = std::to_string(run_.Available());
    } else if (const auto n = NumberAfter(request, "RECORDS ")) {
      auto taken = run_.Take(*n);
      if (!taken) {
        reply = "ERROR " + std::to_string(*n) + " records asked, " + std::to_string(run_.Available()) + " measured";
        return;
      }
      records = std::move(*taken);
      reply = std::to_string(*n);
    } else {
      reply = "ERROR unknown request";
    }
  });
  return reply;
}

// poll watches the listener and, when there is one, the client. A recv of zero or an error, a
// failed send, or an unfinished request longer than kLongestRequest closes the client and drops
// what it had buffered.
void DoublePeakLink::Serve() {
  int client = -1;
  std::string pending;
  std::vector<uint8_t> records;
  while (!stop_) {
    pollfd watched[2] = {{listenFd_, POLLIN, 0}, {client, POLLIN, 0}};
    if (::poll(watched, client >= 0 ? 2 : 1, kPollMs) <= 0) continue;
    if ((watched[0].revents & POLLIN) != 0) {
      // The newest program is the one being served: a program that ended
      // without a word leaves nothing to finish.
      const int fresh = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fresh >= 0) {
        if (client >= 0) ::close(client);
        client = fresh;
        pending.clear();
      }
      continue;
    }
    // A wake with no new connection and nothing on the client, or with no client at all, waits
    // again. An error or hang-up on the client reaches the recv, which then closes it.
    if (client < 0 || watched[1].revents == 0) continue;
    char buffer[256];
    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    bool healthy = got > 0;
    if (healthy) pending.append(buffer, static_cast<std::size_t>(got));
    // Every complete line is answered, even when several arrive in one recv; a trailing fragment
    // stays in pending for the next read.
    for (std::size_t end; healthy && (end = pending.find('\n')) != std::string::npos;) {
      const std::string reply = Handle(std::string_view(pending).substr(0, end), records) + "\n";
      pending.erase(0, end + 1);
      // The reply line goes before the records, so the client reads the count and then that many
      // fixed-size records.
      healthy = SendAll(client, reply.data(), reply.size()) && SendAll(client, records.data(), records.size());
    }
    if (pending.size() > kLongestRequest) healthy = false;
    if (!healthy) {
      ::close(client);
      client = -1;
      pending.clear();
    }
  }
  if (client >= 0) ::close(client);
}

}  // namespace station
