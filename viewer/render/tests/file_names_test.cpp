/*
 * Checks that a path's raw bytes survive the round trip through FileNameFromBytes to a QString and
 * back through PathFromFileName. Each case gives the bytes and the exact QString expected in
 * between.
 */
#include "viewer_render/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace viewer_render {
namespace {

// Every name comes back as the same bytes; UTF-8 reads as itself, and each
// other byte as one escaped character.
TEST(FileNames, EveryNameSurvivesTheTripThroughQt) {
  // One row per case: `name` labels failures, `bytes` is the raw path, and `shown` is the QString
  // the bytes must turn into.
  struct Case {
    const char* name;
    std::string bytes;
    QString shown;
  };
  // Each escaped byte b shows as 0xDC00 + b, so 0xE9 becomes U+DCE9. A cut-off, overlong or
  // surrogate-encoding sequence is escaped byte by byte rather than decoded or dropped.
  const Case cases[] = {
      {"plain", "/data/part.job", QStringLiteral("/data/part.job")},
      {"UTF-8 with four-byte characters", "/data/Caf\xC3\xA9 \xF0\x9F\x94\xA7.job",
       QStringLiteral("/data/Caf\u00E9 ") + QString::fromUcs4(U"\U0001F527", 1) + QStringLiteral(".job")},
      {"Latin-1 bytes", "m\xE9sure.job", QStringLiteral("m") + QChar(0xDCE9) + QStringLiteral("sure.job")},
      {"a cut-off sequence at the end", "a\xE2\x82", QStringLiteral("a") + QChar(0xDCE2) + QChar(0xDC82)},
      {"an overlong slash", "a\xC0\xAF" "b", QStringLiteral("a") + QChar(0xDCC0) + QChar(0xDCAF) + QStringLiteral("b")},
      {"an encoded surrogate", "\xED\xA0\x80", QString() + QChar(0xDCED) + QChar(0xDCA0) + QChar(0xDC80)},
      {"every high byte alone", "\x80\xFF", QString() + QChar(0xDC80) + QChar(0xDCFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString shown = FileNameFromBytes(c.bytes);
    EXPECT_EQ(shown, c.shown);
    // string() must give back the starting bytes exactly, so each escape has to turn back into its
    // one byte.
    EXPECT_EQ(PathFromFileName(shown).string(), c.bytes);
  }
}

}  // namespace
}  // namespace viewer_render
