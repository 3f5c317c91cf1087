/*
 * Answers operator boxes from a script: every box is recorded in shown_, and questions and text
 * prompts take the next queued answer.
 */
#include "scanner/scripted_operator.h"

namespace scanner {

void ScriptedOperator::ShowError(std::string_view text) {
  shown_.push_back({BoxKind::Error, std::string(text)});
}

void ScriptedOperator::ShowWarning(std::string_view text) {
  shown_.push_back({BoxKind::Warning, std::string(text)});
}

Answer ScriptedOperator::AskYesNo(std::string_view text, Answer defaultButton) {
  shown_.push_back({BoxKind::Question, std::string(text)});
  // An empty queue gives the default button here, and AskText gives std::nullopt; the caption is
  // not recorded.
  if (answers_.empty()) return defaultButton;
  const Answer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<std::string> ScriptedOperator::AskText(std::string_view /*caption*/,
                                                     std::string_view prompt) {
  shown_.push_back({BoxKind::Input, std::string(prompt)});
  if (texts_.empty()) return std::nullopt;
  std::optional<std::string> text = std::move(texts_.front());
  texts_.pop_front();
  return text;
}

}  // namespace scanner
