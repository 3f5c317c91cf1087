// Byte input and output at I/O port addresses, for the controllers that sit
// on the PC's port space instead of a line. One small interface so the same
// drivers run against the machine's ports or against the virtual station.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace scanner {

class PortIO {
 public:
  virtual ~PortIO() = default;
  virtual std::uint8_t In(std::uint16_t address) = 0;
  virtual void Out(std::uint16_t address, std::uint8_t value) = 0;
};

enum class PortBackend : std::uint8_t {
  Raw,      // the machine's ports (x86 Linux, needs root for ioperm)
  Virtual,  // an emulated port space given as two functions
};

struct VirtualPortSpace {
  std::function<std::uint8_t(std::uint16_t)> in;
  std::function<void(std::uint16_t, std::uint8_t)> out;
};

// Raw: nullptr when the platform has no port instructions. The first access
// to an address asks for the permission; a refused address reads 0xFF (an
// empty bus) and swallows writes, so a missing privilege looks like a
// missing controller rather than a crash. Virtual: nullptr without both
// functions.
std::unique_ptr<PortIO> MakePortIO(PortBackend backend, VirtualPortSpace space = {});

}  // namespace scanner
