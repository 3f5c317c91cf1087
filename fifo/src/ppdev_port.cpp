// Parallel port through the Linux ppdev driver (/dev/parportN).  The driver
// passes register values through unchanged, so the board sees exactly the
// bytes a direct port access would give it.
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "port_access.h"

namespace fifo {
namespace {

// FIFO_PPDEV_378=/dev/parport2 moves the port at 0x378 to another device.
std::string DeviceForBase(int32_t base) {
  char variable[32];
  std::snprintf(variable, sizeof variable, "FIFO_PPDEV_%X", static_cast<unsigned>(base));
  if (const char* path = std::getenv(variable); path != nullptr && *path != '\0') return path;
  switch (base) {
    case 0x378: return "/dev/parport0";
    case 0x278: return "/dev/parport1";
    default: return {};
  }
}

class PpdevPort final : public PortAccess {
 public:
  PpdevPort(int fd, int32_t base) : fd_(fd), base_(base) {}
  ~PpdevPort() override {
    ioctl(fd_, PPRELEASE);
    close(fd_);
  }
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  uint8_t In(int32_t address) override {
    unsigned char value = 0xFF;
    switch (address - base_) {
      case 0: ioctl(fd_, PPRDATA, &value); break;
      case 1: ioctl(fd_, PPRSTATUS, &value); break;
      case 2: ioctl(fd_, PPRCONTROL, &value); break;
      default: break;
    }
    return value;
  }
  void Out(int32_t address, uint8_t value) override {
    unsigned char byte = value;
    switch (address - base_) {
      case 0: ioctl(fd_, PPWDATA, &byte); break;
      case 2: ioctl(fd_, PPWCONTROL, &byte); break;
      default: break;
    }
  }
  Clock& GetClock() override { return SystemClock(); }

 private:
  int fd_;
  int32_t base_;
};

}  // namespace

std::unique_ptr<PortAccess> OpenPpdevPort(int32_t base) {
  const std::string device = DeviceForBase(base);
  if (device.empty()) return nullptr;
  const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Exclusive: the board's protocol breaks if another driver touches the lines.
  if (ioctl(fd, PPEXCL) != 0 || ioctl(fd, PPCLAIM) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<PpdevPort>(fd, base);
}

}  // namespace fifo
