// Direct port I/O with ioperm (x86, root).  For machines whose parallel
// port has no ppdev device, as the original station software did it.
#include "port_access.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>

namespace fifo {
namespace {

class RawPort final : public PortAccess {
 public:
  explicit RawPort(int32_t base) : base_(base) {}
  ~RawPort() override { ioperm(static_cast<unsigned long>(base_), 3, 0); }
  RawPort(const RawPort&) = delete;
  RawPort& operator=(const RawPort&) = delete;

  uint8_t In(int32_t address) override { return inb(static_cast<unsigned short>(address)); }
  void Out(int32_t address, uint8_t value) override {
    outb(value, static_cast<unsigned short>(address));
  }
  Clock& GetClock() override { return SystemClock(); }

 private:
  int32_t base_;
};

}  // namespace

std::unique_ptr<PortAccess> OpenRawPort(int32_t base) {
  if (base <= 0 || base > 0xFFFF - 2) return nullptr;
  if (ioperm(static_cast<unsigned long>(base), 3, 1) != 0) return nullptr;
  return std::make_unique<RawPort>(base);
}

}  // namespace fifo

#else

namespace fifo {
std::unique_ptr<PortAccess> OpenRawPort(int32_t) { return nullptr; }
}  // namespace fifo

#endif
