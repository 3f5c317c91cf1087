// The ini file through which the scanner keeps its settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "scanner/operator_messages.h"

namespace scanner {

// Every read and every write goes to the file itself, as a profile writer
// does: nothing is cached, so two objects naming the same file (the operator
// settings kept in "scanner.ini") always agree, and a station that edits the
// file by hand between runs is read as it stands.
//
// A write that fails does not throw: it records WriteError (1 for a value,
// 2 for an erased section) and returns, so a record writes all its keys and
// the operator hears about the failure once, from ReportError. A file whose
// permission bits allow nobody to write it counts as write-protected even
// for root, as the read-only attribute does on the station's original
// platform.
class TZarventIniFile {
 public:
  // Nothing is read until a value is asked for.
  explicit TZarventIniFile(std::filesystem::path fileName);

  const std::filesystem::path& FileName() const { return fileName_; }
  std::int32_t WriteError = 0;  // 0 none, 1 a write failed, 2 an erase failed

  // A missing file or key gives def; integers take decimal, "0x.." or "$..".
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  bool SectionExists(std::string_view section) const;

  // Creates the file when it is missing.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void EraseSection(std::string_view section);

  // Why the file's values cannot be trusted, in the operator's words naming
  // the file: it is missing, or it cannot be read (every value would then
  // read as its default, far from the cause). Nothing when it reads.
  std::optional<std::string> ReadProblem() const;

  void ResetError() { WriteError = 0; }
  // Shows the message for the current WriteError (nothing for 0); leaves the
  // code as it is.
  void ReportError(OperatorMessages& messages) const;

 private:
  bool Writable() const;

  std::filesystem::path fileName_;
};

// The calibration factors' text form: printf's "%f" (six decimals) and a
// "%f" scan of the leading number, both with '.' whatever the locale.
// A text that does not start with a number gives fallback.
std::string FloatToIniText(float value);
float IniTextToFloat(std::string_view text, float fallback);

// value in general format with n - 1 significant digits, cut to n characters
// (n + 1 for a negative value); n below 2 is taken as 2.
std::string FloatToDigits(float value, int n);

}  // namespace scanner
