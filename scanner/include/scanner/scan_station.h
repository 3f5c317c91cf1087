// What a run needs of the station beyond what a job needs to be made: the
// scan table and its motors, the status list, the probe options and
// capabilities, the settings records, and the program's outside effects
// (beep, pause, the viewer). The scanner factory answers in service; a
// test may answer with its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scanner/settings_records.h"
#include "scanner/status_list.h"

namespace scanner {

class TScanTable;

class ScanStation {
 public:
  virtual ~ScanStation() = default;
  // The table in service, or null when there is none; its X and Y motors
  // are non-null whenever it is.
  virtual TScanTable* Table() = 0;
  virtual TStatusList& StatusList() = 0;
  // The probe options; a run may switch XyValues off for the rest of the
  // program's run.
  virtual TProbe& ProbeOptions() = 0;
  virtual std::uint8_t Capabilities() const = 0;  // kCapability* of scanner_factory.h
  virtual const TPreferences& Preferences() const = 0;
  virtual const TPreprocessing& Preprocessing() const = 0;
  virtual std::int16_t SwapAxis() const = 0;
  // The Time-mode lag of the table in service, which the lag calibration
  // sets and stores; the table's type and kind it is stored under.
  virtual TTimeLag& TimeLag() = 0;
  virtual std::uint8_t TableType() const = 0;
  virtual std::int16_t TableKind() const = 0;
  // Ends with a separator.
  virtual std::filesystem::path WorkingDir() const = 0;
  // The sound at the start and end of a scan; nothing on a headless run.
  virtual void Beep() = 0;
  // Waits ms milliseconds while the window keeps handling its messages
  // (a Stop may arrive).
  virtual void Pause(std::int32_t ms) = 0;
  // Starts the viewer with these arguments and does not wait for it;
  // false when it could not be started.
  virtual bool StartViewer(const std::vector<std::string>& arguments) = 0;
};

}  // namespace scanner
