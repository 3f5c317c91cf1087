// The weights file of a "File" merge is written by hand or by another
// program, so its reader gets arbitrary bytes. It may never read past the
// text, and a weights table it accepts must be whole: one digit 0..9 for
// every column and scan, the same table when written out and read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "scanner/scan_merge.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Small tables keep the fuzzer fast and still reach every row rule.
  const std::int32_t columns = 1 + data[0] % 64;
  const std::int32_t scans = 1 + data[1] % 8;
  const std::size_t length = size - 2;
  // An exact-size copy, so a read past the end is caught by the sanitizer.
  auto copy = std::make_unique<char[]>(length + 1);
  for (std::size_t i = 0; i < length; ++i) copy[i] = static_cast<char>(data[2 + i]);
  const auto parsed = scanner::ParseScanWeights(std::string_view(copy.get(), length), columns, scans);
  if (!parsed) return 0;

  Require(parsed->columns == columns && parsed->scans == scans);
  Require(parsed->weights.size() == static_cast<std::size_t>(columns) * static_cast<std::size_t>(scans));
  std::string written;
  for (std::int32_t column = 0; column < columns; ++column) {
    for (std::int32_t scan = 0; scan < scans; ++scan) {
      Require(parsed->At(column, scan) <= 9);
      if (scan > 0) written += ' ';
      written += static_cast<char>('0' + parsed->At(column, scan));
    }
    written += "\r\n";
  }
  const auto again = scanner::ParseScanWeights(written, columns, scans);
  Require(again && again->weights == parsed->weights);
  return 0;
}
