/*
 * Drives the interface board over a parallel port, one register access at a time. Board registers
 * are chosen with SelectRegister, which caches the current choice; bytes move through ReadByte and
 * WriteByte, and card registers are reached through board registers 6 (address and write) and 5
 * (read). Init opens the port, resets the FIFO and relies on Poll to see the reset-completed event
 * before it tests two card registers. Poll dispatches board events to the OnHeader and OnReset
 * handlers. Blocks travel through the transmit and receive FIFOs, length-prefixed and padded to 16
 * bytes.
 */
#include "fifo_port.h"

#include <algorithm>
#include <array>
#include <utility>

namespace fifo {
namespace {

constexpr uint8_t kAttention = 0x40;      // status-port bit: the board has an event
constexpr int kResetWaitReads = 1024;      // status reads before giving up on a reset
constexpr size_t kFlushBytes = 512;
constexpr size_t kMinimumBlock = 16;       // blocks are padded to this size on the wire
constexpr size_t kLargestBlock = 510;
constexpr uint8_t kBlockPadding = 0xFE;
constexpr uint8_t kTestRegisterValues = 32;

}  // namespace

// Starts with a detached device, so In and Out have a target before Init.
TFifoPort::TFifoPort() : Device(MakeDetachedPort()), Opener(OpenPortFromEnvironment) {}

TFifoPort::~TFifoPort() = default;

void TFifoPort::SetPortOpener(PortOpener opener) { Opener = std::move(opener); }

bool TFifoPort::Init(int32_t base) {
  PortError = kPortOk;
  DataPort = base;
  StatusPort = base + 1;
  ControlPort = base + 2;

  // Release the previous port before claiming the next: ppdev allows one
  // exclusive user per device.
  Device = MakeDetachedPort();
  // Without an opener, or when it returns nothing, Init fails with the device-unavailable error.
  if (auto opened = Opener ? Opener(base) : nullptr) {
    Device = std::move(opened);
  } else {
    PortError = kPortDeviceUnavailable;
    return false;
  }

  // Set to a value that is never selected, so SelectRegister(0) cannot be skipped by the cache and
  // the board's register select matches SelectedRegister.
  SelectedRegister = 7;
  SelectRegister(0);
  WriteCardRegister(kCardScratch, 0xAA);
  // This first scratch exchange is not checked; the register test below is.
  ReadCardRegister(kCardScratch);

  Ready = false;
  ResetFifo();
  Poll();
  // Only Poll sets Ready, on the card's reset-completed status, so a board that never signals
  // fails here.
  if (!Ready) {
    PortError = kPortNotReady;
    return false;
  }

  // Each of the two registers must echo every value from 0 to 31.
  for (const uint8_t reg : {kCardScratch, kCardStreamGate}) {
    for (uint8_t value = 0; value < kTestRegisterValues; ++value) {
      WriteCardRegister(reg, value);
      if (ReadCardRegister(reg) != value) {
        PortError = kPortRegisterTestFailed;
        return false;
      }
    }
  }
  return true;
}

void TFifoPort::SelectRegister(uint8_t reg) {
  // The cache is only valid while every selection goes through here.
  if (reg == SelectedRegister) return;
  Out(DataPort, reg);
  Out(ControlPort, static_cast<uint8_t>(ControlBits | 0x04));
  Out(ControlPort, static_cast<uint8_t>(ControlBits | 0x0C));
  SelectedRegister = reg;
}

uint8_t TFifoPort::ReadByte() {
  // Two strobed status reads, each giving part of the byte, which Merge combines.
  Out(ControlPort, 0x0D);
  Out(ControlPort, 0x0C);
  const uint8_t first = In(StatusPort);
  Out(ControlPort, 0x08);
  Out(ControlPort, 0x0C);
  const uint8_t second = In(StatusPort);
  return Merge(first, second);
}

void TFifoPort::WriteByte(uint8_t value) {
  Out(DataPort, value);
  for (const uint8_t control : {uint8_t{0x0D}, uint8_t{0x0C}, uint8_t{0x0E}, uint8_t{0x0C}}) {
    Out(ControlPort, control);
  }
}

uint8_t TFifoPort::ReadCardRegister(uint8_t reg) {
  // Leaves register 5 selected, so the next access through register 6 really reselects.
  SelectRegister(kCardAddressWrite);
  WriteByte(reg);
  SelectRegister(kCardDataRead);
  return ReadByte();
}

void TFifoPort::WriteCardRegister(uint8_t reg, uint8_t value) {
  SelectRegister(kCardAddressWrite);
  WriteByte(reg);
  // Register number and value go through register 6 back to back, with no reselection between
  // them.
  WriteByte(value);
}

void TFifoPort::Poll() {
  // One status read when nothing is pending; no card register is touched.
  if ((In(StatusPort) & kAttention) == 0) return;
  const uint8_t status = ReadCardRegister(kCardStatus);
  if ((status & kStatusHeaderArrived) != 0) {
    // A reset completion reported together with a header waits for a
    // later poll: the header must be taken first.
    if (OnHeader != nullptr) OnHeader(OnHeaderContext);
    return;
  }
  if ((status & kStatusResetDone) != 0) {
    // The card is acknowledged before the handler runs and before Ready is set.
    WriteCardRegister(kCardAcknowledge, 4);
    if (OnReset != nullptr) OnReset(OnResetContext);
    Ready = true;
  }
}

void TFifoPort::ResetFifo() {
  // The status read comes before the two reset writes.
  ReadCardRegister(kCardStatus);
  WriteCardRegister(kCardReset, 0x80);
  WriteCardRegister(kCardReset, 0x80);
  // Waits at most 1024 reads for the attention bit and does not handle the event; the caller must
  // Poll afterwards, as Init and Transact do.
  for (int i = 0; i < kResetWaitReads; ++i) {
    if ((In(StatusPort) & kAttention) != 0) break;
  }
}

void TFifoPort::FlushReceive() {
  SelectRegister(kReceiveFifo);
  for (size_t i = 0; i < kFlushBytes; ++i) ReadByte();
}

void TFifoPort::ReadBlock(uint8_t* buffer, size_t count) {
  SelectRegister(kReceiveFifo);
  for (size_t i = 0; i < count; ++i) buffer[i] = ReadByte();
  // Example: count 5 reads 5 bytes into `buffer` and discards 11 more.
  for (size_t i = count; i < kMinimumBlock; ++i) ReadByte();
}

uint16_t TFifoPort::ReadLength() {
  SelectRegister(kReceiveFifo);
  const uint8_t low = ReadByte();
  const uint8_t high = ReadByte();
  // Low byte first: 0x2C then 0x01 gives 300.
  return static_cast<uint16_t>(low | high << 8U);
}

void TFifoPort::WriteBlock(const uint8_t* data, size_t count) {
  if (count == 0) return;
  SelectRegister(kTransmitFifo);
  WriteByte(static_cast<uint8_t>(count & 0xFFU));
  WriteByte(static_cast<uint8_t>((count >> 8U) & 0xFFU));
  const size_t sent = std::min(count, kLargestBlock);
  for (size_t i = 0; i < sent; ++i) WriteByte(data[i]);
  // Example: count 5 sends the prefix 05 00, five data bytes and eleven 0xFE.
  for (size_t i = sent; i < kMinimumBlock; ++i) WriteByte(kBlockPadding);
}

void TFifoPort::PacedOut(int32_t address, uint8_t value) {
  Out(address, value);
  // The board's logic latches slower than the port can toggle.
  for (int round = 0; round < 15; ++round) asm volatile("" ::: "memory");
}

void TFifoPort::WriteDivider(uint16_t word) {
  const auto low = static_cast<uint8_t>(word & 0xFFU);
  const auto high = static_cast<uint8_t>(word >> 8U);
  struct Step {
    bool control;
    uint8_t value;
  };
  const std::array<Step, 19> steps{{
      {true, 0x08}, {false, 0x08}, {true, 0x00}, {true, 0x08},
      {false, low}, {true, 0x09}, {true, 0x08},
      {false, 0x00}, {true, 0x00}, {true, 0x08},
      {false, 0x10}, {true, 0x00}, {true, 0x08},
      {false, high}, {true, 0x09}, {true, 0x08},
      {false, 0x00}, {true, 0x00}, {true, 0x08},
  }};
  // The low byte goes out at step 5 and the high byte at step 14, each followed by control 0x09
  // then 0x08; for 0x1234 these are 0x34 and 0x12.
  for (const Step& step : steps) PacedOut(step.control ? ControlPort : DataPort, step.value);
}

}  // namespace fifo
