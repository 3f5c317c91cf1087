/*
 * Builds the worksheet as a byte string of BIFF2 records. The constructor writes the opening
 * records, each cell call appends one record with its row, column and value, and Finish closes the
 * file and hands the bytes away, so all cells must go in before it.
 */
#include "worksheet_writer.h"

#include <QString>
#include <bit>

namespace viewer_output::detail {

namespace {
constexpr std::uint16_t kBeginOfFile = 9;
constexpr std::uint16_t kDimensions = 0;
constexpr std::uint16_t kIntegerCell = 2;
constexpr std::uint16_t kNumberCell = 3;
constexpr std::uint16_t kCodePage = 0x42;
constexpr std::uint16_t kWindowsAnsi = 1252;
constexpr std::uint16_t kLabelCell = 4;
constexpr std::uint16_t kEndOfFile = 10;
constexpr std::uint16_t kWorksheet = 16;
constexpr int kMaxLabelBytes = 255;
}  // namespace

WorksheetWriter::WorksheetWriter() {
  Record(kBeginOfFile, 4);
  Word(0);
  Word(kWorksheet);
  Record(kCodePage, 2);
  Word(kWindowsAnsi);
  Record(kDimensions, 8);
  Word(0);
  Word(0xFFFF);
  Word(0);
  Word(0xFFFF);
}

void WorksheetWriter::IntegerCell(int row, int column, std::int32_t value) {
  // An integer record carries 7 bytes of cell start plus a 16-bit value, giving length 9. Other
  // values, such as -1 or 70000, take a float64 number record of length 15.
  if (value >= 0 && value <= 0xFFFF) {
    Record(kIntegerCell, 9);
    CellStart(row, column);
    Word(static_cast<std::uint16_t>(value));
    return;
  }
  Record(kNumberCell, 15);
  CellStart(row, column);
  const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(value));
  // The double's bits go out as four words, lowest first, which makes them little-endian.
  for (int shift = 0; shift < 64; shift += 16) Word(static_cast<std::uint16_t>(bits >> shift));
}

void WorksheetWriter::LabelCell(int row, int column, std::string_view utf8Text) {
  QByteArray ansi = QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())).toLatin1();
  if (ansi.size() > kMaxLabelBytes) ansi.truncate(kMaxLabelBytes);
  // Length 8 is the 7-byte cell start plus the one length byte before the text.
  Record(kLabelCell, static_cast<std::uint16_t>(8 + ansi.size()));
  CellStart(row, column);
  bytes_ += static_cast<char>(ansi.size());
  bytes_.append(ansi.constData(), static_cast<std::size_t>(ansi.size()));
}

std::string WorksheetWriter::Finish() {
  Record(kEndOfFile, 0);
  return std::move(bytes_);
}

void WorksheetWriter::Record(std::uint16_t type, std::uint16_t length) {
  Word(type);
  Word(length);
}

void WorksheetWriter::Word(std::uint16_t value) {
  bytes_ += static_cast<char>(value & 0xFF);
  bytes_ += static_cast<char>(value >> 8);
}

void WorksheetWriter::CellStart(int row, int column) {
  // Row and column are cut to 16 bits, so values above 65535 wrap.
  Word(static_cast<std::uint16_t>(row));
  Word(static_cast<std::uint16_t>(column));
  bytes_.append(3, '\0');  // cell attributes: default format, unlocked, visible
}

}  // namespace viewer_output::detail
