/*
 * Keeps an ini document as a list of sections, each holding its raw header and its lines. A key
 * line also keeps its trimmed key and value beside the raw text. Parse splits text into this form
 * and Serialise joins it back with CR LF. Every read and write goes through a case-blind search
 * over headed sections in order, so the first match wins. Writes check names first, then change a
 * matching line's text in place, insert into the first matching section, or append a new section.
 */
#include "ini/ini_file.h"

#include <algorithm>
#include <stdexcept>

namespace ini {
namespace {

// The UTF-8 byte order mark; Parse strips it and records it in hasBom_, so Serialise puts it back.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// Strips spaces and tabs only, and all-blank text gives an empty view; e.g. " a=1\t" becomes
// "a=1".
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

// True when text begins or ends with a space or tab, since such a name would be trimmed on reload
// and no longer match.
bool HasOuterBlanks(std::string_view text) { return Trim(text).size() != text.size(); }

// A ']' would end the header early on reload. An empty name passes and is written as "[]", which
// reads back as the empty name.
void CheckSectionName(std::string_view name) {
  if (name.find(']') != name.npos || HasLineBreak(name) || HasOuterBlanks(name)) {
    throw std::invalid_argument("ini section name cannot be stored: \"" + std::string(name) + "\"");
  }
}

// An '=' would split the key on reload, and a leading '[', ';' or '#' would make the line a header
// or a comment.
void CheckKeyName(std::string_view name) {
  if (name.empty() || name.find('=') != name.npos || HasLineBreak(name) || HasOuterBlanks(name) ||
      name.front() == '[' || name.front() == ';' || name.front() == '#') {
    throw std::invalid_argument("ini key name cannot be stored: \"" + std::string(name) + "\"");
  }
}

// Appends name to names unless a name equal to it without regard to case is there.
void AddNameOnce(std::vector<std::string>& names, const std::string& name) {
  const auto same = [&](const std::string& known) { return SameName(known, name); };
  if (std::none_of(names.begin(), names.end(), same)) names.push_back(name);
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  IniFile file;
  if (text.substr(0, kBom.size()) == kBom) {
    file.hasBom_ = true;
    text.remove_prefix(kBom.size());
  }
  while (!text.empty()) {
    // A final line without a line end counts like any other.
    const std::size_t lineEnd = std::min(text.find('\n'), text.size());
    std::string_view raw = text.substr(0, lineEnd);
    // Skips the '\n' as well, but never moves past the end when the last line has none.
    text.remove_prefix(std::min(lineEnd + 1, text.size()));
    // Drops the '\r' of a CR LF end, so both kinds of line end give the same text; a '\r' anywhere
    // else stays in the line.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    const std::string_view trimmed = Trim(raw);
    // A trimmed line that starts with '[' and has a ']' anywhere is a header, and text after the
    // first ']' survives only in the raw header. E.g. "[ Probe ] ; x" gives the name "Probe".
    if (!trimmed.empty() && trimmed.front() == '[' && trimmed.find(']') != trimmed.npos) {
      Section section;
      section.hasHeader = true;
      section.name = Trim(trimmed.substr(1, trimmed.find(']') - 1));
      section.header = raw;
      file.sections_.push_back(std::move(section));
      continue;
    }
    // Every other line is kept with its raw text, including a '[' with no ']'. It becomes a key
    // line only when it has '=' and is not a comment. E.g. "  Port = 0x378 " gives key "Port" and
    // value "0x378", and "a=b=c" gives key "a" and value "b=c".
    Line line{std::string(raw), {}, {}};
    const std::size_t equals = trimmed.find('=');
    const bool comment = !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
    if (!comment && equals != trimmed.npos) {
      line.key = Trim(trimmed.substr(0, equals));
      line.value = Trim(trimmed.substr(equals + 1));
    }
    // Lines before any header land in the headerless first section, which lookups never search.
    file.sections_.back().lines.push_back(std::move(line));
  }
  return file;
}

std::string IniFile::Serialise() const {
  std::string out;
  if (hasBom_) out += kBom;
  for (const Section& section : sections_) {
    // The headerless first section writes only its lines.
    if (section.hasHeader) out.append(section.header).append("\r\n");
    for (const Line& line : section.lines) out.append(line.text).append("\r\n");
  }
  return out;
}

std::optional<IniFile::KeyPlace> IniFile::FindKey(std::string_view section,
                                                   std::string_view key) const {
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    const Section& candidate = sections_[s];
    // Skips the headerless first section and any section of another name; the first key found
    // across repeated sections wins.
    if (!candidate.hasHeader || !SameName(candidate.name, section)) continue;
    for (std::size_t l = 0; l < candidate.lines.size(); ++l) {
      const Line& line = candidate.lines[l];
      // An empty key marks a blank line, a comment or unrecognised text. A line like "=5" also
      // gets an empty key, so it is never found.
      if (!line.key.empty() && SameName(line.key, key)) return KeyPlace{s, l};
    }
  }
  return std::nullopt;
}

const std::string* IniFile::FindValue(std::string_view section, std::string_view key) const {
  const std::optional<KeyPlace> place = FindKey(section, key);
  return place ? &sections_[place->section].lines[place->line].value : nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  const std::string* value = FindValue(section, key);
  return value != nullptr ? *value : std::string(def);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
  const std::string* value = FindValue(section, key);
  // A value that is not a valid integer gives def, the same as a missing key; e.g. "12abc" reads
  // as def.
  return value != nullptr ? ParseInteger(*value).value_or(def) : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // Any nonzero integer reads as true, so "2" and "-1" are true, while "yes" is not an integer and
  // gives def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

float IniFile::ReadFloat(std::string_view section, std::string_view key, float def) const {
  const std::string* value = FindValue(section, key);
  return value != nullptr ? ParseFloat(*value).value_or(def) : def;
}

double IniFile::ReadDouble(std::string_view section, std::string_view key, double def) const {
  const std::string* value = FindValue(section, key);
  return value != nullptr ? ParseDouble(*value).value_or(def) : def;
}

bool IniFile::SectionExists(std::string_view section) const {
  return std::any_of(sections_.begin(), sections_.end(), [&](const Section& candidate) {
    return candidate.hasHeader && SameName(candidate.name, section);
  });
}

bool IniFile::KeyExists(std::string_view section, std::string_view key) const {
  return FindKey(section, key).has_value();
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  for (const Section& candidate : sections_) {
    if (!candidate.hasHeader || !SameName(candidate.name, section)) continue;
    for (const Line& line : candidate.lines) {
      if (!line.key.empty()) AddNameOnce(keys, line.key);
    }
  }
  return keys;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) {
    if (section.hasHeader) AddNameOnce(names, section.name);
  }
  return names;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckSectionName(section);
  CheckKeyName(key);
  std::string stored(value);
  // Line breaks become spaces so the value cannot start a new line in the file.
  std::replace_if(stored.begin(), stored.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  const std::string text = std::string(key) + "=" + stored;

  // The value stored for lookups is trimmed, matching what a reload of "key=value" would give.
  const Line line{text, std::string(key), std::string(Trim(stored))};
  if (const std::optional<KeyPlace> place = FindKey(section, key)) {
    Line& existing = sections_[place->section].lines[place->line];
    // The file's spelling of the key stays, as a hand-edited file had it.
    existing.text = existing.key + "=" + stored;
    existing.value = line.value;
    return;
  }
  for (Section& candidate : sections_) {
    if (!candidate.hasHeader || !SameName(candidate.name, section)) continue;
    // After the last non-blank line, so a blank line before the next header stays there.
    auto lastFilled = std::find_if(candidate.lines.rbegin(), candidate.lines.rend(),
                                   [](const Line& l) { return !Trim(l.text).empty(); });
    // lastFilled.base() points just after the last non-blank line. In a section with no lines, or
    // only blank ones, it is begin(), so the key goes first.
    candidate.lines.insert(lastFilled.base(), line);
    return;
  }
  // Keep a blank line between sections, as people write them.
  Section& last = sections_.back();
  const bool documentEmpty = sections_.size() == 1 && last.lines.empty();
  // E.g. when the document ends "[A]\r\nx=1", writing to a new section B adds a blank line, then
  // "[B]", then the key. The first write to an empty document adds no blank line.
  const bool endsBlank = last.lines.empty() ? !last.hasHeader : Trim(last.lines.back().text).empty();
  if (!documentEmpty && !endsBlank) last.lines.push_back(Line{});
  Section added;
  added.hasHeader = true;
  added.name = section;
  added.header = "[" + std::string(section) + "]";
  added.lines.push_back(line);
  sections_.push_back(std::move(added));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  // to_string gives plain decimal, which ParseInteger reads back to the same value.
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value,
                         FloatFormat format) {
  WriteString(section, key, FormatFloat(value, format));
}

// The lines before the first header are never removed, since that section has no header.
void IniFile::EraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section& candidate) {
    return candidate.hasHeader && SameName(candidate.name, section);
  });
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  for (Section& candidate : sections_) {
    if (!candidate.hasHeader || !SameName(candidate.name, section)) continue;
    std::erase_if(candidate.lines,
                  [&](const Line& line) { return !line.key.empty() && SameName(line.key, key); });
  }
}

}  // namespace ini
