#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace jobfile::detail {
namespace {

template <class T>
std::string Shortest(T value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string JsonQuoted(std::string_view text) {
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

void JsonWriter::Key(std::string_view key) {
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
