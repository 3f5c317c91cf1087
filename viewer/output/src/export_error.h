#pragma once

#include <stdexcept>
#include <string>

namespace viewer_output::detail {

// A refused or failed export, carrying the operator's message. Thrown by the
// format writers and turned into Export's result in one place.
class ExportError : public std::runtime_error {
 public:
  explicit ExportError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace viewer_output::detail
