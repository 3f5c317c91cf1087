// The two parameters the caller's message handler receives with an event.
#pragma once

#include <cstdint>
#include <utility>

class QEvent;

namespace fifo::dialog {

// Width and height for a resize, x and y for a move and for mouse events,
// key code and modifier flags for key events, 0 and 0 otherwise.
std::pair<intptr_t, intptr_t> EventParameters(const QEvent& event);

}  // namespace fifo::dialog
