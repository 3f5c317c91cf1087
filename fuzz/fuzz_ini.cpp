// Settings files are edited by hand and copied between machines, so the ini
// reader gets arbitrary bytes. Whatever it accepts, its own output must read
// back as the same document, and a program's write must be found again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ini/ini_file.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  ini::IniFile first = ini::IniFile::Parse(input);
  const std::string text = first.Serialise();
  const ini::IniFile second = ini::IniFile::Parse(text);
  Require(second.Serialise() == text);

  const std::vector<std::string> sections = first.ReadSections();
  Require(second.ReadSections() == sections);
  for (const std::string& section : sections) {
    const std::vector<std::string> keys = first.ReadSection(section);
    Require(second.ReadSection(section) == keys);
    for (const std::string& key : keys) {
      const std::string value = first.ReadString(section, key, "");
      Require(second.ReadString(section, key, "<missing>") == value);
      (void)first.ReadInteger(section, key, 0);
      (void)first.ReadDouble(section, key, 0.0);
    }
  }

  // A program's write into whatever the file already holds must read back.
  first.WriteInteger("Fuzz", "Value", 0x1234);
  const ini::IniFile written = ini::IniFile::Parse(first.Serialise());
  Require(written.ReadInteger("fuzz", "VALUE", 0) == 0x1234);
  return 0;
}
