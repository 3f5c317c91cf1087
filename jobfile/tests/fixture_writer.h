#pragma once

// Writes job files for tests from the format's field tables, field by field
// and byte by byte, without any code of the library: a fault in the
// library's reader cannot hide behind the same fault in its writer.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace jobfile_test {

using Bytes = std::vector<std::uint8_t>;

// A whole number (any integer field), a real number (float32 or float64
// fields) or the exact bytes of a text field.
using FieldValue = std::variant<std::int64_t, double, std::string>;

struct FieldSetting {
  std::string_view name;  // as in the field tables: "PointsX", "MacroFileName", …
  FieldValue value;
};

struct JobFixture {
  std::int32_t versionIndex = 132;
  std::string identification = "Job";
  // Header and extension fields; the rest stay zero. A field is written even
  // where its version does not yet define it, so tests can show that the
  // reader ignores it there.
  std::vector<FieldSetting> fields;
  // Files from version 98 on carry the extension block.
  bool withExtension = true;
  Bytes skipped;              // bytes between the extension block and the data
  std::vector<Bytes> blocks;  // appended in the order given
};

Bytes WriteFixture(const JobFixture& fixture);

// A legal grid of 16777216 x 100 heights at `path`: 6.7 GB of zeros in a
// sparse file, so that only loading it needs the memory. False when it
// could not be written.
bool WriteHugeSparseJob(const std::filesystem::path& path);

// Block contents, little-endian.
Bytes FloatBlock(const std::vector<float>& values);
Bytes U16Block(const std::vector<std::uint16_t>& values);
Bytes ByteBlock(const std::vector<std::uint8_t>& values);
// Records of 4224 bytes whose byte k of record r is (seed + r * 7 + k) & 0xFF.
Bytes RawBlock(std::size_t records, std::uint8_t seed);
// Per line: distance, tolerance.
Bytes LineBlock(const std::vector<std::pair<float, float>>& lines);

std::span<const std::byte> AsBytes(const Bytes& bytes);

// Offsets the damaged-file tests cut or patch at.
inline constexpr std::size_t kHeaderSize = 364;
inline constexpr std::size_t kExtensionSize = 268;
std::size_t FieldOffset(std::string_view name);  // absolute, in a file with an extension

}  // namespace jobfile_test
