// Versions and the in-bit set.
#include <fifo/fifo.h>

#include "library.h"

using fifo::Guarded;
using fifo::TFifoLoad;

namespace {

// The controller version this library was made for; the library itself
// never compares against it, callers may.
constexpr int32_t kMcuVersionRequired = 248;

}  // namespace

extern "C" {

int32_t FifoGetMCUVersion(void) {
  return Guarded<int32_t>(0, [](TFifoLoad& load) { return load.QueryNumber("VE"); });
}

int32_t FifoGetMCUVersionRequired(void) { return kMcuVersionRequired; }

int32_t FifoGetDSPVersion(void) {
  return Guarded<int32_t>(0, [](TFifoLoad& load) { return load.QueryNumber("VD"); });
}

FifoBool FifoSetInBitSet(int32_t flags) {
  return Guarded<FifoBool>(0, [flags](TFifoLoad& load) { return load.SetInBitSet(flags) ? FifoBool{1} : FifoBool{0}; });
}

FifoBool FifoGetInBitSetAvailability(int32_t flags) {
  return Guarded<FifoBool>(
      0, [flags](TFifoLoad& load) { return load.GetInBitSetAvailability(flags) ? FifoBool{1} : FifoBool{0}; });
}

}  // extern "C"
