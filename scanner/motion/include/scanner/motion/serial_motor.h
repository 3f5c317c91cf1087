// What the serial-line drivers share: sending a command on the table's line
// and the query loop every controller language uses (write, wait for a
// byte, read one buffer, repeat until the reply has its marker), with the
// time-out the line itself lacks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scanner/motion/motor.h"
#include "scanner/motion/terminal.h"

namespace scanner {

class SerialMotor : public TMotor {
 public:
  using TMotor::TMotor;

 protected:
  // False (and WriteFailed) when there is no open line or the write failed.
  bool Send(std::string_view text);

  // Writes query and reads one buffer, repeating both until parse accepts
  // the text or ReplyTimeoutMs passed on the clock; then NoReply (the last
  // attempt heard nothing: bytes left over from earlier commands do not make
  // a silent controller garbled) or GarbledReply, and nothing.
  template <typename Parse>
  auto Query(std::string_view query, Parse parse) -> decltype(parse(std::string_view{})) {
    const std::uint32_t start = Clock().TickMs();
    bool lastHeard = false;
    for (;;) {
      const auto spentMs = static_cast<std::int32_t>(Clock().TickMs() - start);
      const std::int32_t leftMs = Context().ReplyTimeoutMs - spentMs;
      if (leftMs <= 0) break;
      lastHeard = ReadReply(query, leftMs);
      if (!lastHeard) continue;
      if (auto parsed = parse(Line().Text())) return parsed;
    }
    ReportSilence(query, lastHeard);
    return std::nullopt;
  }

  TTerminal& Line() { return *Context().Term; }

 private:
  // Zero-fills the buffer, writes query, waits up to leftMs for a byte and
  // reads; true when something was read.
  bool ReadReply(std::string_view query, std::int32_t leftMs);
  void ReportSilence(std::string_view query, bool lastHeard);
};

}  // namespace scanner
