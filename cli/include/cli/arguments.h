// The checks every command-line program of the station makes on its
// arguments, and the texts it refuses them with, so that each program
// names a wrong argument and what it takes in the same words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// A usage error: an unknown command or switch, a missing or bad value.
inline constexpr int kExitUsage = 2;

// "--help" or "-h".
bool IsHelp(std::string_view argument);

// A whole decimal number from low to high (an optional leading '-', no
// blanks, nothing after the digits); nothing for anything else, overflow
// included.
std::optional<std::int64_t> WholeNumber(std::string_view text, std::int64_t low, std::int64_t high);

// The same, also taking a hexadecimal number written with 0x or 0X.
std::optional<std::int64_t> WholeOrHexNumber(std::string_view text, std::int64_t low, std::int64_t high);

// The place of text among choices (compared exactly), or nothing.
std::optional<std::size_t> Choice(std::string_view text, std::initializer_list<std::string_view> choices);

// A job file's name: it ends in .job, in any case.
bool IsJobFileName(std::string_view path);

// `NAME "TEXT" must be a whole number from LOW to HIGH`
std::string RangeError(std::string_view name, std::string_view text, std::int64_t low, std::int64_t high);

// `NAME "TEXT" must be one of: A, B, C`
std::string ChoiceError(std::string_view name, std::string_view text,
                        std::initializer_list<std::string_view> choices);

// Prints "PROGRAM: MESSAGE" and then the usage on standard error; returns
// kExitUsage for main to return.
int RefuseUsage(std::string_view program, std::string_view message, std::string_view usage);

// Prints the usage on standard output (what --help asks for); returns the
// exit status: 0, or 1 when the text could not be written.
int PrintHelp(std::string_view usage);

}  // namespace cli
