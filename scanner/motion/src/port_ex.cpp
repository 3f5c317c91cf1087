/*
 * Gives register-level access to one channel of a port card at BaseAddress: the control register
 * sits at At(0), while data, status and command share At(1). The register writes that return a
 * value read the old one first, so callers can restore the control register afterwards.
 */
#include "scanner/motion/port_ex.h"

namespace scanner {

TPortEx::TPortEx(PortIO& io, std::uint16_t baseAddress, TChannel channel)
    : Channel(channel), BaseAddress(baseAddress), io_(io) {}

// Enable sets bit 0; channel cA selects with 0x04, any other with 0x0A.
std::uint8_t TPortEx::InitControlRegister(bool enable) const {
  const std::uint8_t select = Channel == TChannel::cA ? 0x04 : 0x0A;
  return static_cast<std::uint8_t>((enable ? 1 : 0) | select);
}

std::uint8_t TPortEx::ReadControlRegister() { return Read(At(0)); }

std::uint8_t TPortEx::WriteControlRegister(std::uint8_t value) {
  const std::uint8_t old = Read(At(0));
  Write(At(0), value);
  return old;
}

std::uint8_t TPortEx::ReadDataRegister() { return Read(At(1)); }
std::uint8_t TPortEx::ReadStatusRegister() { return Read(At(1)); }

std::uint8_t TPortEx::WriteDataRegister(std::uint8_t value) {
  const std::uint8_t old = Read(At(1));
  Write(At(1), value);
  return old;
}

void TPortEx::WriteCommandRegister(std::uint8_t value) { Write(At(1), value); }

}  // namespace scanner
