#pragma once

// UTF-8, strictly: what the texts in memory are, and what file names are
// checked against before they are shown or written as JSON (a name on Linux
// is bytes and need not be UTF-8).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jobfile {

// Decodes the sequence at text[at] and moves `at` past it. A malformed,
// overlong, cut-off or surrogate sequence gives nothing and moves `at` by
// one byte, so that the caller can deal with that byte alone.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at);

// Appends a code point (up to U+10FFFF) in UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace jobfile
