// The instrument a train table reads its carriage from, on a serial line of
// its own, read from the [Encoder] section of the station config:
//
//   [Encoder]
//   Kind=Interferometer   ; None, TargetDrive (only the target's drive on the
//                         ; line), Interferometer, Heidenhain
//   ComPort=2             ; the COM number the instrument answers as
//   CountsPerMm=100000    ; the interferometer's counts per mm of the carriage
//   Fault=None            ; None, Short, Missing or Garbled: what every reply
//                         ; suffers on its way to the host
//
// Every kind but None also carries the spinning target's drive, which
// follows the line's DTR signal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace station {

enum class EncoderKind : std::uint8_t { None, TargetDrive, Interferometer, Heidenhain };
enum class EncoderFault : std::uint8_t { None, Short, Missing, Garbled };

struct EncoderConfig {
  EncoderKind kind = EncoderKind::None;
  int32_t comPort = 2;
  double countsPerMm = 100000.0;
  EncoderFault fault = EncoderFault::None;
};

// Each stores the value or says what a good one looks like.
std::optional<std::string> ReadEncoderKind(std::string_view value, EncoderConfig& config);
std::optional<std::string> ReadEncoderComPort(std::string_view value, EncoderConfig& config);
std::optional<std::string> ReadEncoderCountsPerMm(std::string_view value, EncoderConfig& config);
std::optional<std::string> ReadEncoderFault(std::string_view value, EncoderConfig& config);

}  // namespace station
