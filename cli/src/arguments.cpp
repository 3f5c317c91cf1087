/*
 * Checks the station programs' command-line arguments and words their refusals. Both number
 * readers funnel into one Parse, which demands that the whole text be digits of the chosen base
 * within low..high. std::from_chars makes it refuse blanks, a leading '+' and overflow.
 * WholeOrHexNumber only strips a 0x or 0X prefix before choosing base 16. The two error texts
 * share Quoted, which puts the offending text in double quotes after its name. RefuseUsage and
 * PrintHelp write straight through stdio.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace cli {

bool IsHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

namespace {

// Returns nothing on empty text, on any character from_chars leaves unread (parsed.ptr short of
// end), on an out-of-range error, or outside low..high. For example, "12mm" stops at 'm' and is
// refused.
std::optional<std::int64_t> Parse(std::string_view text, int base, std::int64_t low, std::int64_t high) {
  // from_chars would take a '-' before a hexadecimal number's digits too;
  // an address is never negative.
  if (text.empty() || (base == 16 && text.front() == '-')) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const std::from_chars_result parsed = std::from_chars(text.data(), end, value, base);
  if (parsed.ec != std::errc{} || parsed.ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

std::string Quoted(std::string_view name, std::string_view text) {
  std::string message(name);
  message += " \"";
  message += text;
  message += '"';
  return message;
}

}  // namespace

std::optional<std::int64_t> WholeNumber(std::string_view text, std::int64_t low, std::int64_t high) {
  return Parse(text, 10, low, high);
}

std::optional<std::int64_t> WholeOrHexNumber(std::string_view text, std::int64_t low, std::int64_t high) {
  // The size > 2 test keeps a bare "0x" out of base 16. It falls to base 10, where from_chars
  // stops at 'x', so it is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return Parse(text.substr(2), 16, low, high);
  }
  return Parse(text, 10, low, high);
}

std::optional<std::size_t> Choice(std::string_view text, std::initializer_list<std::string_view> choices) {
  std::size_t index = 0;
  for (const std::string_view choice : choices) {
    if (text == choice) return index;
    ++index;
  }
  return std::nullopt;
}

bool IsJobFileName(std::string_view path) {
  constexpr std::string_view kExtension = ".job";
  // At least one character must come before the extension, so ".job" alone is refused.
  if (path.size() <= kExtension.size()) return false;
  const std::string_view end = path.substr(path.size() - kExtension.size());
  return std::equal(end.begin(), end.end(), kExtension.begin(), [](char a, char b) {
    // Only the path's character is lowered, which works because kExtension is already lower case;
    // "DEMO.JOB" matches this way.
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

std::string RangeError(std::string_view name, std::string_view text, std::int64_t low, std::int64_t high) {
  return Quoted(name, text) + " must be a whole number from " + std::to_string(low) + " to " +
         std::to_string(high);
}

std::string ChoiceError(std::string_view name, std::string_view text,
                        std::initializer_list<std::string_view> choices) {
  std::string message = Quoted(name, text) + " must be one of: ";
  bool first = true;
  for (const std::string_view choice : choices) {
    if (!first) message += ", ";
    message += choice;
    first = false;
  }
  return message;
}

int RefuseUsage(std::string_view program, std::string_view message, std::string_view usage) {
  // %.*s prints string_views that need not end in a null. The usage is printed as given, so it
  // must bring its own line ending.
  std::fprintf(stderr, "%.*s: %.*s\n%.*s", static_cast<int>(program.size()), program.data(),
               static_cast<int>(message.size()), message.data(), static_cast<int>(usage.size()), usage.data());
  return kExitUsage;
}

int PrintHelp(std::string_view usage) {
  const bool written = std::fwrite(usage.data(), 1, usage.size(), stdout) == usage.size();
  // Gives 1 when the write fell short or the flush failed, so a closed or full standard output is
  // reported.
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace cli
