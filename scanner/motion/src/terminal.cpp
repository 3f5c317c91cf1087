/*
 * Wraps a POSIX serial device as a terminal. The constructor opens the device named by a 1-based
 * port map, locks it for exclusive use, and sets raw mode with the requested baud, data bits,
 * parity and stop bits. The descriptor is non-blocking and all timing comes from the injected
 * clock: Write retries partial writes and then sleeps for the line's transmission time. Reads fill
 * the fixed Buffer until a total time-out, a quiet gap after data, a full buffer or a completion
 * check. A negative Handle means the line is not open; every call then fails or returns zero.
 */
#include "scanner/motion/terminal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace scanner {
namespace {

// An unsupported baud rate falls back to 9600.
speed_t BaudCode(std::uint16_t baud) {
  switch (baud) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B9600;
  }
}

// A size other than 5 to 7 gives 8 data bits.
tcflag_t DataBitsFlag(std::uint8_t dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

class KernelLines final : public ModemLines {
 public:
  bool SetDtr(int handle, bool on) override {
    int bits = TIOCM_DTR;
    return ::ioctl(handle, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
  }
};

}  // namespace

ModemLines& KernelModemLines() {
  static KernelLines lines;
  return lines;
}

std::string SerialPortMap::DeviceFor(std::uint16_t port) const {
  // Port 1 maps to the first device; 0 or a port past the end gives an empty name, and the
  // terminal then stays closed.
  if (port < 1 || port > devices.size()) return {};
  return devices[port - 1u];
}

TTerminal::TTerminal(MotionClock& clock, const SerialPortMap& map, std::uint16_t port,
                     std::uint16_t baud, std::uint8_t dataBits, std::uint8_t parity,
                     std::uint8_t stopBits)
    : TTerminal(clock, map.DeviceFor(port), baud, dataBits, parity, stopBits) {}

TTerminal::TTerminal(MotionClock& clock, const std::string& device, std::uint16_t baud,
                     std::uint8_t dataBits, std::uint8_t parity, std::uint8_t stopBits)
    : clock_(clock) {
  if (device.empty()) return;
  // Non-blocking, so reads and writes return EAGAIN instead of hanging, and the clock decides how
  // long to wait.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  // Exclusive like a COM port. TIOCEXCL turns away other openers except
  // privileged ones; the lock also turns away a second program of ours
  // running as root.
  termios settings{};
  // Any failure closes the descriptor and returns without setting Handle.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0 ||
      ::tcgetattr(fd, &settings) != 0) {
    ::close(fd);
    return;
  }
  ::cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag = (settings.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | DataBitsFlag(dataBits);
  settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CSTOPB);
  // Parity 1 is odd and 2 is even; any other value means none.
  if (parity == 1) settings.c_cflag |= PARENB | PARODD;
  if (parity == 2) settings.c_cflag |= PARENB;
  if (stopBits == 2) settings.c_cflag |= CSTOPB;
  ::cfsetispeed(&settings, BaudCode(baud));
  ::cfsetospeed(&settings, BaudCode(baud));
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
    ::close(fd);
    return;
  }
  ::tcflush(fd, TCIOFLUSH);
  Handle = fd;
  // Counts a start bit and one stop bit plus the data, parity and extra stop bits. E.g. 8N1 is 10
  // bits, which at 9600 baud is 1041 microseconds per byte.
  const int bitsPerChar = 2 + (dataBits >= 5 && dataBits <= 8 ? dataBits : 8) +
                          (parity != 0 ? 1 : 0) + (stopBits == 2 ? 1 : 0);
  byteUs_ = bitsPerChar * 1000000LL / (baud > 0 ? baud : 9600);
}

TTerminal::~TTerminal() {
  if (Handle < 0) return;
  ::tcflush(Handle, TCIOFLUSH);
  ::close(Handle);
}

bool TTerminal::Write(std::string_view text) {
  if (Handle < 0) return false;
  std::size_t done = 0;
  std::int32_t stalledMs = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(Handle, text.data() + done, text.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    // An interrupted write is retried, and any error other than EAGAIN fails.
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return false;
    // A full output queue drains at line speed; a line that never drains
    // (the other end gone) gives up instead of blocking the caller.
    if (++stalledMs > kTotalReadMs) return false;
    clock_.SleepMs(1);
  }
  // Waits out the transmission, e.g. 12 bytes at 1041 microseconds is about 12.5 ms, so the reply
  // wait starts after the command has left.
  clock_.SleepUs(byteUs_ * static_cast<std::int64_t>(text.size()));
  return true;
}

void TTerminal::DiscardInput() {
  if (Handle >= 0) ::tcflush(Handle, TCIFLUSH);
}

bool TTerminal::WaitReadable(std::int32_t ms) { return clock_.WaitReadable(Handle, ms); }

bool TTerminal::Read() {
  // True when any byte arrived, even if the reply is incomplete.
  ReadInto(kTotalReadMs, nullptr);
  return bytesRead_ > 0;
}

bool TTerminal::ReadReply(std::int32_t totalMs, const std::function<bool(std::string_view)>& complete) {
  return ReadInto(totalMs, &complete);
}

bool TTerminal::ReadInto(std::int32_t totalMs, const std::function<bool(std::string_view)>* complete) {
  ClearBuffer();
  if (Handle < 0) return false;
  std::size_t& got = bytesRead_;
  const std::uint32_t start = clock_.TickMs();
  std::uint32_t lastByte = start;
  // Stops once the buffer is full.
  while (got < kBufferBytes) {
    const ssize_t n = ::read(Handle, Buffer.data() + got, kBufferBytes - got);
    const std::uint32_t now = clock_.TickMs();
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      lastByte = now;
      // Returns true as soon as the completion check accepts the text received so far.
      if (complete != nullptr && (*complete)(Received())) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A zero read or a hard error ends the read with what has been gathered.
    if (n == 0 || (n < 0 && errno != EAGAIN)) break;  // the other end hung up
    const auto total = static_cast<std::int32_t>(now - start);
    const auto gap = static_cast<std::int32_t>(now - lastByte);
    // Ends at the total time-out, or after kByteGapMs of silence once data has arrived.
    if (total >= totalMs || (got > 0 && gap >= kByteGapMs)) break;
    // Waits no longer than the smaller of the gap left and the total time left, and at least 1 ms.
    const std::int32_t left = got > 0 ? std::min(kByteGapMs - gap, totalMs - total) : totalMs - total;
    // A wait that ends with nothing yet received loops back to check the total time.
    if (!WaitReadable(left < 1 ? 1 : left) && got > 0) break;
  }
  return false;
}

bool TTerminal::SetDtr(bool on) { return Handle >= 0 && modemLines_->SetDtr(Handle, on); }

std::int32_t TTerminal::BytesWaitingToBeRead() const {
  int waiting = 0;
  if (Handle < 0 || ::ioctl(Handle, FIONREAD, &waiting) != 0) return 0;
  return waiting;
}

bool TTerminal::WaitForInput(std::int32_t timeoutMs) {
  if (Handle < 0) return false;
  // Bytes already queued count at once, without waiting.
  if (BytesWaitingToBeRead() > 0) return true;
  return WaitReadable(timeoutMs) && BytesWaitingToBeRead() > 0;
}

std::string_view TTerminal::Text() const {
  // The text ends at the first zero byte, or at the end of the buffer when there is none.
  const void* zero = std::memchr(Buffer.data(), 0, Buffer.size());
  const std::size_t length =
      zero == nullptr ? Buffer.size() : static_cast<std::size_t>(static_cast<const char*>(zero) - Buffer.data());
  return {Buffer.data(), length};
}

}  // namespace scanner
