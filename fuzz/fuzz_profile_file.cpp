// Profile files come from other programs, other stations and damaged
// disks. Whatever the reader accepts must be a whole profile that the
// writer stores, and reading that again must give the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "viewer/profile_file.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> bytes = std::as_bytes(std::span(data, size));
  for (const int direction : {viewer::kAlongX, viewer::kAlongY, viewer::kFree}) {
    const viewer::TProfileRead read = viewer::ParseProfile(bytes, direction);
    Require(read.Profile.has_value() != read.Error.has_value());
    if (!read.Profile) {
      Require(!read.Error->Message.empty());
      continue;
    }
    const viewer::TZHolder& holder = read.Profile->Holder();
    const auto n = static_cast<std::size_t>(holder.Points);
    // Reading never allocates more than the input holds: the abscissae
    // must all be in it.
    Require(n >= 1 && n * 4 <= size);
    Require(read.Profile->Abscissae().size() == n && holder.Z().size() == n);
    Require(holder.X().size() == n && holder.Y().size() == n);
    Require(holder.GoodPoints + holder.BadPoints == holder.Points);
    (void)read.Profile->NearestIndex(0.5);

    const std::vector<std::byte> first = viewer::EncodeProfile(*read.Profile);
    const viewer::TProfileRead again = viewer::ParseProfile(first, direction);
    Require(again.Profile.has_value());
    Require(viewer::EncodeProfile(*again.Profile) == first);
  }
  return 0;
}
