/*
 * Emulates an interface board reached through three port offsets: data, status and control.
 * Control writes act on rising edges. A rising latch bit selects a register, and rising strobes
 * read or write it. The enable bit sends the strobes either to the card's registers or to a 16-bit
 * divider word. Read results come back through one output byte, which the status port shows one
 * nibble at a time. A card register takes two writes, address then data. The transmit, receive and
 * header queues are shared with the controller, which also reads the divider word through a
 * callback.
 */
#include "station/board.h"

#include <utility>

namespace station {
namespace {

constexpr uint8_t kStrobeRead = 0x01;
constexpr uint8_t kStrobeWrite = 0x02;
constexpr uint8_t kEnable = 0x04;
constexpr uint8_t kLatch = 0x08;
constexpr uint8_t kLowNibbleSelect = 0x08;  // the whole of bits 0..3

constexpr uint8_t kResetCommand = 0x80;
constexpr uint8_t kAcknowledgeCommand = 4;
constexpr uint8_t kStuckTestBit = 0x10;

constexpr uint8_t kDividerLowAddress = 0x08;
constexpr uint8_t kDividerHighAddress = 0x10;

constexpr uint8_t kEmptyFifoByte = 0xFF;
constexpr std::size_t kRecordBytes = 16;

}  // namespace

// The controller holds references to faults_ and the three queues. Its lambda reads dividerWord_
// each time it is called, so later divider writes reach it.
Board::Board(int32_t base, SimClock& clock, World& world, FaultPlan faults)
    : base_(base),
      clock_(clock),
      faults_(std::move(faults)),
      controller_(clock, faults_, transmit_, receive_, headers_, world, [this] { return dividerWord_; }) {}

// Each access advances the simulated clock and delivers whatever the controller has due before the
// register is read, so polling sees progress. Offsets other than 0 to 2 read 0xFF.
uint8_t Board::In(int32_t offset) {
  clock_.OnPortAccess();
  controller_.DeliverDue();
  switch (offset) {
    case 0:
      return data_;
    case 1:
      return Status();
    case 2:
      return control_;
    default:
      return 0xFF;
  }
}

void Board::Out(int32_t offset, uint8_t value) {
  clock_.OnPortAccess();
  controller_.DeliverDue();
  // Only offsets 0 and 2 are writable; a write to offset 1 or any other offset still ticks the
  // clock and is otherwise ignored.
  if (offset == 0) {
    data_ = value;
  } else if (offset == 2) {
    OnControl(value);
  }
}

bool Board::Attention() const { return resetCompleted_ || !headers_.Empty(); }

uint8_t Board::CardStatus() const {
  uint8_t status = 0;
  if (!headers_.Empty()) status |= kStatusHeaderWaiting;
  if (receive_.Size() < kRecordBytes) status |= kStatusNoRecord;
  if (receive_.Empty()) status |= kStatusDrained;
  if (resetCompleted_) status |= kStatusResetDone;
  return status;
}

void Board::OnControl(uint8_t value) {
  // Only bits that went from 0 to 1 act, so a strobe held high does nothing until it drops and
  // rises again. For example, control_ 0x04 and value 0x05 give rising 0x01, one read strobe.
  const uint8_t rising = static_cast<uint8_t>(value & ~control_);
  control_ = value;
  if ((value & kEnable) != 0) {
    if ((rising & kLatch) != 0) {
      // The low three bits of the data byte pick the register, and the card write sequence
      // restarts at its address phase.
      selected_ = data_ & 7U;
      cardPhase_ = CardPhase::Address;
    }
    if ((rising & kStrobeRead) != 0) ReadStrobe();
    if ((rising & kStrobeWrite) != 0) WriteStrobe();
    return;
  }
  // With the enable line low the strobes reach the divider logic instead.
  if ((rising & kLatch) != 0) dividerAddress_ = data_;
  if ((rising & kStrobeRead) != 0) WriteDividerLogic(data_);
  // This check runs only with enable low. When the low four bits equal kLowNibbleSelect exactly,
  // the next status read shows the low nibble.
  if ((value & 0x0FU) == kLowNibbleSelect) showHighNibble_ = false;
}

void Board::ReadStrobe() {
  if (selected_ == kReceiveRegister) {
    // An empty receive queue reads as 0xFF. Registers other than these two leave the latch and the
    // nibble choice unchanged.
    outputLatch_ = receive_.Pop().value_or(kEmptyFifoByte);
  } else if (selected_ == kCardReadRegister) {
    outputLatch_ = ReadCardRegister(cardAddress_);
  } else {
    return;
  }
  showHighNibble_ = true;
}

void Board::WriteStrobe() {
  if (selected_ == kTransmitRegister) {
    // A full transmit queue drops the byte and counts it.
    if (!transmit_.Push(data_)) ++counters_.transmitOverflows;
  } else if (selected_ == kCardWriteRegister) {
    // Card writes alternate: the first byte names the register, the second is its value.
    if (cardPhase_ == CardPhase::Address) {
      cardAddress_ = data_;
      cardPhase_ = CardPhase::Data;
    } else {
      WriteCardRegister(cardAddress_, data_);
      cardPhase_ = CardPhase::Address;
    }
  }
}

void Board::WriteDividerLogic(uint8_t value) {
  if (dividerAddress_ == kDividerLowAddress) {
    // Addresses other than the two divider ones are ignored. For example, word 0x1200 with a low
    // write of 0x34 becomes 0x1234.
    dividerWord_ = static_cast<uint16_t>((dividerWord_ & 0xFF00U) | value);
  } else if (dividerAddress_ == kDividerHighAddress) {
    dividerWord_ = static_cast<uint16_t>((dividerWord_ & 0x00FFU) | static_cast<unsigned>(value) << 8U);
  }
}

uint8_t Board::ReadCardRegister(uint8_t address) {
  switch (address) {
    case kCardStatus:
      return CardStatus();
    case kCardTest:
      return testRegister_;
    case kCardStream: {
      if (!faults_.registerTestFails.on) return streamRegister_;
      // Under this fault, fired counts only reads that had kStuckTestBit set; other values pass
      // unchanged.
      const auto spoiled = static_cast<uint8_t>(streamRegister_ & ~kStuckTestBit);
      if (spoiled != streamRegister_) ++faults_.registerTestFails.fired;
      return spoiled;
    }
    case kCardHeaderIn:
      return headers_.Pop().value_or(0);
    default:
      return 0;
  }
}

void Board::WriteCardRegister(uint8_t address, uint8_t value) {
  switch (address) {
    case kCardReset:
      // Only these exact command values act; other values written here are ignored.
      if (value == kResetCommand) ResetFifos();
      break;
    case kCardAcknowledge:
      if (value == kAcknowledgeCommand) resetCompleted_ = false;
      break;
    case kCardTest:
      testRegister_ = value;
      break;
    case kCardHeaderOut:
      ++counters_.framesFromHost;
      controller_.OnHostHeader(value);
      break;
    case kCardStream:
      streamRegister_ = value;
      break;
    default:
      break;
  }
}

void Board::ResetFifos() {
  ++counters_.resets;
  receive_.Clear();
  transmit_.Clear();
  headers_.Clear();
  controller_.Reset();
  // Under the never-ready fault the queues are still cleared, but resetCompleted_ is not set, so
  // no reset-done status or attention follows.
  if (faults_.neverReady.on) {
    ++faults_.neverReady.fired;
  } else {
    resetCompleted_ = true;
  }
}

uint8_t Board::Status() const {
  // Bit 3 of the nibble appears inverted as 0x80, and bits 2 to 0 appear as 0x20, 0x10 and 0x08.
  // For example, nibble 0x5 gives 0xA8 before attention is added.
  const uint8_t nibble = showHighNibble_ ? static_cast<uint8_t>(outputLatch_ >> 4U) : static_cast<uint8_t>(outputLatch_ & 0x0FU);
  uint8_t status = 0;
  if ((nibble & 0x08U) == 0) status |= 0x80;
  if ((nibble & 0x04U) != 0) status |= 0x20;
  if ((nibble & 0x02U) != 0) status |= 0x10;
  if ((nibble & 0x01U) != 0) status |= 0x08;
  if (Attention()) status |= kAttention;
  return status;
}

}  // namespace station
