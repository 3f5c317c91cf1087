// Which stage controller a station emulates for the scanner's table, read
// from the [Motion] section of the station config:
//
//   [Motion]
//   Controller=AcsSb      ; None, Ims, AcsSb, Faulhaber, Piezo, Omega, MM2000,
//                         ; CardLibrary (libc842sim.so), AcsLibrary (libacssim.so)
//   UnitsPerMm=4000       ; controller units per mm, sign = the controller's sense
//                         ; (serial and port controllers; 0: the controller's own)
//   ComPort=1             ; the COM number a serial controller answers as
//   PortBase=0x300        ; the I/O base of a port-space controller
//   StallAfterMoves=-1    ; a serial controller's drive stalls after this many moves
//
// The library controllers live in their own files, which the scanner loads
// by name; the station only records that the table uses one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace station {

enum class MotionController : std::uint8_t { None, Ims, AcsSb, Faulhaber, Piezo, Omega, MM2000, CardLibrary, AcsLibrary };

struct MotionConfig {
  MotionController controller = MotionController::None;
  double unitsPerMm = 0.0;
  int32_t comPort = 1;
  int32_t portBase = 0x300;
  // A serial controller's drive takes this many moves, then stalls (takes
  // moves, never turns, reports that it moves); negative: never.
  int32_t stallAfterMoves = -1;
};

// Each stores the value or says what a good one looks like.
std::optional<std::string> ReadMotionController(std::string_view value, MotionConfig& config);
std::optional<std::string> ReadMotionUnitsPerMm(std::string_view value, MotionConfig& config);
std::optional<std::string> ReadMotionComPort(std::string_view value, MotionConfig& config);
std::optional<std::string> ReadMotionPortBase(std::string_view value, MotionConfig& config);

}  // namespace station
