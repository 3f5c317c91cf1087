#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ini/value_text.h"

namespace ini {

// Outcome of a load or save. message is a sentence for the operator, e.g.
// "Could not write to /x/y.ini: Permission denied"; empty when ok.
struct IoResult {
  bool ok = true;
  std::string message;
  std::error_code error;  // lets a caller tell "file missing" from other failures

  explicit operator bool() const { return ok; }
};

// An ini document that keeps everything a person typed: comments (';' or '#'),
// blank lines, unrecognised lines and the spelling and spacing of untouched
// lines all survive a read-modify-save cycle. Only lines that a write changes
// are rewritten, as "key=value".
//
// Lookup: section and key names compare without regard to ASCII case. Sections
// that appear more than once act as one, in order of appearance; the first
// occurrence of a key wins. Lines before the first section header are kept
// but never found.
//
// Names given to writes are programming input, not file input: a section name
// containing ']' or a line break, or a key name that is empty, contains '=' or
// a line break, or starts with '[', ';' or '#', throws std::invalid_argument,
// as does a name with leading or trailing blanks (it could not be found again
// after a reload). Values are stored as given except that line breaks become
// spaces; leading and trailing blanks of a value do not survive a reload.
class IniFile {
 public:
  IniFile() = default;

  // Never throws (other than std::bad_alloc) and accepts any bytes: LF or
  // CR LF line ends, an optional UTF-8 byte order mark, which is kept.
  static IniFile Parse(std::string_view text);
  // The document with CR LF after every line.
  std::string Serialise() const;

  // Replaces the document with the file's contents. On failure the document is
  // empty, so reads give their defaults, and error is set (a missing file gives
  // std::errc::no_such_file_or_directory).
  IoResult Load(const std::filesystem::path& path);
  // Writes a temporary file beside path, flushes it to disk and renames it over
  // path, so path holds either the old or the new document, never a partial
  // one. A symbolic link at path is followed and its target replaced.
  IoResult Save(const std::filesystem::path& path) const;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  float ReadFloat(std::string_view section, std::string_view key, float def) const;
  double ReadDouble(std::string_view section, std::string_view key, double def) const;

  bool SectionExists(std::string_view section) const;
  bool KeyExists(std::string_view section, std::string_view key) const;
  // Key names of all occurrences of the section, in order, each name once.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // Section names in order, each name once (first spelling).
  std::vector<std::string> ReadSections() const;

  // Changes the key's first occurrence in place; a missing key goes after the
  // last non-blank line of the section's first occurrence; a missing section
  // is appended at the end of the document.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteFloat(std::string_view section, std::string_view key, double value,
                  FloatFormat format = {});
  // Removes every occurrence of the section with its lines, comments included.
  void EraseSection(std::string_view section);
  // Removes every occurrence of the key within the section.
  void DeleteKey(std::string_view section, std::string_view key);

 private:
  struct Line {
    std::string text;  // as written to the file, without line end
    std::string key;   // empty unless this is a key line
    std::string value;
  };
  struct Section {
    bool hasHeader = false;  // false only for the lines before the first header
    std::string name;
    std::string header;
    std::vector<Line> lines;
  };

  struct KeyPlace {
    std::size_t section;
    std::size_t line;
  };

  std::optional<KeyPlace> FindKey(std::string_view section, std::string_view key) const;
  const std::string* FindValue(std::string_view section, std::string_view key) const;

  bool hasBom_ = false;
  // Never empty: the first entry holds the lines before the first header.
  std::vector<Section> sections_ = std::vector<Section>(1);
};

}  // namespace ini
