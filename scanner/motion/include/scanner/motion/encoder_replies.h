// The readings of a train table's external encoders. Both parsers take the
// reply as it came off the line and return nothing for anything that is
// not a whole reading, so a cut-short or spoiled reply never becomes a
// position.
#pragma once

#include <optional>
#include <string_view>

namespace scanner {

// The interferometer: exactly six bytes, '+', '-' or a blank, then the
// count as five bytes, most significant first; the reading is the count
// divided by 100000, negative after '-'.
inline constexpr std::size_t kInterferometerReplyBytes = 6;
std::optional<double> ParseInterferometerReply(std::string_view bytes);

// The Heidenhain display: its sign ('+', '-' or a blank), the size as a
// decimal number with '.' (blanks around it) and "\r\n". The size is read
// the same way whatever the machine's locale.
std::optional<double> ParseHeidenhainReply(std::string_view text);

}  // namespace scanner
