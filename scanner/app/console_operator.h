// The operator of a batch run: every box goes to standard error, every
// question takes its default button, every input box is cancelled.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "scanner/operator_messages.h"

namespace scanner {

class ConsoleOperator final : public OperatorMessages {
 public:
  void ShowError(std::string_view text) override { Print("error", text); }
  void ShowWarning(std::string_view text) override { Print("warning", text); }
  Answer AskYesNo(std::string_view text, Answer defaultButton) override {
    Print(defaultButton == Answer::Yes ? "question (answered Yes)" : "question (answered No)",
          text);
    return defaultButton;
  }
  std::optional<std::string> AskText(std::string_view caption, std::string_view prompt) override {
    Print("input cancelled", std::string(caption) + ": " + std::string(prompt));
    return std::nullopt;
  }

 private:
  static void Print(std::string_view kind, std::string_view text) {
    std::string line(text);
    for (std::size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at)) {
      line.replace(at, 2, " ");
    }
    std::fprintf(stderr, "scanner: %.*s: %s\n", static_cast<int>(kind.size()), kind.data(),
                 line.c_str());
  }
};

}  // namespace scanner
