// A motion controller that speaks a text language on a serial line. The
// pty server feeds it the bytes the host sent and sends back what it
// answers; the controller itself never sees the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace station::serial {

class SerialController {
 public:
  virtual ~SerialController() = default;
  // Takes whatever bytes arrived (any split of the host's commands) and
  // returns the bytes the controller sends back; empty when it stays quiet.
  virtual std::string Receive(std::string_view bytes) = 0;

  // A stalled drive takes move commands, never turns and keeps reporting
  // that it moves, until it is stopped.
  void SetStalled(bool stalled) { stalled_ = stalled; }
  // The drive takes `moves` more moves normally and stalls at the next one,
  // as a drive whose amplifier gives up in the middle of a job; negative:
  // never.
  void StallAfterMoves(int32_t moves) { movesBeforeStall_ = moves; }

 protected:
  // Every move a drive starts asks here first; true when it must not turn.
  bool StallsNow() {
    if (movesBeforeStall_ == 0) stalled_ = true;
    if (movesBeforeStall_ > 0) --movesBeforeStall_;
    return stalled_;
  }

  bool stalled_ = false;

 private:
  int32_t movesBeforeStall_ = -1;
};

// Collects bytes into command lines: a line ends at '\n'; '\r' and blanks
// around a command are dropped. A runaway line is cut at kMaxLineBytes, so
// a host sending garbage cannot make the controller grow without bound.
class LineAssembler {
 public:
  static constexpr std::size_t kMaxLineBytes = 128;
  // Calls onLine for every completed line, in order.
  template <typename OnLine>
  void Feed(std::string_view bytes, OnLine onLine) {
    for (char c : bytes) {
      if (c == '\n') {
        onLine(Trimmed());
        pending_.clear();
      } else if (c != '\r' && pending_.size() < kMaxLineBytes) {
        pending_ += c;
      }
    }
  }

 private:
  std::string Trimmed() const;
  std::string pending_;
};

}  // namespace station::serial
