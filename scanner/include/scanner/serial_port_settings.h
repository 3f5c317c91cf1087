// Which device each "COMn" of the settings opens on this machine.
#pragma once

#include "scanner/motion/terminal.h"
#include "scanner/settings_ini.h"

namespace scanner {

// Section "SerialPorts" of "scanner.ini", keys "COM1".."COM4", each a device
// path ("/dev/ttyUSB0"); a missing or empty key keeps /dev/ttyS0../dev/ttyS3.
SerialPortMap ReadSerialPortMap(const TZarventIniFile& scannerIni);

}  // namespace scanner
