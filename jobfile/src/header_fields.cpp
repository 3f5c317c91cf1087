/*
 * Decodes and encodes the fixed-size header and extension records of a job file. The header uses
 * one field list, VisitHeader, which is driven either by a ReadCursor or by a WriteCursor. The
 * cursors take consecutive, unaligned little-endian fields and throw logic_error if they run past
 * the record. RequireEnd checks that the fields add up to exactly the record size. The extension
 * has separate decode and encode lists, which must be kept in the same order by hand.
 */
#include "header_fields.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "ansi_text.h"
#include "little_endian.h"

namespace jobfile::detail {
namespace {

// Walks a fixed-size record field by field. The record sizes are fixed, so
// running past the end is a mistake in this file, not in the data.
class ReadCursor {
 public:
  explicit ReadCursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

  template <class T>
  T Number() {
    return LoadLittle<T>(Take(sizeof(T)).data());
  }
  std::string Text(std::size_t width) { return ReadTextField(Take(width)); }
  void Reserved(std::size_t width) { Take(width); }
  std::size_t Position() const { return position_; }

 private:
  std::span<const std::byte> Take(std::size_t width) {
    // `position_` never exceeds the size, so this subtraction cannot wrap.
    if (width > bytes_.size() - position_) throw std::logic_error("job record read past its end");
    const std::span<const std::byte> field = bytes_.subspan(position_, width);
    position_ += width;
    return field;
  }

  std::span<const std::byte> bytes_;
  std::size_t position_ = 0;
};

class WriteCursor {
 public:
  explicit WriteCursor(std::span<std::byte> bytes) : bytes_(bytes) {
    // Zero-filling up front means reserved bytes, and text padding not otherwise written, go out
    // as zeros.
    std::fill(bytes_.begin(), bytes_.end(), std::byte{0});
  }

  template <class T>
  void Number(T value) {
    StoreLittle(Take(sizeof(T)).data(), value);
  }
  void Text(std::size_t width, const std::string& text) { WriteTextField(Take(width), text); }
  void Reserved(std::size_t width) { Take(width); }
  std::size_t Position() const { return position_; }

 private:
  std::span<std::byte> Take(std::size_t width) {
    if (width > bytes_.size() - position_) throw std::logic_error("job record written past its end");
    const std::span<std::byte> field = bytes_.subspan(position_, width);
    position_ += width;
    return field;
  }

  std::span<std::byte> bytes_;
  std::size_t position_ = 0;
};

void RequireEnd(std::size_t position, std::size_t size) {
  if (position != size) throw std::logic_error("job record layout does not add up");
}

// One field list serves both directions, so the reader and the writer cannot
// disagree about the layout. Offsets in the comments.
template <class Cursor, class Header>
void VisitHeader(Cursor& c, Header& h) {
  constexpr bool kReading = std::is_same_v<Cursor, ReadCursor>;
  auto number = [&c](auto& field) {
    // The field's type decides how many bytes are read, so changing a member's type in
    // StoredHeader moves every later offset. remove_cvref_t strips the reference from
    // decltype(field).
    if constexpr (kReading) field = c.template Number<std::remove_cvref_t<decltype(field)>>();
    else c.Number(field);
  };
  auto text = [&c](std::size_t width, auto& field) {
    if constexpr (kReading) field = c.Text(width);
    else c.Text(width, field);
  };
  // 0: identification, 3: reserved
  if constexpr (kReading) {
    // The three identification bytes are copied one at a time, and byte 3 is reserved, so
    // versionIndex starts at 4.
    for (std::byte& b : h.identification) b = std::byte{c.template Number<std::uint8_t>()};
  } else {
    for (const std::byte b : h.identification) c.Number(std::to_integer<std::uint8_t>(b));
  }
  // The offset comments show the layout is packed: the single-byte scanTableKind at 8 puts name at
  // 9, and three reserved bytes then bring `time` to 44.
  c.Reserved(1);
  number(h.versionIndex);     // 4
  number(h.scanTableKind);    // 8
  text(32, h.name);           // 9
  c.Reserved(3);              // 41
  number(h.time);             // 44
  number(h.date);             // 52
  text(32, h.createdBy);      // 60
  text(32, h.lastModifiedBy); // 92
  text(32, h.application);    // 124
  text(128, h.description);   // 156
  number(h.startX);           // 284
  number(h.lengthX);          // 288
  number(h.startY);           // 292
  number(h.widthY);           // 296
  number(h.pointsX);          // 300
  number(h.pointsY);          // 304
  number(h.power);            // 308
  number(h.finePower);        // 312
  number(h.frequency);        // 316
  number(h.nScans);           // 320
  number(h.changePower);      // 324
  number(h.bestMeasurement);  // 325
  c.Reserved(2);              // 326
  number(h.distanceMax);      // 328
  number(h.distanceMin);      // 332
  number(h.dataFlags);        // 336
  number(h.powerGradient);    // 337
  number(h.velocityRate);     // 338
  number(h.scanMode);         // 339
  text(10, h.lens);           // 340
  number(h.units);            // 350
  number(h.protection);       // 351
  number(h.password);         // 352
  number(h.rawFlags);         // 356
  number(h.saveSignal);       // 357
  number(h.calibration);      // 358
  number(h.probeType);        // 359
  number(h.probeSN);          // 360
  // Adding, removing or resizing a field without changing kHeaderBytes throws on the first decode
  // or encode.
  RequireEnd(c.Position(), kHeaderBytes);
}

}  // namespace

bool StoredHeader::HasJobIdentification() const {
  // Only the first three bytes are compared; the reserved fourth byte may hold anything.
  return identification[0] == std::byte{'J'} && identification[1] == std::byte{'o'} &&
         identification[2] == std::byte{'b'};
}

StoredHeader DecodeHeader(std::span<const std::byte, kHeaderBytes> bytes) {
  StoredHeader header;
  ReadCursor cursor(bytes);
  VisitHeader(cursor, header);
  return header;
}

void EncodeHeader(const StoredHeader& header, std::span<std::byte, kHeaderBytes> bytes) {
  WriteCursor cursor(bytes);
  VisitHeader(cursor, header);
}

StoredExtension DecodeExtension(std::span<const std::byte, kExtensionBytes> bytes) {
  StoredExtension e;
  ReadCursor c(bytes);
  // The order and widths here must match EncodeExtension field for field, since nothing shared
  // enforces it.
  e.radiusFactor = c.Number<float>();                   // 0
  e.zFactor = c.Number<float>();                        // 4
  e.macroEnabled = c.Number<std::uint8_t>();            // 8
  e.macroFileName = c.Text(kMacroFileNameBytes);        // 9
  e.scanPath = c.Number<std::uint8_t>();                // 137
  e.deliveryMode = c.Number<std::uint8_t>();            // 138
  e.skipCount = c.Number<std::int32_t>();               // 139
  e.autoPower = c.Number<std::uint8_t>();               // 143
  e.powerDivisor = c.Number<float>();                   // 144
  e.totalDown = c.Number<std::int16_t>();               // 148
  e.totalUp = c.Number<std::int16_t>();                 // 150
  // 152 + 116 = 268, so RequireEnd passes only if kExtensionBytes is 268.
  c.Reserved(116);                                      // 152
  RequireEnd(c.Position(), kExtensionBytes);
  return e;
}

void EncodeExtension(const StoredExtension& e, std::size_t macroFieldBytes,
                     std::span<std::byte, kExtensionBytes> bytes) {
  // Values above kMacroFileNameBytes are clamped to it. For example, if kMacroFileNameBytes were
  // 128 and macroFieldBytes 64, the name would be cut to 64 bytes.
  const std::size_t macroBytes = std::min(macroFieldBytes, kMacroFileNameBytes);
  WriteCursor c(bytes);
  c.Number(e.radiusFactor);
  c.Number(e.zFactor);
  c.Number(e.macroEnabled);
  c.Text(macroBytes, e.macroFileName);
  // The zeroed remainder of the macro field keeps scanPath and every later field at its fixed
  // offset, whatever the width written.
  c.Reserved(kMacroFileNameBytes - macroBytes);
  c.Number(e.scanPath);
  c.Number(e.deliveryMode);
  c.Number(e.skipCount);
  c.Number(e.autoPower);
  c.Number(e.powerDivisor);
  c.Number(e.totalDown);
  c.Number(e.totalUp);
  c.Reserved(116);
  RequireEnd(c.Position(), kExtensionBytes);
}

}  // namespace jobfile::detail
