/*
 * Tests IniFile parsing, lookup, typed reads, edits and serialisation against a hand-written
 * station document and small inline inputs. The station lines are joined under three line-end
 * layouts, and every lookup case runs against every layout through one combined parameterised
 * suite. Edit cases parse an input, apply one change and compare the whole serialised text, which
 * uses CRLF line ends. A round-trip helper checks that parsing serialised output gives back the
 * same text, sections, keys and values; it is driven by every truncation of the station text, a
 * fixed set of malformed inputs and 300 seeded random strings.
 */
#include "ini/ini_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ini::IniFile;
using Names = std::vector<std::string>;

// Written as a person would: odd spacing, case changes, a duplicated section,
// lines that are not key lines.
constexpr const char* kStationLines[] = {
    "; station settings",
    "[Motion]",
    "Port = COM1",
    "Speed=12.5",
    " Retries = 0x10 ",
    "Empty=",
    "Port=COM9",
    "[ motion ]",
    "Port=COM2",
    "Extra=a=b",
    "[Probe]",
    "# Gain=99",
    "Gain=3",
    "not a key line",
    "=orphan",
};

// One way to write the station document: name labels the generated test, prefix goes before the
// first line, and lineEnd follows every line including the last.
struct Layout {
  const char* name;
  const char* prefix;
  const char* lineEnd;
};

// Keeps generated test names and failure messages readable.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

// With the lf layout the result starts "; station settings\n" and ends "=orphan\n"; no line end is
// dropped after the last line.
std::string Join(const Layout& layout) {
  std::string text = layout.prefix;
  for (const char* line : kStationLines) text.append(line).append(layout.lineEnd);
  return text;
}

// One lookup: the section and key to ask for, and the value expected, or nullopt when the key must
// be absent.
struct LookupCase {
  const char* name;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class Lookup : public ::testing::TestWithParam<std::tuple<Layout, LookupCase>> {};

TEST_P(Lookup, FindsValuesWhateverTheLayout) {
  const auto& [layout, c] = GetParam();
  const IniFile file = IniFile::Parse(Join(layout));
  // KeyExists must agree with whether a value is expected, and ReadString must give that value or
  // the sentinel default, so the empty value of Empty= is told apart from a missing key.
  EXPECT_EQ(file.KeyExists(c.section, c.key), c.expected.has_value());
  EXPECT_EQ(file.ReadString(c.section, c.key, "<default>"), c.expected.value_or("<default>"));
}

const Layout kLayouts[] = {
    {"lf", "", "\n"},
    {"crlf", "", "\r\n"},
    {"bom_crlf", "\xEF\xBB\xBF", "\r\n"},
};

// Port must come back as COM1, so the first Port line wins over Port=COM9 and over Port=COM2 in
// the repeated [ motion ] header; Extra from that second header is still found, so the two headers
// form one section.
const LookupCase kLookups[] = {
    {"case_differs", "MOTION", "port", "COM1"},
    {"blanks_trimmed", "Motion", "Retries", "0x10"},
    {"empty_value_is_present", "motion", "Empty", ""},
    {"value_after_first_equals", "Motion", "Extra", "a=b"},
    {"duplicate_section_merged", "motion", "EXTRA", "a=b"},
    {"key_in_last_section", "probe", "GAIN", "3"},
    {"commented_key_ignored", "Probe", "# Gain", std::nullopt},
    {"plain_text_line_ignored", "Probe", "not a key line", std::nullopt},
    {"empty_key_ignored", "Probe", "", std::nullopt},
    {"missing_section", "Nowhere", "Port", std::nullopt},
    {"missing_key", "Motion", "Gain", std::nullopt},
};

// Combine runs all 3 x 11 = 33 pairs; the generator joins the two names, giving for example
// crlf_missing_key.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Lookup, ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::ValuesIn(kLookups)),
    [](const auto& param) {
      return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

TEST(IniFile, ListsNamesInOrderOnceWithFirstSpelling) {
  const IniFile file = IniFile::Parse(Join(kLayouts[0]));
  // Sections are listed once, in their first-seen spelling, although [ motion ] repeats the first
  // one.
  EXPECT_EQ(file.ReadSections(), (Names{"Motion", "Probe"}));
  // The merged key list names Port once and puts Extra, from the second occurrence, after the
  // first occurrence's keys.
  EXPECT_EQ(file.ReadSection("MOTION"), (Names{"Port", "Speed", "Retries", "Empty", "Extra"}));
  EXPECT_TRUE(file.SectionExists("PROBE"));
  EXPECT_FALSE(file.SectionExists("Prob"));
  // An unknown section gives an empty key list, not an error.
  EXPECT_TRUE(file.ReadSection("Nowhere").empty());
}

TEST(IniFile, TypedReadsFallBackToTheDefault) {
  const IniFile file = IniFile::Parse(
      "[S]\nHex=0x10\nText=COM1\nOne=1\nZero=0\nHuge=4294967296\nRatio=0.5\nComma=0,5\n");
  // 0x10 is read as hexadecimal, 16.
  EXPECT_EQ(file.ReadInteger("S", "Hex", -1), 16);
  EXPECT_EQ(file.ReadInteger("S", "Text", -1), -1);
  // 4294967296 is 2^32, outside 32 bits, so the default comes back.
  EXPECT_EQ(file.ReadInteger("S", "Huge", -1), -1);
  EXPECT_EQ(file.ReadInteger("S", "Missing", -1), -1);
  EXPECT_TRUE(file.ReadBool("S", "One", false));
  EXPECT_FALSE(file.ReadBool("S", "Zero", true));
  EXPECT_TRUE(file.ReadBool("S", "Hex", false)) << "any non-zero integer is true";
  EXPECT_TRUE(file.ReadBool("S", "Text", true)) << "malformed keeps the default";
  EXPECT_FALSE(file.ReadBool("S", "Missing", false));
  EXPECT_DOUBLE_EQ(file.ReadDouble("S", "Ratio", 9.0), 0.5);
  // 0,5 is not a point decimal, so ReadFloat keeps its default 9.0f.
  EXPECT_FLOAT_EQ(file.ReadFloat("S", "Comma", 9.0f), 9.0f);
  EXPECT_FLOAT_EQ(file.ReadFloat("S", "Missing", 9.0f), 9.0f);
}

// One edit: input is parsed, edit is applied to the result, and expected is the whole serialised
// text afterwards.
struct EditCase {
  const char* name;
  const char* input;
  std::function<void(IniFile&)> edit;
  const char* expected;
};

TEST(IniFile, EditsTouchOnlyTheirLinesAndWriteCrLf) {
  // The cases fix where edits land: a changed key keeps its stored spelling but loses the blanks
  // around '=', a new key goes before the trailing blank line of the section's first occurrence, a
  // key found only in a later occurrence is changed there, a new section comes after a blank line
  // unless the document is empty, and a key above every header belongs to no section.
  const EditCase cases[] = {
      {"untouched document keeps every byte but the line ends",
       "\xEF\xBB\xBF; note\n\n [ A ] ; why\nk = v \nodd line\n#x=1\n", [](IniFile&) {},
       "\xEF\xBB\xBF; note\r\n\r\n [ A ] ; why\r\nk = v \r\nodd line\r\n#x=1\r\n"},
      {"change in place keeps the file's key spelling and neighbours",
       "[General]\n; the port\nPort = COM1\nName=A\n",
       [](IniFile& f) { f.WriteString("general", "PORT", "COM2"); },
       "[General]\r\n; the port\r\nPort=COM2\r\nName=A\r\n"},
      {"new key goes after the last filled line of the first occurrence",
       "[A]\nx=1\n; end of A\n\n[B]\ny=2\n[a]\nz=3\n",
       [](IniFile& f) { f.WriteBool("A", "Flag", true); },
       "[A]\r\nx=1\r\n; end of A\r\nFlag=1\r\n\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n"},
      {"key found in a later occurrence is changed there", "[A]\nx=1\n[B]\n[a]\nz=3\n",
       [](IniFile& f) { f.WriteInteger("A", "Z", -4); }, "[A]\r\nx=1\r\n[B]\r\n[a]\r\nz=-4\r\n"},
      {"new section follows a blank line", "[A]\nx=1",
       [](IniFile& f) { f.WriteFloat("Calibration", "ZFactor", 1.0); },
       "[A]\r\nx=1\r\n\r\n[Calibration]\r\nZFactor=1.000000\r\n"},
      {"new section in an empty document", "",
       [](IniFile& f) { f.WriteInteger("Scan", "Units", 2); }, "[Scan]\r\nUnits=2\r\n"},
      {"key before any header is not the section's", "x=1\n[A]\n",
       [](IniFile& f) { f.WriteString("A", "x", "2"); }, "x=1\r\n[A]\r\nx=2\r\n"},
      {"erase removes every occurrence with its comments",
       "; top\n[A]\n; about A\nx=1\n[B]\ny=2\n[a]\nz=3\n",
       [](IniFile& f) { f.EraseSection("A"); }, "; top\r\n[B]\r\ny=2\r\n"},
      {"delete removes the key from every occurrence", "[A]\nx=1\nX=2\ny=3\n[a]\nx=4\n",
       [](IniFile& f) { f.DeleteKey("a", "X"); }, "[A]\r\ny=3\r\n[a]\r\n"},
      {"line breaks in a value become blanks", "[A]\n",
       [](IniFile& f) { f.WriteString("A", "Text", "one\r\ntwo\nthree"); },
       "[A]\r\nText=one  two three\r\n"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh parse, so one edit cannot leak into the next.
    IniFile file = IniFile::Parse(c.input);
    c.edit(file);
    EXPECT_EQ(file.Serialise(), c.expected);
  }
}

TEST(IniFile, RefusesNamesThatCouldNotBeFoundAgain) {
  // Each pair holds a name that breaks a rule: a bracket or a line break, a leading or trailing
  // blank, an empty key, an '=' in a key, or a key starting with a header or comment character.
  const std::pair<const char*, const char*> badNames[] = {
      {"A]", "Key"},  {"A\nB", "Key"}, {" A", "Key"},   {"A", ""},     {"A", "k=v"},
      {"A", "k\r"},   {"A", "[k"},     {"A", ";k"},     {"A", "#k"},   {"A", "k "},
  };
  for (const auto& [section, key] : badNames) {
    SCOPED_TRACE(std::string(section) + " / " + key);
    IniFile file;
    EXPECT_THROW(file.WriteString(section, key, "v"), std::invalid_argument);
    // After the throw the document must still serialise to nothing, so a refused write adds no
    // partial line.
    EXPECT_EQ(file.Serialise(), "");
  }
}

// Parsing its own output must give the same document back, for any input.
void ExpectStableRoundTrip(const std::string& input) {
  const IniFile first = IniFile::Parse(input);
  const std::string text = first.Serialise();
  const IniFile second = IniFile::Parse(text);
  // ASSERT returns from the helper at the first difference, so later checks never run on an
  // already broken parse.
  ASSERT_EQ(second.Serialise(), text);
  const Names sections = first.ReadSections();
  ASSERT_EQ(second.ReadSections(), sections);
  for (const std::string& section : sections) {
    const Names keys = first.ReadSection(section);
    ASSERT_EQ(second.ReadSection(section), keys);
    for (const std::string& key : keys) {
      ASSERT_EQ(second.ReadString(section, key, "<none>"), first.ReadString(section, key, ""));
    }
  }
}

TEST(IniFile, DamagedInputParsesAndRoundTrips) {
  // The bom_crlf prefix goes in front of the crlf text, and every length from 0 to the full size
  // is tried, so cuts fall inside the prefix, inside CRLF pairs and inside names.
  const std::string whole = "\xEF\xBB\xBF" + Join(kLayouts[1]);
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE("truncated to " + std::to_string(length));
    ExpectStableRoundTrip(whole.substr(0, length));
  }
  // The explicit length 8 keeps the embedded NUL characters, which the plain literal constructor
  // would stop at.
  const std::string garbage[] = {
      std::string("\0[\0]\0=\0", 8), "[", "]", "[]", "[[]]\n[]=x", "\r\r\r", "\r\n\r", "\xEF\xBB",
      "\xEF\xBB\xBF\xEF\xBB\xBF[A]", "=", "[a]\r", "\n\n", "[A]\nk=v\r\r\n", "a\rb\n[A\r]\n",
      "\x80\xff\xfe=\xc3\x28",
  };
  for (const std::string& input : garbage) {
    SCOPED_TRACE("garbage: " + ::testing::PrintToString(input));
    ExpectStableRoundTrip(input);
  }
  // Short strings from the characters the parser cares about; fixed seed so a
  // failure repeats.
  const std::string alphabet = "[]=;# \t\r\na\xEF\xBB\xBF";
  std::mt19937 random(20240611u);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  // Lengths 0 to 24 include the empty string; each character is one of the 13 in the alphabet.
  std::uniform_int_distribution<int> length(0, 24);
  for (int round = 0; round < 300; ++round) {
    std::string input;
    // The length is drawn once, when the loop starts, not on every step.
    for (int i = length(random); i > 0; --i) input += alphabet[pick(random)];
    SCOPED_TRACE("random: " + ::testing::PrintToString(input));
    ExpectStableRoundTrip(input);
  }
}

}  // namespace
