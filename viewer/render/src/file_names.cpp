/*
 * Turns a file name's system bytes into a QString and back. Each byte that is not part of valid
 * UTF-8 travels as one of the 128 lone surrogates U+DC80..U+DCFF, so the way back rebuilds that
 * exact byte.
 */
#include "viewer_render/file_names.h"

#include <string>

#include "jobfile/utf8.h"

namespace viewer_render {
namespace {

constexpr char16_t kEscapedByteBase = 0xDC00;

}  // namespace

QString FileNameFromBytes(std::string_view bytes) {
  QString name;
  name.reserve(static_cast<qsizetype>(bytes.size()));
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t start = at;
    // The loop moves on only through DecodeUtf8's update of `at`; when decoding fails, the byte at
    // `start` is escaped, so 0xE9 becomes U+DCE9.
    if (const std::optional<char32_t> codePoint = jobfile::DecodeUtf8(bytes, at)) {
      const char32_t value = *codePoint;
      name += QString::fromUcs4(&value, 1);
    } else {
      name += QChar(static_cast<char16_t>(kEscapedByteBase + static_cast<unsigned char>(bytes[start])));
    }
  }
  return name;
}

std::filesystem::path PathFromFileName(const QString& name) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(name.size()));
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t unit = name.at(i).unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
      jobfile::AppendUtf8(bytes, QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()));
      ++i;
    } else if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF) {
      bytes += static_cast<char>(unit - kEscapedByteBase);
    } else {
      jobfile::AppendUtf8(bytes, unit);
    }
  }
  return bytes;
}

}  // namespace viewer_render
