/*
 * Gives settings records an INI file that is read fresh from disk on every call, so nothing is
 * cached between reads and writes. Each write loads the whole file, changes one value and saves it
 * again, recording a failure in WriteError for ReportError to show later. Floats are also
 * converted to and from INI text.
 */
#include "scanner/settings_ini.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "ini/ini_file.h"
#include "ini/value_text.h"

namespace scanner {
namespace {

ini::IniFile LoadOrEmpty(const std::filesystem::path& path) {
  ini::IniFile file;
  file.Load(path);  // a missing or unreadable file reads as empty: every default
  return file;
}

}  // namespace

TZarventIniFile::TZarventIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {}

std::string TZarventIniFile::ReadString(std::string_view section, std::string_view key,
                                        std::string_view def) const {
  return LoadOrEmpty(fileName_).ReadString(section, key, def);
}

std::int32_t TZarventIniFile::ReadInteger(std::string_view section, std::string_view key,
                                          std::int32_t def) const {
  return LoadOrEmpty(fileName_).ReadInteger(section, key, def);
}

// Any nonzero integer reads as true.
bool TZarventIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TZarventIniFile::SectionExists(std::string_view section) const {
  return LoadOrEmpty(fileName_).SectionExists(section);
}

// Unlike the readers, this reports why the file failed to load: a missing file gets its own text,
// and other failures get the loader's message.
std::optional<std::string> TZarventIniFile::ReadProblem() const {
  ini::IniFile file;
  const ini::IoResult loaded = file.Load(fileName_);
  if (loaded) return std::nullopt;
  if (loaded.error == std::errc::no_such_file_or_directory) {
    return "There is no settings file " + fileName_.string() +
           ": the station's table, probe port and calibration are set in it";
  }
  return loaded.message + ": the settings in it cannot be used";
}

bool TZarventIniFile::Writable() const {
  struct stat info {};
  if (::stat(fileName_.c_str(), &info) != 0) return true;  // missing: the write creates it
  // Any write bit counts, whether for owner, group or others.
  return (info.st_mode & 0222) != 0;
}

// A failure sets WriteError to 1, which is never cleared here, so one failed write stays reported.
// A missing file is created by the save.
void TZarventIniFile::WriteString(std::string_view section, std::string_view key,
                                  std::string_view value) {
  if (!Writable()) {
    WriteError = 1;
    return;
  }
  ini::IniFile file;
  const ini::IoResult loaded = file.Load(fileName_);
  if (!loaded && loaded.error != std::errc::no_such_file_or_directory) {
    WriteError = 1;  // rewriting an unreadable file would lose its contents
    return;
  }
  file.WriteString(section, key, value);
  if (!file.Save(fileName_)) WriteError = 1;
}

void TZarventIniFile::WriteInteger(std::string_view section, std::string_view key,
                                   std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TZarventIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// A missing file leaves nothing to erase and sets no error, while an unreadable one sets
// WriteError to 2. The load comes before the write check, so a missing file is never tested for
// writability.
void TZarventIniFile::EraseSection(std::string_view section) {
  ini::IniFile file;
  const ini::IoResult loaded = file.Load(fileName_);
  if (!loaded) {
    if (loaded.error != std::errc::no_such_file_or_directory) WriteError = 2;
    return;  // nothing to erase in a file that is not there
  }
  if (!Writable()) {
    WriteError = 2;
    return;
  }
  file.EraseSection(section);
  if (!file.Save(fileName_)) WriteError = 2;
}

// Code 1 means a failed write and 2 a failed erase; 0 shows nothing.
void TZarventIniFile::ReportError(OperatorMessages& messages) const {
  if (WriteError == 1) {
    messages.ShowError("Could not write to " + fileName_.string() + " - it may be write-protected");
  } else if (WriteError == 2) {
    messages.ShowError("Could not Erase section in " + fileName_.string() +
                       " - it may be write-protected");
  }
}

std::string FloatToIniText(float value) { return ini::FormatFloat(static_cast<double>(value)); }

// Leading white space and a single sign are handled here because from_chars takes no '+'. So "+2"
// gives 2 and "-1.5" gives -1.5, while "--2" or "abc" give the fallback. Text after the number is
// ignored, so "1.5mm" gives 1.5.
float IniTextToFloat(std::string_view text, float fallback) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string_view::npos) return fallback;
  text.remove_prefix(first);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return fallback;
  }
  float value = 0.0F;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::invalid_argument || end == text.data()) return fallback;
  return negative ? -value : value;
}

// Prints n-1 significant digits, with n at least 2, then cuts the text to n characters, or n+1
// with a minus sign: 3.14159 with n = 4 gives "3.14". A failed conversion gives "".
std::string FloatToDigits(float value, int n) {
  n = std::max(n, 2);
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                          std::chars_format::general, n - 1);
  std::string text(buffer, error == std::errc{} ? end : buffer);
  const auto limit = static_cast<std::size_t>(value < 0.0F ? n + 1 : n);
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace scanner
