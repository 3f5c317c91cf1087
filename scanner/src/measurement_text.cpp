/*
 * Formats one scan line's records as CRLF-ended text: a heading with line number, point count and
 * power, a column header row, then one tab-separated row per record. Rows are capped by both
 * pointsX and the number of records, and can be taken from the last record backwards.
 */
#include "scanner/measurement_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace scanner {
namespace {

// Appends the value with six decimals; when to_chars fails, nothing is appended, since end.ptr is
// replaced by the buffer's start.
void AppendFixed6(std::string& text, float value) {
  char buffer[64];
  const std::to_chars_result end =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                    std::chars_format::fixed, 6);
  text.append(buffer, end.ec == std::errc() ? end.ptr : buffer);
}

// Each integer field is followed by a tab; the row's last field, Tag, is written without one so
// the row ends on CRLF.
template <class Integer>
void AppendField(std::string& text, Integer value) {
  text += std::to_string(value);
  text += '\t';
}

}  // namespace

std::string MeasurementLineText(std::int32_t line, std::int32_t pointsX, std::int32_t power,
                                std::span<const FifoMeasurement> records, bool reversed) {
  std::string text = "\r\nX Scan number: " + std::to_string(line) +
                     ", Number of points " + std::to_string(pointsX) + ", Power " +
                     std::to_string(power) + "\r\n";
  text += "#\tFrequency\\RDE\tPulseX\tPulseY\tDistance\tSnr\tSat\tTotal\tBitSet\tTag\r\n";
  // pointsX of 5 with 3 records gives 3 rows; a pointsX of zero or below gives only the two header
  // lines.
  const std::size_t count =
      pointsX > 0 ? std::min(static_cast<std::size_t>(pointsX), records.size()) : 0;
  for (std::size_t j = 0; j < count; ++j) {
    // When reversed, row 0 shows the last record, yet the row number j still counts up from 0.
    const FifoMeasurement& record = records[reversed ? count - 1 - j : j];
    float leading = 0;
    // The record's first sizeof(float) bytes are copied out and printed as a float.
    std::memcpy(&leading, &record, sizeof leading);
    AppendField(text, j);
    AppendFixed6(text, leading);
    text += '\t';
    AppendField(text, unsigned{record.PulseX});
    AppendField(text, unsigned{record.PulseY});
    AppendFixed6(text, record.Distance);
    text += '\t';
    AppendField(text, unsigned{record.Snr});
    AppendField(text, unsigned{record.Sat});
    AppendField(text, unsigned{record.Total});
    AppendField(text, unsigned{record.BitSet});
    text += std::to_string(unsigned{record.Tag});
    text += "\r\n";
  }
  return text;
}

}  // namespace scanner
