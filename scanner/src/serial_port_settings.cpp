/*
 * Maps serial ports to devices from the SerialPorts section: key COM1 fills slot 0, COM2 fills
 * slot 1 and so on. An empty or missing key leaves its slot untouched.
 */
#include "scanner/serial_port_settings.h"

#include <string>

namespace scanner {

SerialPortMap ReadSerialPortMap(const TZarventIniFile& scannerIni) {
  SerialPortMap map;
  for (std::size_t i = 0; i < map.devices.size(); ++i) {
    const std::string key = "COM" + std::to_string(i + 1);
    const std::string device = scannerIni.ReadString("SerialPorts", key, "");
    if (!device.empty()) map.devices[i] = device;
  }
  return map;
}

}  // namespace scanner
