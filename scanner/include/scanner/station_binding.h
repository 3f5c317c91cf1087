// Where the scanner's devices are: the machine's ports and lines, or the
// virtual station. One switch chooses: the command line's --station=... or,
// without it, the key Station of section General in "scanner.ini":
//   hardware          the probe on the parallel port, the table on the
//                     serial lines of [SerialPorts] and the machine's ports
//   virtual           everything on the virtual station, as STATION_CONFIG
//                     (or the station's defaults) describes it
//   virtual:FILE      the same with the station configuration FILE
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "scanner/motion/scan_table.h"

namespace scanner {

struct StationChoice {
  bool isVirtual = false;
  std::filesystem::path config;  // empty: as STATION_CONFIG says
};

inline constexpr std::string_view kStationSwitch = "--station=";

// Nothing for a text that is none of the three forms.
std::optional<StationChoice> ParseStationChoice(std::string_view text);

class StationBinding {
 public:
  virtual ~StationBinding() = default;
  // The clock, serial devices, port space and vendor libraries the scan
  // tables use.
  virtual TableEnvironment& Tables() = 0;
  // Every program on the virtual station has a station of its own; on the
  // hardware, programs share the machine's ports.
  virtual bool IsVirtual() const = 0;
};

// Hardware: the machine's clock, `serialPorts`, raw port I/O. Virtual:
// points the probe library, the card library and the ACS library at the
// station's files (beside the probe library; variables already set are
// kept), loads the station and puts the table's serial lines and ports on
// its controller. Nothing, with `error` saying why, when the station cannot
// be loaded or made.
std::unique_ptr<StationBinding> BindStation(const StationChoice& choice,
                                            const SerialPortMap& serialPorts, std::string& error);

}  // namespace scanner
