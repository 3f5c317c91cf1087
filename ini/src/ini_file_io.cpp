#include <span>
#include <string>

#include "ini/ini_file.h"
#include "safeio/file_replacement.h"
#include "safeio/input_file.h"

namespace ini {
namespace {

namespace fs = std::filesystem;

// Settings files are a few kilobytes; anything this large is not one of ours
// and is refused before it is read into memory.
constexpr std::size_t kMaxFileBytes = 16u << 20;

IoResult Failure(std::string_view action, const fs::path& path, const safeio::Outcome& outcome) {
  return {false, std::string(action) + path.string() + ": " + outcome.Reason(), outcome.Error()};
}

}  // namespace

IoResult IniFile::Load(const fs::path& path) {
  *this = IniFile{};
  std::string text;
  if (safeio::Outcome read = safeio::ReadWholeFile(path, text, kMaxFileBytes); !read) {
    return Failure("Could not read ", path, read);
  }
  *this = Parse(text);
  return {};
}

IoResult IniFile::Save(const fs::path& path) const {
  const std::string text = Serialise();
  if (safeio::Outcome saved = safeio::ReplaceFile(path, std::as_bytes(std::span(text.data(), text.size()))); !saved) {
    return Failure("Could not write to ", path, saved);
  }
  return {};
}

}  // namespace ini
