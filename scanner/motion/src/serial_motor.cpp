#include "scanner/motion/serial_motor.h"

namespace scanner {
namespace {

// The command without its line end, for messages.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    out += static_cast<unsigned char>(c) < ' ' ? '?' : c;
  }
  return out;
}

}  // namespace

bool SerialMotor::Send(std::string_view text) {
  TTerminal* term = Context().Term;
  if (term == nullptr || !term->OK() || !term->Write(text)) {
    SetFault(MotionFault::WriteFailed, "could not send \"" + Printable(text) + "\" for axis " +
                                           std::string(1, AxisLetter()));
    return false;
  }
  return true;
}

bool SerialMotor::ReadReply(std::string_view query, std::int32_t leftMs) {
  TTerminal* term = Context().Term;
  if (term == nullptr || !term->OK()) {
    Clock().SleepMs(leftMs);  // nothing can answer; let the time-out run out
    return false;
  }
  term->ClearBuffer();
  // An answer that came late to an earlier query (one read gave up on
  // it, the query went again) would be read as this one's: a "not
  // moving" from before a move ends the wait for it at once.
  term->DiscardInput();
  if (!Send(query)) {
    Clock().SleepMs(leftMs);
    return false;
  }
  // A lost reply costs one read time-out, then the query is sent again.
  if (!term->WaitForInput(leftMs < TTerminal::kTotalReadMs ? leftMs : TTerminal::kTotalReadMs)) {
    return false;
  }
  return term->Read();
}

void SerialMotor::ReportSilence(std::string_view query, bool lastHeard) {
  const std::string what = "\"" + Printable(query) + "\" for axis " + std::string(1, AxisLetter());
  if (lastHeard) {
    SetFault(MotionFault::GarbledReply, "no usable reply to " + what);
  } else {
    SetFault(MotionFault::NoReply, "no reply to " + what + " within " +
                                       std::to_string(Context().ReplyTimeoutMs) + " ms");
  }
}

}  // namespace scanner
