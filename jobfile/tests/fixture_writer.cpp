/*
 * Builds job files for tests byte by byte from a table that maps each field name to a place in the
 * header or the extension block, with a kind and, for text, a width. WriteFixture zero-fills a
 * buffer of 364 header bytes, plus 268 when the extension is wanted. It then writes the
 * identification, the version index and each requested field, and appends the skipped bytes and
 * the data blocks. FieldOffset is the only way tests learn where a field sits. The block helpers
 * and WriteHugeSparseJob build data sections and oversized files with the same little-endian
 * encoding.
 */
#include "fixture_writer.h"

#include <bit>
#include <fstream>
#include <stdexcept>

namespace jobfile_test {
namespace {

// The kind alone fixes the byte count of a numeric field (1, 2, 4 or 8); only Text takes its count
// from the row's width.
enum class Kind { U8, I16, I32, F32, F64, Text };

// One entry of the layout table; offset is relative, so extension rows start again at 0 and
// FieldOffset adds the header size.
struct FieldRow {
  std::string_view name;
  bool inExtension;
  std::size_t offset;  // within the header or the extension block
  Kind kind;
  std::size_t width;   // text fields only
};

// The header and extension layouts, transcribed from the format's tables.
constexpr FieldRow kFields[] = {
    {"ScanTableKind", false, 8, Kind::U8, 0},
    {"Name", false, 9, Kind::Text, 32},
    {"Time", false, 44, Kind::F64, 0},
    {"Date", false, 52, Kind::F64, 0},
    {"CreatedBy", false, 60, Kind::Text, 32},
    {"LastModifiedBy", false, 92, Kind::Text, 32},
    {"Application", false, 124, Kind::Text, 32},
    {"Description", false, 156, Kind::Text, 128},
    {"StartX", false, 284, Kind::F32, 0},
    {"LengthX", false, 288, Kind::F32, 0},
    {"StartY", false, 292, Kind::F32, 0},
    {"WidthY", false, 296, Kind::F32, 0},
    {"PointsX", false, 300, Kind::I32, 0},
    {"PointsY", false, 304, Kind::I32, 0},
    {"Power", false, 308, Kind::I32, 0},
    {"FinePower", false, 312, Kind::I32, 0},
    {"Frequency", false, 316, Kind::I32, 0},
    {"NScans", false, 320, Kind::I32, 0},
    {"ChangePower", false, 324, Kind::U8, 0},
    {"BestMeasurement", false, 325, Kind::U8, 0},
    {"DistanceMax", false, 328, Kind::F32, 0},
    {"DistanceMin", false, 332, Kind::F32, 0},
    {"DataFlags", false, 336, Kind::U8, 0},
    {"PowerGradient", false, 337, Kind::U8, 0},
    {"VelocityRate", false, 338, Kind::U8, 0},
    {"ScanMode", false, 339, Kind::U8, 0},
    {"Lens", false, 340, Kind::Text, 10},
    {"Units", false, 350, Kind::U8, 0},
    {"Protection", false, 351, Kind::U8, 0},
    {"Password", false, 352, Kind::I32, 0},
    {"RawFlags", false, 356, Kind::U8, 0},
    {"SaveSignal", false, 357, Kind::U8, 0},
    {"Calibration", false, 358, Kind::U8, 0},
    {"ProbeType", false, 359, Kind::U8, 0},
    {"ProbeSN", false, 360, Kind::I32, 0},
    {"RadiusFactor", true, 0, Kind::F32, 0},
    {"ZFactor", true, 4, Kind::F32, 0},
    {"MacroEnabled", true, 8, Kind::U8, 0},
    {"MacroFileName", true, 9, Kind::Text, 128},
    {"ScanPath", true, 137, Kind::U8, 0},
    {"DeliveryMode", true, 138, Kind::U8, 0},
    {"SkipCount", true, 139, Kind::I32, 0},
    {"AutoPower", true, 143, Kind::U8, 0},
    {"PowerDivisor", true, 144, Kind::F32, 0},
    {"TotalDown", true, 148, Kind::I16, 0},
    {"TotalUp", true, 150, Kind::I16, 0},
};

// Linear search by exact name. An unknown or misspelled name throws, so a test cannot silently
// write nowhere.
const FieldRow& Row(std::string_view name) {
  for (const FieldRow& row : kFields) {
    if (row.name == name) return row;
  }
  throw std::invalid_argument("fixture writer: no field named " + std::string(name));
}

// Writes the low byte first. For example, 0x01020304 of width 4 at 308 gives bytes 308..311 = 04
// 03 02 01. Bytes above the width are dropped, and at() throws std::out_of_range if the field runs
// past the buffer.
void PutLittle(Bytes& bytes, std::size_t at, std::uint64_t bits, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Grows the buffer first, so the write always lands in the width bytes just added.
void AppendLittle(Bytes& bytes, std::uint64_t bits, std::size_t width) {
  bytes.resize(bytes.size() + width);
  PutLittle(bytes, bytes.size() - width, bits, width);
}

// The variant must already hold an int64; a double given for an integer field throws instead of
// being converted.
std::int64_t Whole(const FieldValue& value, std::string_view name) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return *whole;
  throw std::invalid_argument("fixture writer: " + std::string(name) + " needs a whole number");
}

// Likewise strict: an integer literal for a float field throws, which is why tests pass values
// such as 1.5 as doubles.
double Real(const FieldValue& value, std::string_view name) {
  if (const auto* real = std::get_if<double>(&value)) return *real;
  throw std::invalid_argument("fixture writer: " + std::string(name) + " needs a real number");
}

}  // namespace

// For example, ProbeSN gives 360, while TotalUp, an extension field at 150, gives 364 + 150 = 514.
std::size_t FieldOffset(std::string_view name) {
  const FieldRow& row = Row(name);
  return row.offset + (row.inExtension ? kHeaderSize : 0);
}

Bytes WriteFixture(const JobFixture& fixture) {
  // Every byte not written below stays zero, including the padding of text fields and the bytes 3,
  // 326 and 327 that no row covers.
  Bytes bytes(kHeaderSize + (fixture.withExtension ? kExtensionSize : 0), 0);
  // At most the first three characters are written and byte 3 stays zero; a shorter identification
  // leaves the remaining bytes zero.
  for (std::size_t i = 0; i < 3 && i < fixture.identification.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(fixture.identification[i]);
  }
  // The default version index 132 becomes bytes 4..7 = 84 00 00 00.
  PutLittle(bytes, 4, static_cast<std::uint32_t>(fixture.versionIndex), 4);
  for (const FieldSetting& setting : fixture.fields) {
    const FieldRow& row = Row(setting.name);
    // Without this check the offset would lie past the 364-byte buffer and at() would throw a less
    // telling error.
    if (row.inExtension && !fixture.withExtension) {
      throw std::invalid_argument("fixture writer: " + std::string(row.name) + " needs the extension");
    }
    const std::size_t at = FieldOffset(row.name);
    switch (row.kind) {
      // A negative value keeps its two's-complement low bytes, e.g. -1 as I16 writes FF FF; an
      // oversized value is truncated, e.g. 0x1FF as U8 writes FF.
      case Kind::U8: PutLittle(bytes, at, static_cast<std::uint64_t>(Whole(setting.value, row.name)), 1); break;
      case Kind::I16: PutLittle(bytes, at, static_cast<std::uint64_t>(Whole(setting.value, row.name)), 2); break;
      case Kind::I32: PutLittle(bytes, at, static_cast<std::uint64_t>(Whole(setting.value, row.name)), 4); break;
      case Kind::F32:
        // The double is narrowed to float before its bits are taken; 1.5 becomes 0x3FC00000 and is
        // exact, as are the test values.
        PutLittle(bytes, at, std::bit_cast<std::uint32_t>(static_cast<float>(Real(setting.value, row.name))), 4);
        break;
      case Kind::F64: PutLittle(bytes, at, std::bit_cast<std::uint64_t>(Real(setting.value, row.name)), 8); break;
      case Kind::Text: {
        const auto* text = std::get_if<std::string>(&setting.value);
        // Text longer than the field throws. Shorter text is padded by the zero fill, and text of
        // exactly the field's width has no terminating zero.
        if (text == nullptr || text->size() > row.width) {
          throw std::invalid_argument("fixture writer: bad text for " + std::string(row.name));
        }
        for (std::size_t i = 0; i < text->size(); ++i) bytes[at + i] = static_cast<std::uint8_t>((*text)[i]);
        break;
      }
    }
  }
  // Order matters: the skipped bytes come directly after the extension, and the blocks follow in
  // the order the fixture lists them.
  bytes.insert(bytes.end(), fixture.skipped.begin(), fixture.skipped.end());
  for (const Bytes& block : fixture.blocks) bytes.insert(bytes.end(), block.begin(), block.end());
  return bytes;
}

Bytes FloatBlock(const std::vector<float>& values) {
  Bytes bytes;
  for (const float value : values) AppendLittle(bytes, std::bit_cast<std::uint32_t>(value), 4);
  return bytes;
}

Bytes U16Block(const std::vector<std::uint16_t>& values) {
  Bytes bytes;
  for (const std::uint16_t value : values) AppendLittle(bytes, value, 2);
  return bytes;
}

Bytes ByteBlock(const std::vector<std::uint8_t>& values) { return values; }

Bytes RawBlock(std::size_t records, std::uint8_t seed) {
  // Each record is 4224 bytes. For example, with seed 0, record 1 starts with byte 7 and record 0
  // ends with (4223 & 0xFF) = 0x7F.
  Bytes bytes(records * 4224);
  for (std::size_t r = 0; r < records; ++r) {
    for (std::size_t k = 0; k < 4224; ++k) bytes[r * 4224 + k] = static_cast<std::uint8_t>((seed + r * 7 + k) & 0xFF);
  }
  return bytes;
}

// Each pair becomes 8 bytes, with the distance first and then the tolerance, both as float bit
// patterns.
Bytes LineBlock(const std::vector<std::pair<float, float>>& lines) {
  Bytes bytes;
  for (const auto& [distance, tolerance] : lines) {
    AppendLittle(bytes, std::bit_cast<std::uint32_t>(distance), 4);
    AppendLittle(bytes, std::bit_cast<std::uint32_t>(tolerance), 4);
  }
  return bytes;
}

// A view over the same storage, with no copy: the vector must outlive every use of the span.
std::span<const std::byte> AsBytes(const Bytes& bytes) { return std::as_bytes(std::span(bytes)); }

// 2^24 × 100 = 1677721600 floats, or 6710886400 data bytes after a 632-byte header; the product is
// formed in int64 and then cast to uintmax_t before the multiplication by sizeof(float).
bool WriteHugeSparseJob(const std::filesystem::path& path) {
  constexpr std::int64_t kPointsX = std::int64_t{1} << 24;
  constexpr std::int64_t kPointsY = 100;
  JobFixture fixture;
  fixture.fields = {{"PointsX", kPointsX}, {"PointsY", kPointsY}, {"DataFlags", std::int64_t{1}}};
  const Bytes header = WriteFixture(fixture);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    if (!out) return false;
  }
  std::error_code error;
  // Extends the file with zero bytes up to the full data size instead of writing them.
  std::filesystem::resize_file(path, header.size() + static_cast<std::uintmax_t>(kPointsX * kPointsY) * sizeof(float),
                               error);
  return !error;
}

}  // namespace jobfile_test
