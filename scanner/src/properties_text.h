// The job dialog's number fields as text: reading what the operator typed,
// and the messages for text that is not a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scanner {

// A finite decimal number with '.' whatever the locale, blanks around it
// allowed; nothing for anything else (empty, "abc", "1e999", "nan").
std::optional<double> ReadNumber(std::string_view text);
// A whole number in 64 bits, blanks around it allowed.
std::optional<std::int64_t> ReadWhole(std::string_view text);

// "'abc' is not a valid number for Points X."
std::string NotANumberMessage(std::string_view text, std::string_view field);

// A whole count as shown in a field.
std::string WholeText(std::int64_t value);

}  // namespace scanner
