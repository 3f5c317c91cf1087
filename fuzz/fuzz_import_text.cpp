// Text height grids come from other programs and from hand edits, so the
// import reader gets arbitrary bytes. Whatever it accepts must be a whole
// job no larger than the bytes could describe; whatever it refuses, it
// says why.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "viewer_output/import_text.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto now = std::chrono::system_clock::time_point{};
  const viewer_output::ImportOutcome outcome = viewer_output::ParseImportText(input, "fuzz.txt", now);
  if (!outcome.Ok) {
    Require(!outcome.Message.empty());
    return 0;
  }
  const jobfile::TJob& job = outcome.Job;
  Require(job.PointsX >= 1 && job.PointsY >= 1);
  Require(job.Z.size() == static_cast<std::size_t>(job.Points));
  Require(job.Snr.size() == job.Z.size() && job.Total.size() == job.Z.size());
  // A file can never ask for more heights than it could hold.
  Require(job.Z.size() <= size / 2 + 1);
  return 0;
}
