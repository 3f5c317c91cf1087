/*
 * Parses a text of the form WIDTHxHEIGHT into a picture size, accepting only plain digits within
 * the allowed range for each side.
 */
#include "viewer_render/picture_size.h"

namespace viewer_render {

namespace {

// Digits only: no sign, blank or exponent slips through.
std::optional<int> Side(QStringView digits, int least) {
  // At most five digits keeps the value within 99999, so it cannot overflow int before the range
  // check.
  if (digits.isEmpty() || digits.size() > 5) return std::nullopt;
  int value = 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  if (value < least || value > kMaxPictureSide) return std::nullopt;
  return value;
}

}  // namespace

std::optional<QSize> PictureSizeFromText(QStringView text) {
  // The first x splits the text; "1200x900x2" leaves "900x2" for the height, which then fails.
  const qsizetype cross = text.indexOf(u'x', 0, Qt::CaseInsensitive);
  if (cross < 0) return std::nullopt;
  const std::optional<int> width = Side(text.left(cross), kMinPictureWidth);
  const std::optional<int> height = Side(text.mid(cross + 1), kMinPictureHeight);
  if (!width || !height) return std::nullopt;
  return QSize(*width, *height);
}

}  // namespace viewer_render
