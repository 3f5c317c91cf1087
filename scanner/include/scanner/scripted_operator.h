// The operator of tests and batch runs: keeps every box it was shown, in
// order, and answers questions from a script, or with the default button
// (and "cancel" for input boxes) when the script has no more answers.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "scanner/operator_messages.h"

namespace scanner {

enum class BoxKind { Error, Warning, Question, Input };

struct ShownBox {
  BoxKind kind = BoxKind::Error;
  std::string text;  // the prompt for input boxes
  bool operator==(const ShownBox&) const = default;
};

class ScriptedOperator final : public OperatorMessages {
 public:
  // Answers for the next questions, in order.
  void QueueAnswer(Answer answer) { answers_.push_back(answer); }
  // Text for the next input box; nothing = cancel.
  void QueueText(std::optional<std::string> text) { texts_.push_back(std::move(text)); }

  const std::vector<ShownBox>& Shown() const { return shown_; }
  void ClearShown() { shown_.clear(); }

  void ShowError(std::string_view text) override;
  void ShowWarning(std::string_view text) override;
  Answer AskYesNo(std::string_view text, Answer defaultButton) override;
  std::optional<std::string> AskText(std::string_view caption, std::string_view prompt) override;

 private:
  std::vector<ShownBox> shown_;
  std::deque<Answer> answers_;
  std::deque<std::optional<std::string>> texts_;
};

}  // namespace scanner
