// Connection, port and error exports.
#include <fifo/fifo.h>

#include "library.h"

using fifo::Guarded;
using fifo::GuardedVoid;
using fifo::TFifoLoad;

namespace {

// FifoDetect tries these two bases in this order.
constexpr int32_t kFirstPort = 0x378;
constexpr int32_t kSecondPort = 0x278;

}  // namespace

extern "C" {

// Widened to int32 and handled the same way as FifoInitEx.
FifoBool FifoInit(int16_t base) {
  return Guarded<FifoBool>(0, [base](TFifoLoad& load) { return load.Init(base) ? FifoBool{1} : FifoBool{0}; });
}

FifoBool FifoInitEx(int32_t base) {
  return Guarded<FifoBool>(0, [base](TFifoLoad& load) { return load.Init(base) ? FifoBool{1} : FifoBool{0}; });
}

int32_t FifoDetect(void) {
  return Guarded<int32_t>(0, [](TFifoLoad& load) {
    // Returns the first base whose Init succeeds and 0 when neither does, so 0 means nothing was
    // found. A failed first attempt can leave its error code behind if the second also fails.
    for (const int32_t base : {kFirstPort, kSecondPort}) {
      if (load.Init(base)) return base;
    }
    return 0;
  });
}

FifoBool FifoPortInit(int16_t base) {
  // The qualified call bypasses the link's Init override, so this call does not install the header
  // latch or the link-reset handlers.
  return Guarded<FifoBool>(0, [base](TFifoLoad& load) { return load.TFifoPort::Init(base) ? FifoBool{1} : FifoBool{0}; });
}

void FifoTerminate(void) {
  // Only the error code is cleared; port and link state stay as they are.
  GuardedVoid([](TFifoLoad& load) { load.ErrorCode = fifo::kErrorNone; });
}

void FifoResetFifo(void) {
  GuardedVoid([](TFifoLoad& load) {
    load.ResetFifo();
    load.Poll();
  });
}

uint8_t FifoReadByte(void) {
  return Guarded<uint8_t>(0, [](TFifoLoad& load) {
    // The receive FIFO register must be selected before the byte access.
    load.SelectRegister(fifo::kReceiveFifo);
    return load.ReadByte();
  });
}

void FifoWriteByte(uint8_t value) {
  GuardedVoid([value](TFifoLoad& load) {
    load.SelectRegister(fifo::kTransmitFifo);
    load.WriteByte(value);
  });
}

FifoBool FifoWriteDividerToEPLD(int32_t word) {
  return Guarded<FifoBool>(0, [word](TFifoLoad& load) {
    // Only the low 16 bits are sent, and the export reports success without checking anything.
    load.WriteDivider(static_cast<uint16_t>(word & 0xFFFF));
    return FifoBool{1};
  });
}

uint8_t FifoGetPortError(void) {
  return Guarded<uint8_t>(0, [](TFifoLoad& load) { return load.PortError; });
}

uint8_t FifoGetLinkRxStatus(void) {
  return Guarded<uint8_t>(0, [](TFifoLoad& load) { return load.LastRxKind; });
}

uint8_t FifoGetError(void) {
  // If the guard cannot run the body, callers see kErrorUnknown rather than 0, so a failure here
  // is not mistaken for "no error".
  return Guarded<uint8_t>(fifo::kErrorUnknown, [](TFifoLoad& load) { return load.ErrorCode; });
}

const char* FifoGetErrorString(void) {
  return Guarded<const char*>("Unknown", [](TFifoLoad& load) { return load.ErrorString(); });
}

int32_t FifoGetTimeOut(void) {
  return Guarded<int32_t>(0, [](TFifoLoad& load) { return load.TimeOut; });
}

int32_t FifoSetTimeOut(int32_t milliseconds) {
  return Guarded<int32_t>(0, [milliseconds](TFifoLoad& load) {
    // The value is stored unchecked, and the new value is returned, not the previous one.
    load.TimeOut = milliseconds;
    return milliseconds;
  });
}

}  // extern "C"
