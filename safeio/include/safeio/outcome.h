#pragma once

#include <string>
#include <system_error>

namespace safeio {

// Success, or why a file could not be opened, read or replaced: the reason
// in the system's words without the file's name (the caller puts the name
// in front of it), and the system's error where there is one.
class [[nodiscard]] Outcome {
 public:
  Outcome() = default;
  static Outcome Failed(std::string reason, std::error_code error);
  // The system's own text for an errno value, with a plainer one for the
  // few the operator cannot act on from the bare text.
  static Outcome FromErrno(int errorNumber);

  bool Ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& Reason() const { return reason_; }
  std::error_code Error() const { return error_; }

 private:
  bool ok_ = true;
  std::string reason_;
  std::error_code error_;
};

// The refusal of a path that is there but is no regular file (`mode` as
// stat gives it): "it is a folder, not a file", "it is a FIFO (named pipe),
// not a regular file", ... Success for a regular file.
Outcome RequireRegularFile(unsigned mode);

}  // namespace safeio
