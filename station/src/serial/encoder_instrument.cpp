/*
 * Answers each request byte found in the input with one reading, altered according to the fault
 * that is set.
 */
#include "station/serial/encoder_instrument.h"

namespace station::serial {

std::string EncoderInstrument::Receive(std::string_view bytes) {
  const std::optional<char> request = RequestByte();
  std::string reply;
  // With no request byte set, the instrument never answers.
  if (!request) return reply;
  for (const char c : bytes) {
    if (c != *request) continue;
    ++requests_;
    std::string reading = Reading();
    switch (fault_) {
      case EncoderFault::None: break;
      case EncoderFault::Short: reading.resize(reading.size() / 2); break;
      case EncoderFault::Missing: reading.clear(); break;
      case EncoderFault::Garbled:
        // Flipping bit 6 keeps the length of the reading but changes every character.
        for (char& b : reading) b = static_cast<char>(b ^ 0x40);
        break;
    }
    reply += reading;
  }
  return reply;
}

void EncoderInstrument::SetDtr(bool on) {
  // Counts only transitions from off to on, not repeated calls with on.
  if (on && !dtr_) ++dtrRaises_;
  dtr_ = on;
}

}  // namespace station::serial
