// The scanner program. Today it runs headless only (--batch): it brings the
// station into service step by step and prints the status list.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console_operator.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/scanner_factory.h"
#include "scanner/serial_port_settings.h"
#include "scanner/settings_location.h"
#include "scanner/station_binding.h"

namespace {

constexpr const char* kUsage =
    "usage: scanner --batch [--station=hardware|virtual|virtual:FILE] [--config-dir=DIR]\n"
    "  Brings the station into service (probe, scan table, video, lenses) without a\n"
    "  window, prints each step, and exits 0 when every step completed.\n"
    "  --station chooses the devices; without it the key Station of [General] in\n"
    "  scanner.ini does, and without that the hardware.\n";

struct Arguments {
  bool batch = false;
  std::optional<std::string> station;
  std::optional<std::filesystem::path> configDir;
};

std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--batch") {
      arguments.batch = true;
    } else if (argument.rfind(scanner::kStationSwitch, 0) == 0) {
      arguments.station = std::string(argument.substr(scanner::kStationSwitch.size()));
    } else if (argument.rfind("--config-dir=", 0) == 0) {
      arguments.configDir = std::filesystem::path(argument.substr(13));
    } else {
      std::fprintf(stderr, "scanner: unknown argument \"%s\"\n%s", argv[i], kUsage);
      return std::nullopt;
    }
  }
  return arguments;
}

void PrintRows(const scanner::TStatusList& list) {
  for (const scanner::StatusRow& row : list.Rows()) {
    std::printf("%-22s %-32s %-10s %s\n", row.task.c_str(), row.information.c_str(),
                row.timeLeft.c_str(), row.status.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) return 2;
  if (!arguments->batch) {
    std::fprintf(stderr, "scanner: the scanner's window is not part of this build yet\n%s",
                 kUsage);
    return 2;
  }

  const std::filesystem::path folder = scanner::SettingsFolder(arguments->configDir);
  const scanner::TZarventIniFile scannerIni(folder / "scanner.ini");
  const std::string stationText =
      arguments->station.value_or(scannerIni.ReadString("General", "Station", "hardware"));
  const std::optional<scanner::StationChoice> choice = scanner::ParseStationChoice(stationText);
  if (!choice) {
    std::fprintf(stderr, "scanner: \"%s\" is not a station: use hardware, virtual or virtual:FILE\n",
                 stationText.c_str());
    return 2;
  }
  std::string error;
  const std::unique_ptr<scanner::StationBinding> binding =
      scanner::BindStation(*choice, scanner::ReadSerialPortMap(scannerIni), error);
  if (!binding) {
    std::fprintf(stderr, "scanner: %s\n", error.c_str());
    return 1;
  }

  scanner::ConsoleOperator console;
  scanner::TScannerFactory factory(folder, console, binding->Tables());
  factory.LoadSettings();
  factory.CreateScanTable();
  const bool ready = factory.InitProbe() && factory.InitTable() && factory.InitVideo() &&
                     factory.LoadLenses();
  PrintRows(factory.StatusList);
  factory.ShutdownTable();
  scanner::fifowrapper::FifoTerminate();
  return ready ? 0 : 1;
}
