#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace viewer_output::detail {

// A minimal BIFF2 worksheet built in memory: beginning-of-file, code page
// and dimensions records on construction, end-of-file in Finish. All
// numbers little-endian; every record is type, length, data.
class WorksheetWriter {
 public:
  // A BIFF2 sheet has 65536 rows and 256 columns.
  static constexpr int kMaxRows = 65536;
  static constexpr int kMaxColumns = 256;

  WorksheetWriter();

  // Rows and columns are 0-based and within the sheet's size. A BIFF2
  // integer cell holds 0..65535; any other value is written as a number
  // cell (float64), which holds every 32-bit value exactly.
  void IntegerCell(int row, int column, std::int32_t value);
  // Text is stored in the Windows ANSI code page, cut to 255 characters
  // (the record holds one byte for its length).
  void LabelCell(int row, int column, std::string_view utf8Text);
  // Appends end-of-file and hands over the bytes.
  std::string Finish();

 private:
  void Record(std::uint16_t type, std::uint16_t length);
  void Word(std::uint16_t value);
  void CellStart(int row, int column);

  std::string bytes_;
};

}  // namespace viewer_output::detail
