// How core code tells the operator something, or asks, without knowing about
// widgets: the UI answers with message boxes, tests and batch runs with a
// ScriptedOperator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scanner {

enum class Answer { Yes, No };

class OperatorMessages {
 public:
  virtual ~OperatorMessages() = default;
  // An error box with the single button OK; returns when it was closed.
  virtual void ShowError(std::string_view text) = 0;
  // A warning box with the single button OK.
  virtual void ShowWarning(std::string_view text) = 0;
  // A warning box with the buttons Yes and No; `defaultButton` is the one
  // that Enter presses (and the answer of a run without an operator).
  virtual Answer AskYesNo(std::string_view text, Answer defaultButton) = 0;
  // An input box; nothing when the operator cancelled.
  virtual std::optional<std::string> AskText(std::string_view caption, std::string_view prompt) = 0;
};

}  // namespace scanner
