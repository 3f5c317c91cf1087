/*
 * Serves a serial controller over a pseudo-terminal. The constructor opens the master side, keeps
 * a raw slave side open, and starts a thread that polls the master every millisecond. That thread
 * passes received bytes to the controller under mutex_, applies the configured reply faults and
 * writes the answer back. handled_, handledAtLastIdle_ and working_ let WaitIdle and HasNewInput
 * tell whether written input has been taken and answered. When a SimClock is given, the thread
 * reports itself through a watch, so station time does not run ahead of it.
 */
#include "station/serial/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

namespace station::serial {
namespace {

// The timeout of 0 makes this a check of the moment: it never blocks and is true only if bytes are
// already waiting.
bool HasInput(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

}  // namespace

// Removes leading and trailing spaces only, not tabs; a line made only of spaces gives an empty
// string.
std::string LineAssembler::Trimmed() const {
  const auto first = pending_.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = pending_.find_last_not_of(' ');
  return pending_.substr(first, last - first + 1);
}

PtyServer::PtyServer(SerialController& controller, SimClock* clock) : controller_(controller) {
  if (clock != nullptr) watch_.emplace(*clock);
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    if (master_ >= 0) ::close(master_);
    throw std::runtime_error("no pseudo-terminal for the serial controller");
  }
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    ::close(master_);
    throw std::runtime_error("no pseudo-terminal name for the serial controller");
  }
  slavePath_ = name;
  // If this open fails, the server still runs and only the raw setup is skipped; the descriptor is
  // closed in the destructor.
  slaveKeeper_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveKeeper_ >= 0) {
    // Raw from the start, so nothing is echoed or translated before the host sets the line up.
    termios settings{};
    if (::tcgetattr(slaveKeeper_, &settings) == 0) {
      ::cfmakeraw(&settings);
      ::tcsetattr(slaveKeeper_, TCSANOW, &settings);
    }
  }
  // Started last, once master_ is open, because Serve reads master_ straight away.
  thread_ = std::thread([this] { Serve(); });
}

PtyServer::~PtyServer() {
  // Answer also checks stop_, so a partly written reply is abandoned rather than holding up the
  // join.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
  ::close(master_);
}

void PtyServer::Serve() {
  char buffer[256];
  while (!stop_) {
    // Called on every pass, idle polls included, so the clock keeps seeing this thread as alive.
    // It also ends any Away set for an earlier delay.
    if (watch_) watch_->Seen();
    pollfd entry{master_, POLLIN, 0};
    // Awake every millisecond: the station's clock waits for this thread.
    if (::poll(&entry, 1, 1) <= 0 || (entry.revents & POLLIN) == 0) continue;
    // Raised before the read, so that WaitIdle treats input that has left the pty but is not yet
    // answered as still in progress.
    working_ = true;
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got > 0) {
      std::string reply;
      int delayMs = 0;
      {
        std::lock_guard lock(mutex_);
        delayMs = faults_.replyDelayMs;
        reply = controller_.Receive(std::string_view(buffer, static_cast<std::size_t>(got)));
        // noAnswer silences everything. The drop and garble triggers are consulted only when a
        // reply exists, so they count answered commands rather than every read.
        if (faults_.noAnswer) reply.clear();
        if (!reply.empty() && faults_.dropReply.Strikes()) reply.clear();
        if (!reply.empty() && faults_.garbleReply.Strikes()) {
          // XOR with 0x40 flips one bit of each byte, so 'A' (0x41) becomes 0x01.
          for (char& c : reply) c = static_cast<char>(c ^ 0x40);
        }
      }
      if (delayMs > 0 && !reply.empty()) {
        // A slow drive's delay is meant to pass on the station's time.
        if (watch_) watch_->Away();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      }
      Answer(std::move(reply));
    }
    // Counts every poll that found input, including a read that failed.
    ++handled_;
    working_ = false;
  }
}

// Writes until the whole reply is out, looping over partial writes. EINTR, EAGAIN and a zero
// result are retried; any other error, or stop_, gives up.
void PtyServer::Answer(std::string reply) {
  std::size_t done = 0;
  while (done < reply.size() && !stop_) {
    const ssize_t written = ::write(master_, reply.data() + done, reply.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

// With afterWrite set, first waits for the thread to pick the input up (handled_ changes or
// working_ rises), then waits until it is idle and nothing is pending. Both phases share a single
// 200 ms deadline, and the call ends by recording handled_ as the new baseline.
void PtyServer::WaitIdle(bool afterWrite) {
  using namespace std::chrono;
  // Bytes cross the pty through the kernel's buffers a little later than
  // the write returns; give them that moment before and after the answer.
  const auto settle = microseconds(300);
  std::this_thread::sleep_for(settle);
  const auto deadline = steady_clock::now() + milliseconds(200);
  while (afterWrite && handled_ == handledAtLastIdle_ && !working_ && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(microseconds(100));
  }
  while ((working_ || HasInput(master_)) && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(microseconds(100));
  }
  std::this_thread::sleep_for(settle);
  handledAtLastIdle_ = handled_;
}

// True if input was handled since the last WaitIdle, is being handled now, or is waiting to be
// read.
bool PtyServer::HasNewInput() const {
  return handled_ != handledAtLastIdle_ || working_ || HasInput(master_);
}

}  // namespace station::serial
