// The measurement text file: every record of every line of a run, as the
// probe delivered it, for checking a scan outside the programs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fifo/fifo.h"

namespace scanner {

// The block of one line: a title with the line index (from 0), the number
// of points and the power, the column header, and one row per column j
// with the fields of record pointsX - 1 - j when reversed, else record j
// (the first four bytes shown as a float32, as the rough distance estimate
// fills them). Lines end with CR LF; numbers use a decimal point whatever
// the locale. records holds at least pointsX records.
std::string MeasurementLineText(std::int32_t line, std::int32_t pointsX, std::int32_t power,
                                std::span<const FifoMeasurement> records, bool reversed);

}  // namespace scanner
