// The register pair of one Omega channel: control at base + 0, and at
// base + 1 data or command when written, status (and data) when read. Both
// channels share one base; the channel only changes the control value that
// selects it.
#pragma once

#include <cstdint>

#include "scanner/motion/port_io.h"

namespace scanner {

enum class TChannel : std::uint8_t { cA = 0, cB = 1 };

class TPortEx {
 public:
  // The port space must outlive this object.
  TPortEx(PortIO& io, std::uint16_t baseAddress, TChannel channel);

  std::uint8_t Read(std::uint16_t address) { return io_.In(address); }
  void Write(std::uint16_t address, std::uint8_t value) { io_.Out(address, value); }

  // The control value selecting this channel, with or without the enable bit.
  std::uint8_t InitControlRegister(bool enable) const;
  std::uint8_t ReadControlRegister();
  // Both writers return what the register held before, so the caller can put it back.
  std::uint8_t WriteControlRegister(std::uint8_t value);
  std::uint8_t ReadDataRegister();
  std::uint8_t ReadStatusRegister();
  std::uint8_t WriteDataRegister(std::uint8_t value);
  void WriteCommandRegister(std::uint8_t value);

  TChannel Channel;
  std::uint16_t BaseAddress;

 private:
  std::uint16_t At(int offset) const { return static_cast<std::uint16_t>(BaseAddress + offset); }
  PortIO& io_;
};

}  // namespace scanner
