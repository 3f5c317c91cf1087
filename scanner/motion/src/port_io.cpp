/*
 * Builds the PortIO through which hardware classes read and write bytes. The virtual backend
 * forwards to the in and out callbacks of a VirtualPortSpace; on x86 Linux the raw backend uses
 * inb and outb. MakePortIO returns nullptr when the chosen backend cannot be built.
 */
#include "scanner/motion/port_io.h"

#include <bitset>
#include <utility>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <sys/io.h>
#define SCANNER_HAS_PORT_INSTRUCTIONS 1
#endif

namespace scanner {
namespace {

class VirtualPortIO final : public PortIO {
 public:
  explicit VirtualPortIO(VirtualPortSpace space) : space_(std::move(space)) {}
  std::uint8_t In(std::uint16_t address) override { return space_.in(address); }
  void Out(std::uint16_t address, std::uint8_t value) override { space_.out(address, value); }

 private:
  VirtualPortSpace space_;
};

#ifdef SCANNER_HAS_PORT_INSTRUCTIONS
class RawPortIO final : public PortIO {
 public:
  std::uint8_t In(std::uint16_t address) override {
    return Permitted(address) ? inb(address) : std::uint8_t{0xFF};
  }
  void Out(std::uint16_t address, std::uint8_t value) override {
    if (Permitted(address)) outb(value, address);
  }

 private:
  // ioperm is asked at most once per address and the answer is cached in the two bitsets; a
  // refused address reads 0xFF and writes to it are dropped.
  bool Permitted(std::uint16_t address) {
    if (granted_[address]) return true;
    if (refused_[address]) return false;
    if (ioperm(address, 1, 1) == 0) {
      granted_[address] = true;
      return true;
    }
    refused_[address] = true;
    return false;
  }

  std::bitset<65536> granted_;
  std::bitset<65536> refused_;
};
#endif

}  // namespace

std::unique_ptr<PortIO> MakePortIO(PortBackend backend, VirtualPortSpace space) {
  switch (backend) {
    case PortBackend::Raw:
#ifdef SCANNER_HAS_PORT_INSTRUCTIONS
      return std::make_unique<RawPortIO>();
#else
      return nullptr;
#endif
    case PortBackend::Virtual:
      // A space missing either callback yields nullptr.
      if (!space.in || !space.out) return nullptr;
      return std::make_unique<VirtualPortIO>(std::move(space));
  }
  return nullptr;
}

}  // namespace scanner
