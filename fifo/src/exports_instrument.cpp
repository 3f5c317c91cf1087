// Versions, instrument settings and the in-bit set.
#include <fifo/fifo.h>

#include "library.h"

using fifo::AsBool;
using fifo::Guarded;
using fifo::TFifoLoad;

namespace {

// The controller version this library was made for; the library itself
// never compares against it, callers may.
constexpr int32_t kMcuVersionRequired = 248;

}  // namespace

extern "C" {

int32_t FifoGetMCUVersion(void) {
  // The version is the number parsed from the reply to the two-letter "VE" query; "VD" below works
  // the same way.
  return Guarded<int32_t>(0, [](TFifoLoad& load) { return load.QueryNumber("VE"); });
}

// A constant: no device access, and it runs outside the guard.
int32_t FifoGetMCUVersionRequired(void) { return kMcuVersionRequired; }

int32_t FifoGetDSPVersion(void) {
  return Guarded<int32_t>(0, [](TFifoLoad& load) { return load.QueryNumber("VD"); });
}

FifoBool FifoResetDSPs(void) {
  // "RD" is sent with no argument; success is whatever CheckReply decides about the reply kind.
  return Guarded<FifoBool>(0, [](TFifoLoad& load) { return AsBool(load.CheckReply(load.Transact("RD", {}))); });
}

FifoBool FifoSetPower(uint8_t channel, uint16_t power) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) { return AsBool(load.SetPower(channel, power)); });
}

int32_t FifoGetPower(int8_t channel) {
  return Guarded<int32_t>(0, [=](TFifoLoad& load) { return load.GetPower(channel); });
}

FifoBool FifoSetFrequency(int32_t hertz) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // The frequency goes out as decimal text; for example, 1000 becomes "1000".
    return AsBool(load.CheckReply(load.TransactText("UF", "%i", hertz)));
  });
}

FifoBool FifoSetDACValue(uint16_t value) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // The DAC value goes out as lowercase hex; for example, 255 becomes "ff". The brace cast gives
    // %x the unsigned int it expects.
    return AsBool(load.CheckReply(load.TransactText("DA", "%x", unsigned{value})));
  });
}

FifoBool FifoSetAOVoltage(float volts) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) { return AsBool(load.SetAOVoltage(volts)); });
}

FifoBool FifoSetInBitSet(int32_t flags) {
  // The flags are passed on unchecked; SetInBitSet decides what they mean.
  return Guarded<FifoBool>(0, [flags](TFifoLoad& load) { return AsBool(load.SetInBitSet(flags)); });
}

FifoBool FifoGetInBitSetAvailability(int32_t flags) {
  return Guarded<FifoBool>(
      0, [flags](TFifoLoad& load) { return AsBool(load.GetInBitSetAvailability(flags)); });
}

}  // extern "C"
