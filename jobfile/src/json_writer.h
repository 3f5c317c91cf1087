#pragma once

// A small pretty-printing JSON writer: objects of named values, two spaces
// of indentation, keys in the order written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jobfile::detail {

class JsonWriter {
 public:
  void BeginObject(std::string_view key = {});
  void EndObject();

  void String(std::string_view key, std::string_view value);
  void Integer(std::string_view key, std::int64_t value);
  // Shortest text that reads back as the same value; null for NaN and infinity.
  void Number(std::string_view key, double value);
  void Number(std::string_view key, float value);
  void Number(std::string_view key, std::optional<double> value);

  // The document, with a final line break, once every object is closed.
  std::string Text() const { return text_ + "\n"; }

 private:
  void Key(std::string_view key);
  void Raw(std::string_view key, std::string_view literal);

  std::string text_;
  int depth_ = 0;
  bool first_ = true;  // no value yet in the innermost open object
};

// `text` as a JSON string literal with quotes; control characters escaped,
// and each byte that is not part of UTF-8 written as U+FFFD.
std::string JsonQuoted(std::string_view text);

}  // namespace jobfile::detail
