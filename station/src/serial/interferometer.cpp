/*
 * Encodes the current position as a fixed-length reply: a sign character, then the rounded count
 * magnitude, clamped to five bytes and stored most significant byte first.
 */
#include "station/serial/interferometer.h"

#include <cmath>

namespace station::serial {

std::string Interferometer::Reading() const {
  constexpr double kLargestCount = 1099511627775.0;  // 2^40 - 1: five bytes
  const double counts = std::round(ReadingMm() * countsPerMm_);
  auto size = static_cast<std::uint64_t>(std::fmin(std::fabs(counts), kLargestCount));
  std::string reply(kReplyBytes, '\0');
  reply[0] = counts < 0.0 ? '-' : '+';
  // Fills from the last byte backward, so the most significant byte ends up at index 1, just after
  // the sign.
  for (std::size_t i = kReplyBytes - 1; i >= 1; --i) {
    reply[i] = static_cast<char>(size & 0xFFU);
    size >>= 8U;
  }
  return reply;
}

}  // namespace station::serial
