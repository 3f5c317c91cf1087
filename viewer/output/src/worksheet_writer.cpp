#include "worksheet_writer.h"

#include <QString>

namespace viewer_output::detail {

namespace {
constexpr std::uint16_t kBeginOfFile = 9;
constexpr std::uint16_t kDimensions = 0;
constexpr std::uint16_t kIntegerCell = 2;
constexpr std::uint16_t kLabelCell = 4;
constexpr std::uint16_t kEndOfFile = 10;
constexpr std::uint16_t kWorksheet = 16;
constexpr int kMaxLabelBytes = 255;
}  // namespace

WorksheetWriter::WorksheetWriter() {
  Record(kBeginOfFile, 4);
  Word(0);
  Word(kWorksheet);
  Record(kDimensions, 8);
  Word(0);
  Word(0xFFFF);
  Word(0);
  Word(0xFFFF);
}

void WorksheetWriter::IntegerCell(int row, int column, std::int32_t value) {
  // A 32-bit value, so the record is 11 bytes long rather than BIFF2's 9.
  Record(kIntegerCell, 11);
  CellStart(row, column);
  const auto bits = static_cast<std::uint32_t>(value);
  Word(static_cast<std::uint16_t>(bits & 0xFFFF));
  Word(static_cast<std::uint16_t>(bits >> 16));
}

void WorksheetWriter::LabelCell(int row, int column, std::string_view utf8Text) {
  QByteArray ansi = QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())).toLatin1();
  if (ansi.size() > kMaxLabelBytes) ansi.truncate(kMaxLabelBytes);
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
  Word(static_cast<std::uint16_t>(row));
  Word(static_cast<std::uint16_t>(column));
  bytes_.append(3, '\0');  // cell attributes: default format, unlocked, visible
}

}  // namespace viewer_output::detail
