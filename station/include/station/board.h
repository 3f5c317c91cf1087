// The probe's interface board on one parallel port, at the level of the
// three port registers: base + 0 data, base + 1 status, base + 2 control.
//
// The host drives the board with edges on the control lines:
//   bit 2 set,   bit 3 rising   latch data & 7 as the selected board register
//   bit 2 set,   bit 0 rising   read strobe: next byte of a readable register
//                               into the output latch, its high nibble shown
//   bit 2 set,   bit 1 rising   write strobe: data into the selected register
//   bit 2 clear, control 0x08   show the low nibble of the output latch
//   bit 2 clear, bit 3 rising   latch data as the divider logic's address
//   bit 2 clear, bit 0 rising   write data into the divider logic
// and reads status = attention (bit 6) and the shown nibble n spread over
// bits 7 (inverted n.3), 5 (n.2), 4 (n.1) and 3 (n.0).
#pragma once

#include <cstdint>

#include "station/byte_fifo.h"
#include "station/controller.h"
#include "station/faults.h"
#include "station/sim_clock.h"
#include "station/world.h"

namespace station {

struct BoardCounters {
  int64_t framesFromHost = 0;     // headers written to card register 4
  int64_t resets = 0;             // FIFO resets (card register 1)
  int64_t transmitOverflows = 0;  // host bytes dropped on a full transmit FIFO
};

class Board {
 public:
  static constexpr std::size_t kReceiveFifoBytes = 4096;
  static constexpr std::size_t kTransmitFifoBytes = 2048;

  // Board registers.
  static constexpr uint8_t kReceiveRegister = 1;
  static constexpr uint8_t kTransmitRegister = 2;
  static constexpr uint8_t kCardReadRegister = 5;
  static constexpr uint8_t kCardWriteRegister = 6;

  // Card registers.
  static constexpr uint8_t kCardStatus = 0;
  static constexpr uint8_t kCardReset = 1;
  static constexpr uint8_t kCardAcknowledge = 2;
  static constexpr uint8_t kCardTest = 3;
  static constexpr uint8_t kCardHeaderOut = 4;
  static constexpr uint8_t kCardStream = 5;
  static constexpr uint8_t kCardHeaderIn = 6;

  // Card status bits.
  static constexpr uint8_t kStatusHeaderWaiting = 0x04;
  static constexpr uint8_t kStatusNoRecord = 0x08;
  static constexpr uint8_t kStatusDrained = 0x20;
  static constexpr uint8_t kStatusResetDone = 0x80;

  // Port status bit 6.
  static constexpr uint8_t kAttention = 0x40;

  // The clock and the world must outlive the board; the board keeps its
  // own copy of the fault plan.
  Board(int32_t base, SimClock& clock, World& world, FaultPlan faults);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  int32_t Base() const { return base_; }

  // offset 0, 1 or 2 from the base. Each access costs station time and lets
  // due replies arrive first. Other offsets read 0xFF and ignore writes.
  uint8_t In(int32_t offset);
  void Out(int32_t offset, uint8_t value);

  FaultPlan& Faults() { return faults_; }
  Controller& ProbeController() { return controller_; }
  const BoardCounters& Counters() const { return counters_; }

  // The word last written to the divider logic (low byte at its address
  // 0x08, high byte at 0x10).
  uint16_t DividerWord() const { return dividerWord_; }
  uint8_t SelectedRegister() const { return selected_; }
  bool Attention() const;
  // Card register 0 as the host would read it.
  uint8_t CardStatus() const;

  // The device side, for tests and the controller's stand-ins.
  ByteFifo& ReceiveFifo() { return receive_; }
  ByteFifo& TransmitFifo() { return transmit_; }
  HeaderQueue& Headers() { return headers_; }

 private:
  enum class CardPhase { Address, Data };

  void OnControl(uint8_t value);
  void ReadStrobe();
  void WriteStrobe();
  void WriteDividerLogic(uint8_t value);
  uint8_t ReadCardRegister(uint8_t address);
  void WriteCardRegister(uint8_t address, uint8_t value);
  void ResetFifos();
  uint8_t Status() const;

  int32_t base_;
  SimClock& clock_;
  FaultPlan faults_;
  ByteFifo receive_{kReceiveFifoBytes};
  ByteFifo transmit_{kTransmitFifoBytes};
  HeaderQueue headers_;
  Controller controller_;
  BoardCounters counters_;

  uint8_t data_ = 0;
  uint8_t control_ = 0;
  uint8_t selected_ = 0;
  uint8_t outputLatch_ = 0;
  bool showHighNibble_ = true;
  CardPhase cardPhase_ = CardPhase::Address;
  uint8_t cardAddress_ = 0;
  uint8_t testRegister_ = 0;
  uint8_t streamRegister_ = 0;
  bool resetCompleted_ = false;
  uint8_t dividerAddress_ = 0;
  uint16_t dividerWord_ = 0;
};

}  // namespace station
