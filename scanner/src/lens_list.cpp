/*
 * Builds a lens's display name from its nominal size in mm, then its letter upper-cased in
 * parentheses when set, then a variant byte after a hyphen when nonzero; size 50, letter 'b' and
 * variant 'x' give "50 mm (B)-x".
 */
#include "scanner/lens_list.h"

#include <cctype>
#include <cstddef>

namespace scanner {

char LensVariant(const FifoLens& lens) {
  constexpr std::size_t kVariantOffset = 26;
  // Reads the byte at offset 26 of FifoLens by indexing Reserved20 with its own offset subtracted.
  return static_cast<char>(lens.Reserved20[kVariantOffset - offsetof(FifoLens, Reserved20)]);
}

std::string LensDisplayName(const FifoLens& lens) {
  std::string name = std::to_string(lens.NominalSize) + " mm";
  if (lens.Letter != 0) {
    name += " (";
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(lens.Letter)));
    name += ")";
  }
  if (const char variant = LensVariant(lens); variant != 0) {
    name += "-";
    name += variant;
  }
  return name;
}

}  // namespace scanner
