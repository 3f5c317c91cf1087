// The boundary where the probe library meets a parallel port: real hardware
// (ppdev, raw port I/O) or the virtual station.  Everything above this file
// is the same for all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace fifo {

// The one time base of the library.  Deadlines and the pause after
// initialisation are measured on it, so tests and the virtual station can
// run long time-outs on simulated time.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in microseconds; only differences are meaningful.
  virtual int64_t NowUs() = 0;
  // Returns after at least `microseconds` have passed on this clock.
  virtual void SleepUs(int64_t microseconds) = 0;
};

// The monotonic clock of the machine.
Clock& SystemClock();

// Byte access to the three registers of one parallel port: data (base),
// status (base + 1) and control (base + 2).  Accesses never fail: like the
// bus itself, a read returns whatever the lines show.
class PortAccess {
 public:
  virtual ~PortAccess() = default;
  virtual uint8_t In(int32_t address) = 0;
  virtual void Out(int32_t address, uint8_t value) = 0;
  // The clock that paces whatever is behind this port.
  virtual Clock& GetClock() = 0;
};

// Opens the port at `base`, or returns null when it cannot be had (the
// device is missing or refused).  Each backend keeps the port claimed until
// the object is destroyed.
using PortOpener = std::function<std::unique_ptr<PortAccess>(int32_t base)>;

// A port with nothing behind it, used until a port has been opened: reads
// show all lines high, writes go nowhere.
std::unique_ptr<PortAccess> MakeDetachedPort();

// Backends.  Each returns null when the port cannot be opened.
std::unique_ptr<PortAccess> OpenPpdevPort(int32_t base);
std::unique_ptr<PortAccess> OpenRawPort(int32_t base);
std::unique_ptr<PortAccess> OpenVirtualPort(int32_t base);

// Chooses the backend named by FIFO_BACKEND ("ppdev" when unset); an
// unknown name opens nothing.
std::unique_ptr<PortAccess> OpenPortFromEnvironment(int32_t base);

}  // namespace fifo
