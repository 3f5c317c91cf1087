#include "library.h"

namespace fifo {
namespace {

// Constructed when the library is loaded and destroyed when it is unloaded;
// the loader runs both, so no entry routine is needed.
FifoLibrary gLibrary;

}  // namespace

FifoLibrary& Library() { return gLibrary; }

}  // namespace fifo
