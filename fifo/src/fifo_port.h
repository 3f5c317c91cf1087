#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <fifo/fifo.h>

#include "merge_nibbles.h"
#include "port_access.h"

namespace fifo {

// Board registers, selected through the data register.
enum BoardRegister : uint8_t {
  kReceiveFifo = 1,
  kTransmitFifo = 2,
  kCardDataRead = 5,
  kCardAddressWrite = 6,
};

// Card registers behind board registers 5 and 6.
enum CardRegister : uint8_t {
  kCardStatus = 0,
  kCardReset = 1,
  kCardAcknowledge = 2,
  kCardScratch = 3,
  kCardTxHeader = 4,
  kCardStreamGate = 5,
  kCardRxHeader = 6,
};

// Bits of the card status register.
enum CardStatus : uint8_t {
  kStatusHeaderArrived = 0x04,
  kStatusNoRecord = 0x08,
  kStatusDrained = 0x20,
  kStatusResetDone = 0x80,
};

// Why a port initialisation failed (FifoGetPortError).
enum PortErrorCode : uint8_t {
  kPortOk = FIFO_PORT_OK,
  kPortDeviceUnavailable = FIFO_PORT_DEVICE_UNAVAILABLE,
  kPortNotReady = FIFO_PORT_NOT_READY,
  kPortRegisterTestFailed = FIFO_PORT_REGISTER_TEST_FAILED,
};

// The lowest layer: the interface board on a parallel port, reached one
// register access at a time.  Nothing here fails except Init; reads return
// whatever the lines show and every wait is bounded by a count.
class TFifoPort : public TMergeNibbles {
 public:
  using Handler = void (*)(void* context);

  TFifoPort();
  virtual ~TFifoPort();
  TFifoPort(const TFifoPort&) = delete;
  TFifoPort& operator=(const TFifoPort&) = delete;

  // Opens the port at `base` and checks the board: selection, FIFO reset
  // (which must end in the board's reset-completed event) and the register
  // test.  May be repeated; a new call reopens the port.  On failure
  // PortError says why.
  virtual bool Init(int32_t base);

  // Replaces the way ports are opened (the default reads FIFO_BACKEND).
  void SetPortOpener(PortOpener opener);
  Clock& GetClock() { return Device->GetClock(); }

  void SelectRegister(uint8_t reg);
  uint8_t ReadByte();
  void WriteByte(uint8_t value);
  uint8_t ReadCardRegister(uint8_t reg);
  void WriteCardRegister(uint8_t reg, uint8_t value);

  // Handles one pending board event, if the board asks for attention.
  void Poll();
  void ResetFifo();
  // Discards 512 bytes of the receive FIFO.
  void FlushReceive();
  // Reads `count` bytes into `buffer`; a block shorter than 16 bytes still
  // takes 16 from the FIFO, because the sender pads every block to 16.
  void ReadBlock(uint8_t* buffer, size_t count);
  uint16_t ReadLength();
  // Writes a length-prefixed block of at most 510 bytes, padded with 0xFE
  // to at least 16 bytes; nothing at all for an empty block.
  void WriteBlock(const uint8_t* data, size_t count);
  void WriteHeader(uint8_t header) { WriteCardRegister(kCardTxHeader, header); }
  // Programs the 16-bit encoder divider word into the board's logic.
  void WriteDivider(uint16_t word);

  int32_t DataPort = 0;
  int32_t StatusPort = 0;
  int32_t ControlPort = 0;
  uint8_t ControlBits = 0;
  uint8_t SelectedRegister = 0;
  bool Ready = false;
  Handler OnHeader = nullptr;
  void* OnHeaderContext = nullptr;
  Handler OnReset = nullptr;
  void* OnResetContext = nullptr;
  uint8_t PortError = kPortOk;

 protected:
  uint8_t In(int32_t address) { return Device->In(address); }
  void Out(int32_t address, uint8_t value) { Device->Out(address, value); }

 private:
  void PacedOut(int32_t address, uint8_t value);

  std::unique_ptr<PortAccess> Device;
  PortOpener Opener;
};

}  // namespace fifo
