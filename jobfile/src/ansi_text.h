#pragma once

// Text fields of job files are in the Windows ANSI code page (1252); in
// memory every text is UTF-8. Conversion both ways is lossless for every
// byte a file can hold: the five byte values 1252 leaves undefined stand for
// the control characters of the same number, as on the machines that wrote
// the files.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace jobfile::detail {

// The text of a NUL-padded field: the bytes up to the first NUL, or the whole
// field when it is full.
std::string ReadTextField(std::span<const std::byte> field);

// Stores `utf8` in the field: converted to the code page, cut to the field's
// width, NUL-padded. Characters the code page lacks, and bytes that are not
// UTF-8, become '?'.
void WriteTextField(std::span<std::byte> field, std::string_view utf8);

// The code-page bytes of `utf8`, with the same substitutions.
std::string ToAnsi(std::string_view utf8);

}  // namespace jobfile::detail
