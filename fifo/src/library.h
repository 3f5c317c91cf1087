// The library's one state, made when the library is loaded and destroyed
// when it is unloaded.
#pragma once

#include "double_peak.h"
#include "fifo_load.h"

namespace fifo {

// Members are destroyed in reverse order of declaration: whatever is
// declared after the connection (and may refer to it) goes first.
struct FifoLibrary {
  TFifoLoad Load;
  // Ends a running analysis (and its program) before the connection goes.
  TFifoDP DoublePeak{&Load};
};

FifoLibrary& Library();

// Runs `body` for an export, so that no exception crosses the C boundary:
// an unexpected failure becomes the "Unknown" error and `failed`.
template <typename Result, typename Body>
Result Guarded(Result failed, Body&& body) noexcept {
  try {
    return body(Library().Load);
  } catch (...) {
    Library().Load.ErrorCode = kErrorUnknown;
    return failed;
  }
}

// The one-byte bool of the exports.
inline FifoBool AsBool(bool value) { return value ? FifoBool{1} : FifoBool{0}; }

// A caller's argument the export cannot use: error 2, nothing sent.
inline FifoBool RefuseParameters(TFifoLoad& load) {
  load.ErrorCode = kErrorParameters;
  return 0;
}

template <typename Body>
void GuardedVoid(Body&& body) noexcept {
  try {
    body(Library().Load);
  } catch (...) {
    Library().Load.ErrorCode = kErrorUnknown;
  }
}

}  // namespace fifo
