/*
 * Checks PictureSizeFromText. It accepts only digits, x or X, then digits, with the width from 320
 * to 8000 and the height at least 240. Signs, spaces, exponents, fractions, missing or extra parts
 * and numbers too large for an int all give nullopt.
 */
#include <gtest/gtest.h>

#include "viewer_render/picture_size.h"

namespace viewer_render {
namespace {

TEST(PictureSize, ReadsWidthByHeightWithinTheRange) {
  struct Case {
    const char* text;
    std::optional<QSize> size;
  };
  // The bounds are tried on both sides: 320 and 319, 240 and 239, 8000 and 8001.
  const Case cases[] = {
      {"1200x900", QSize(1200, 900)},
      {"320X240", QSize(320, 240)},
      {"8000x8000", QSize(8000, 8000)},
      {"319x900", std::nullopt},
      {"1200x239", std::nullopt},
      {"8001x900", std::nullopt},
      {"0x0", std::nullopt},
      {"-1200x900", std::nullopt},
      {"+1200x900", std::nullopt},
      {" 1200x900", std::nullopt},
      {"1200 x 900", std::nullopt},
      {"1e3x900", std::nullopt},
      {"1200.5x900", std::nullopt},
      {"1200x900x3", std::nullopt},
      {"1200x", std::nullopt},
      {"x900", std::nullopt},
      {"1200", std::nullopt},
      {"99999999999x900", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PictureSizeFromText(QString::fromLatin1(c.text)), c.size);
  }
}

}  // namespace
}  // namespace viewer_render
