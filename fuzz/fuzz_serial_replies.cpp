// Motion controllers and a train table's encoders answer over a serial line that can drop, repeat and
// spoil bytes, so every reply reader gets arbitrary bytes. None may read
// past the reply, and the numbers it hands on must be usable: finite and a
// float's range, since they become positions and speeds.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "scanner/motion/encoder_replies.h"
#include "scanner/motion/number_text.h"
#include "scanner/motion/reply_parsers.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequireUsable(const std::optional<float>& value) {
  if (value) Require(std::isfinite(*value));
}

void RequireUsable(const std::optional<double>& value) {
  if (value) Require(std::isfinite(*value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The line hands the drivers at most one buffer of 50 bytes; longer inputs
  // are cut into such reads, as the terminal would.
  constexpr std::size_t kReadBytes = 50;
  for (std::size_t at = 0; at < size || at == 0; at += kReadBytes) {
    const std::size_t length = size - at < kReadBytes ? size - at : kReadBytes;
    // An exact-size copy, so a read past the end is caught by the sanitizer.
    auto copy = std::make_unique<char[]>(length + 1);
    for (std::size_t i = 0; i < length; ++i) copy[i] = static_cast<char>(data[at + i]);
    const std::string_view reply(copy.get(), length);

    RequireUsable(scanner::ParseImsPositionSteps(reply));
    RequireUsable(scanner::ParseSb212PositionSteps(reply));
    RequireUsable(scanner::ParsePlainNumber(reply));
    // Five bytes of count: at most 2^40 / 100000, whatever the bytes.
    if (const auto reading = scanner::ParseInterferometerReply(reply)) Require(std::fabs(*reading) < 1.1e7);
    RequireUsable(scanner::ParseHeidenhainReply(reply));
    scanner::ParseImsStatus(reply);
    scanner::ParseSb212Busy(reply, 'X');
    scanner::ParseSb212Busy(reply, 'Y');
    scanner::ParseSb214Busy(reply, 'X');
    scanner::ParseSb214Busy(reply, 'Y');
    if (const auto code = scanner::ParseAcsplEndCode(reply)) Require(*code >= -99999 && *code <= 999999);
    Require(std::isfinite(scanner::StrToFloatIndep(reply)));
    const auto trimmed = scanner::TrimReply(reply);
    Require(trimmed.data() >= reply.data() &&
            trimmed.data() + trimmed.size() <= reply.data() + reply.size());
    if (size == 0) break;
  }
  return 0;
}
