// A scan table on the virtual station, built from a pair of shipped
// configuration files: the station side (station/configs/<name>.ini, its
// clock switched to stepped time) and the scanner settings
// (scanner/motion/configs/<name>.ini), copied into a scratch folder so the
// table may write to them.
//
// Every family runs on the process-wide station of this test program: the
// serial and port controllers are made against its world here, and the
// emulated card and ACS libraries reach the same world through the C stage
// functions this program exports (see CMakeLists.txt).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "scanner/motion/port_io.h"
#include "scanner/motion/scan_table.h"
#include "scanner/motion/scan_table_factory.h"
#include "station/motion_rig.h"
#include "station/station.h"
#include "station_motion_clock.h"

namespace scanner::testing_support {

std::filesystem::path StationConfigFile(const std::string& name);
std::filesystem::path ScannerConfigFile(const std::string& name);

struct TableRig {
  // Throws std::runtime_error when a config file is missing or wrong.
  explicit TableRig(const std::string& name);
  ~TableRig();
  TableRig(const TableRig&) = delete;
  TableRig& operator=(const TableRig&) = delete;

  // Reads the settings record and makes the table; Error() says why not.
  bool Make();
  // Init with the settings' port and home, as the scanner's factory does.
  bool Init();

  enum class Fault { NoAnswer, Stall };
  // Switches the fault on in whichever controller the station emulates.
  void SetFault(Fault fault, bool on);

  // World position of a stage axis (0 X, 1 Y), through the C stage
  // functions the emulated libraries use too.
  static double WorldMm(int axis);
  std::int64_t NowMs() const { return station->Clock().NowUs() / 1000; }

  std::filesystem::path scratch;
  std::filesystem::path settingsFile;
  station::Station* station = nullptr;
  std::unique_ptr<station::MotionRig> rig;
  std::unique_ptr<StationMotionClock> clock;
  std::unique_ptr<PortIO> ports;
  std::unique_ptr<TableEnvironment> environment;
  std::uint16_t port = 0;
  MadeScanTable made;
};

}  // namespace scanner::testing_support
