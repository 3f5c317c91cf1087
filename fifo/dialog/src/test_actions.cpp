/*
 * Parses a semicolon-separated "key=value" script into TestActions. ParseTestActions splits the
 * text and hands each item to Apply, which reads numbers through WholeNumber; the first item it
 * cannot use ends parsing with a message naming that item.
 */
#include "test_actions.h"

#include <charconv>

namespace fifo::dialog {
namespace {

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes an optional '-' but no '+' or spaces, and any trailing text such as "12x" is
  // refused.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One "key=value" item into `actions`; false when it is not one we know.
bool Apply(std::string_view key, std::string_view value, TestActions& actions) {
  if (key == "frequency") {
    actions.Frequency = std::string(value);
    return true;
  }
  if (key == "press") {
    if (value != "ok" && value != "cancel") return false;
    actions.PressOk = value == "ok";
    return true;
  }
  const std::optional<int> number = WholeNumber(value);
  if (!number) return false;
  // "ticks=0" falls through to the final else and is refused, as is any unknown key.
  if (key == "ticks" && *number >= 1) actions.Ticks = *number;
  else if (key == "power") actions.Power = *number;
  else if (key == "finepower") actions.FinePower = *number;
  else if (key == "report") actions.Report = *number != 0;
  else return false;
  return true;
}

}  // namespace

std::optional<TestActions> ParseTestActions(std::string_view script, std::string& problem) {
  TestActions actions;
  while (!script.empty()) {
    const auto end = script.find(';');
    const std::string_view item = script.substr(0, end);
    // The last item needs no closing ';'.
    script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
    // Empty items such as those in ";;" are skipped; a key given twice keeps its later value.
    if (item.empty()) continue;
    const auto equals = item.find('=');
    if (equals == std::string_view::npos ||
        !Apply(item.substr(0, equals), item.substr(equals + 1), actions)) {
      problem = "the dialog's test actions do not understand \"" + std::string(item) + "\"";
      return std::nullopt;
    }
  }
  return actions;
}

}  // namespace fifo::dialog
