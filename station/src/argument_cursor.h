// Reads a command's argument text field by field. Every read either consumes
// a whole field or leaves the cursor where it was, and none reads past the
// end of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace station {

class ArgumentCursor {
 public:
  explicit ArgumentCursor(std::string_view text) : text_(text) {}

  // An optional '-' or '+' then decimal digits, within int64.
  std::optional<int64_t> Decimal();
  // 1..maxDigits hexadecimal digits of either case.
  std::optional<uint32_t> Hex(std::size_t maxDigits);
  // Exactly the given characters.
  bool Literal(std::string_view expected);
  // Any one character.
  std::optional<char> Character();
  // Everything not read yet; the cursor moves to the end.
  std::string_view TakeRest();

  bool AtEnd() const { return position_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// The argument as an operator may read it in a message: printable ASCII
// kept, other bytes as '?', at most 40 characters.
std::string PrintableArgument(std::string_view argument);

}  // namespace station
