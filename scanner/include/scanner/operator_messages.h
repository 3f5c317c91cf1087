// How core code tells the operator something without knowing about widgets:
// the UI answers with a message box, tests and batch runs with a recorder.
#pragma once

#include <string_view>

namespace scanner {

class OperatorMessages {
 public:
  virtual ~OperatorMessages() = default;
  // An error box with the single button OK; returns when it was closed.
  virtual void ShowError(std::string_view text) = 0;
};

}  // namespace scanner
