// Numbers inside controller commands, as the emulated controllers read them.
#pragma once

#include <optional>
#include <string_view>

namespace station::serial {

// The whole text (blanks around it allowed) as a finite number with '.' as
// separator and an optional sign; nothing for anything else.
std::optional<double> ParseNumber(std::string_view text);
// The text up to the first blank, leading blanks skipped.
std::string_view FirstWord(std::string_view text);

}  // namespace station::serial
