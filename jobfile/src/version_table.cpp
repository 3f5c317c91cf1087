/*
 * Names a version index as release text, with lettered revisions inside each series and a counted
 * form from index 128 on.
 */
#include "jobfile/version_table.h"

namespace jobfile {
namespace {

// A release followed by its lettered revisions: "1.0", "1.0a", "1.0b", …
struct Series {
  std::int32_t first;
  std::int32_t last;
  const char* base;
};

constexpr Series kSeries[] = {
    {90, 106, "0.9"},
    {107, 117, "1.0"},
    {118, 127, "2.0"},
};

}  // namespace

std::string VersionText(std::int32_t index) {
  for (const Series& series : kSeries) {
    if (index < series.first || index > series.last) continue;
    std::string text = series.base;
    // The first index of a series has no letter. For example, 107 gives 1.0 and 109 gives 1.0b.
    if (index > series.first) text += static_cast<char>('a' + (index - series.first - 1));
    return text;
  }
  // For example, 130 gives 2.1.2. An index below 90 or above kCurrentVersion gives Unknown.
  if (index >= 128 && index <= kCurrentVersion) return "2.1." + std::to_string(index - 128);
  return "Unknown";
}

}  // namespace jobfile
