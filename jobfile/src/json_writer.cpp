/*
 * Builds indented JSON text. JsonWriter appends to text_ through Key, which writes the separator,
 * the indentation and the quoted name, and then through Raw, which adds the literal value. depth_
 * counts the open objects and first_ says whether the innermost one has a member yet, so
 * BeginObject and EndObject must pair up and nest. Strings pass through JsonQuoted, and numbers
 * are written as the shortest text that reads back exactly.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "jobfile/utf8.h"

namespace jobfile::detail {
namespace {

template <class T>
std::string Shortest(T value) {
  // Non-finite values become JSON null. to_chars with no format gives the shortest text that
  // round-trips, so the float overload prints 0.1f as 0.1, where the widened double would print
  // 0.10000000149011612.
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string QuotedUtf8(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string JsonQuoted(std::string_view text) {
  // JSON is UTF-8; a byte that is not part of UTF-8 (a file name on Linux
  // may hold any) is written as U+FFFD, the replacement character.
  std::string valid;
  valid.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    // DecodeUtf8 always moves at forward by at least one byte, so the loop ends. A good sequence
    // is copied as its original bytes.
    if (DecodeUtf8(text, at)) {
      valid.append(text.substr(start, at - start));
    } else {
      valid += "\xEF\xBF\xBD";
    }
  }
  return QuotedUtf8(valid);
}

void JsonWriter::Key(std::string_view key) {
  // Top-level values get no separator. An empty key writes no name, which is how BeginObject()
  // opens the outer object: BeginObject(), Integer("a", 1), EndObject() gives {, a line break, two
  // spaces, "a": 1, a line break and }.
  if (depth_ > 0) {
    text_ += first_ ? "\n" : ",\n";
    text_.append(static_cast<std::size_t>(depth_) * 2, ' ');
  }
  if (!key.empty()) text_ += JsonQuoted(key) + ": ";
  first_ = false;
}

void JsonWriter::Raw(std::string_view key, std::string_view literal) {
  Key(key);
  text_ += literal;
}

void JsonWriter::BeginObject(std::string_view key) {
  Key(key);
  text_ += "{";
  ++depth_;
  first_ = true;
}

void JsonWriter::EndObject() {
  --depth_;
  // An object with no members closes as {}. Otherwise the brace goes on its own line at the
  // parent's indent, and first_ then becomes false so that the next sibling gets a comma.
  if (!first_) {
    text_ += "\n";
    text_.append(static_cast<std::size_t>(depth_) * 2, ' ');
  }
  text_ += "}";
  first_ = false;
}

void JsonWriter::String(std::string_view key, std::string_view value) { Raw(key, JsonQuoted(value)); }

void JsonWriter::Integer(std::string_view key, std::int64_t value) { Raw(key, std::to_string(value)); }

void JsonWriter::Number(std::string_view key, double value) { Raw(key, Shortest(value)); }

void JsonWriter::Number(std::string_view key, float value) { Raw(key, Shortest(value)); }

void JsonWriter::Number(std::string_view key, std::optional<double> value) {
  if (value) Number(key, *value);
  else Raw(key, "null");
}

}  // namespace jobfile::detail
