/*
 * Holds the station's devices and settings: three settings files and the records read from them,
 * the probe reached through the FIFO wrapper, the scan table, the video window and the probe's
 * lens list. The constructor opens the files and points each record at its file, and LoadSettings
 * fills the records. The Init methods bring probe, table and video into service, logging progress
 * in StatusList. JobStationView and ScanStationView give the job and the scan engine narrow, live
 * access to this shared state.
 */
#include "scanner/scanner_factory.h"

#include <cstring>
#include <exception>

#include "scanner/fifo_failure.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/program_launch.h"
#include "scanner/settings_location.h"
#include "scanner/motion/scan_table_factory.h"

namespace scanner {
namespace {

// Probe port base addresses; ProbePort 1 picks the first one and any other value picks the second.
constexpr std::int16_t kLpt1 = 0x378;
constexpr std::int16_t kLpt2 = 0x278;
// Controllers older than the first version are refused; from the streaming version on, the Stream
// capability is set.
constexpr std::int32_t kOldestMcu = 214;
constexpr std::int32_t kFirstStreamingMcu = 219;
// A capability query that fails with this code means "not available".
constexpr std::uint8_t kErrorNotAvailable = 4;
// Controllers that predate the query answer RDE and notch with this code,
// and have both.
constexpr std::uint8_t kErrorUncalibrated = 5;
constexpr int kVideoDriver = 0;

// Names the stage at which opening the port failed; unknown codes give an empty name.
std::string PortStageText(std::uint8_t portError) {
  switch (portError) {
    case 1:
      return "Driver (NT)";
    case 2:
      return "Reset";
    case 3:
      return "Detection test";
    default:
      return "";
  }
}

}  // namespace

TScannerFactory::TScannerFactory(const std::filesystem::path& settingsFolder,
                                 OperatorMessages& messages, TableEnvironment& tables)
    : messages_(messages), tables_(tables) {
  // All paths come from the one folder. The factory owns the three files, and the records below
  // hold raw pointers into them.
  const SettingsFiles files = FindSettingsFiles(settingsFolder);
  WorkingDir = files.workingDir;
  OperatorSettingsPath = files.operatorPath;
  ManagerSettingsPath = files.managerPath;
  ScannerIni = std::make_unique<TZarventIniFile>(files.scannerPath);
  OperatorIni = std::make_unique<TZarventIniFile>(files.operatorPath);
  ManagerIni = std::make_unique<TZarventIniFile>(files.managerPath);
  // Calibration and time lag read the scanner file; preferences, probe and table settings read the
  // operator file; preprocessing reads the manager file.
  Calibration.Ini = ScannerIni.get();
  TimeLag.Ini = ScannerIni.get();
  Preferences.Ini = OperatorIni.get();
  Probe.Ini = OperatorIni.get();
  ScanTableSettings.Ini = OperatorIni.get();
  Preprocessing.Ini = ManagerIni.get();
  // The ACSPL axes keep their settings beside the scanner's own.
  if (tables_.AcsplSettings.IniFile.empty()) tables_.AcsplSettings.IniFile = files.scannerPath;
}

TScannerFactory::~TScannerFactory() {
  // The settings files go first, then the lenses and the table; the table
  // was taken out of service by the main window before.
  Calibration.Ini = TimeLag.Ini = Preferences.Ini = Probe.Ini = ScanTableSettings.Ini = Preprocessing.Ini =
      nullptr;
  ScannerIni.reset();
  OperatorIni.reset();
  ManagerIni.reset();
  Lenses.clear();
  ScanTable.reset();
}

// ProbeReady is false during the connect, so a failed connect leaves it false.
bool TScannerFactory::InitProbe() {
  ProbeReady = false;
  StatusList.AddTask("Initializing probe", TaskStatus::Executing);
  ProbeReady = ConnectProbe();
  StatusList.SetStatus(ProbeReady ? TaskStatus::Completed : TaskStatus::Failed);
  return ProbeReady;
}

// Opens the port, checks the controller version, then asks about each feature. Errors from the
// version and capability queries are reported but do not stop the connect; only a failed port or a
// too-old version returns false.
bool TScannerFactory::ConnectProbe() {
  const std::int16_t base = Probe.ProbePort == 1 ? kLpt1 : kLpt2;
  if (!fifowrapper::FifoInit(base)) {
    StatusList.SetInformation("Error: " + PortStageText(fifowrapper::FifoGetPortError()));
    return false;
  }
  const std::int32_t mcu = fifowrapper::FifoGetMCUVersion();
  if (fifowrapper::FifoGetError() != 0) {
    ReportFifoFailure(messages_, "GetMCUVersion", FailureEnding::Period);
  }
  // A version of 0 means no reply and is shown as a connection failure; any other low version is
  // named in the text.
  if (mcu < kOldestMcu) {
    StatusList.SetInformation(mcu != 0 ? "Error: MCU: " + std::to_string(mcu) + " < " +
                                             std::to_string(kOldestMcu) + " requires"
                                       : std::string("Error: Establishing connection"));
    return false;
  }
  Capabilities = mcu >= kFirstStreamingMcu ? kCapabilityStream : 0;
  struct Query {
    std::int32_t flag;
    std::uint8_t bits;
    bool silentOnUncalibrated;
  };
  // Each entry pairs the flag the controller is asked about with the capability bits it grants;
  // flag 2 grants both XY values and time trigger.
  constexpr Query kQueries[] = {
      {1, kCapabilityRde, true},
      {4, kCapabilityNotch, true},
      {2, kCapabilityXyValues | kCapabilityTimeTrigger, false},
      {8192, kCapabilityDoublePeak, false},
      {0x4000, kCapabilityJitterFilter, false},
  };
  for (const Query& query : kQueries) {
    // The error is read right after each query, so it belongs to that query.
    const bool available = fifowrapper::FifoGetInBitSetAvailability(query.flag) != 0;
    const std::uint8_t error = fifowrapper::FifoGetError();
    // For RDE and notch, error 5 counts as available and is not reported. Error 4 means absent and
    // is silent for every query. Any other error is reported, and the loop goes on.
    const bool uncalibrated = query.silentOnUncalibrated && error == kErrorUncalibrated;
    if (available || uncalibrated) Capabilities |= query.bits;
    if (error != 0 && error != kErrorNotAvailable && !uncalibrated) {
      ReportFifoFailure(messages_, "GetInBitSetAvailability", FailureEnding::Period);
    }
  }
  MaxFrequency = fifowrapper::FifoGetMaxFrequency();
  if (fifowrapper::FifoGetError() != 0) {
    ReportFifoFailure(messages_, "GetMaxFrequency", FailureEnding::Period);
  }
  // The lower frequency bound is fixed here rather than asked of the controller.
  MinFrequency = 20;
  HeadSN = fifowrapper::FifoGetHeadSN();
  StatusList.SetInformation("SN: " + std::to_string(HeadSN) + " MCU: " + std::to_string(mcu));
  return true;
}

// Table type 1 counts as ready without being initialised or listed as a task.
bool TScannerFactory::InitTable() {
  if (ScanTableSettings.Type == 1) {
    TableReady = true;
    return TableReady;
  }
  TableReady = false;
  StatusList.AddTask("Initializing table", TaskStatus::Executing);
  if (ScanTable) {
    ScanTable->ClearFailure();
    try {
      // If Init throws, TableReady keeps the false set above, and the exception text is shown in
      // place of FailureText.
      TableReady = ScanTable->Init(static_cast<std::uint16_t>(ScanTableSettings.Port), true);
      if (!TableReady) StatusList.SetInformation("Error: " + ScanTable->FailureText());
    } catch (const std::exception& error) {
      // A value typed into an axis's settings that the drive cannot take.
      StatusList.SetInformation(std::string("Error: ") + error.what());
    }
  } else {
    // Without a table object, the error MakeScanTable gave is shown, or a generic text when it
    // gave none.
    StatusList.SetInformation("Error: " + (ScanTableError.empty() ? std::string("no scan table")
                                                                  : ScanTableError));
  }
  StatusList.SetStatus(TableReady ? TaskStatus::Completed : TaskStatus::Failed);
  return TableReady;
}

bool TScannerFactory::InitVideo() {
  // With no video window, or with video off in the preferences, video counts as ready and no task
  // is listed.
  if (VideoWindow == nullptr || !Preferences.UseVideo) {
    VideoReady = true;
    return VideoReady;
  }
  VideoReady = false;
  StatusList.AddTask("Initializing video", TaskStatus::Executing);
  StatusList.SetInformation(VideoDriverName);
  if (VideoWindow->ConnectDriver(kVideoDriver)) {
    VideoWindow->SetOverlay(true);
    VideoReady = true;
  }
  StatusList.SetStatus(VideoReady ? TaskStatus::Completed : TaskStatus::Failed);
  return VideoReady;
}

// The probe numbers lenses from 1, while Lenses stores them from 0. A failed query returns false
// at once.
bool TScannerFactory::LoadLenses() {
  StatusList.AddTask("Loading lens", TaskStatus::Executing);
  Lenses.clear();
  const std::int32_t count = fifowrapper::FifoGetLensCount();
  if (fifowrapper::FifoGetError() != 0) {
    ReportFifoFailure(messages_, "GetLensCount", FailureEnding::Period);
    return false;
  }
  for (std::int32_t k = 1; k <= count; ++k) {
    FifoLens lens{};
    if (!fifowrapper::FifoGetLens(static_cast<std::uint8_t>(k), &lens)) {
      ReportFifoFailure(messages_, "GetLens", FailureEnding::Period);
      return false;
    }
    Lenses.push_back(lens);
    StatusList.SetInformation(std::to_string(k) + " / " + std::to_string(count));
  }
  const std::int32_t active = fifowrapper::FifoGetActiveLensIndex();
  if (fifowrapper::FifoGetError() != 0) {
    ReportFifoFailure(messages_, "GetActiveLensIndex", FailureEnding::Period);
    return false;
  }
  ActiveLens = static_cast<std::uint8_t>(active);
  // An active index of 0 asks the probe for lens 1; if that fails, ActiveLens stays 0 and the
  // record is unchanged.
  if (ActiveLens == 0) SelectLens(1);
  // A probe that names a lens it does not list keeps the record it had.
  if (ActiveLens >= 1 && ActiveLens <= Lenses.size()) ActiveLensRecord = Lenses[ActiveLens - 1U];
  // Reported as Failed when the probe lists no lens, even though every query succeeded.
  StatusList.SetStatus(Lenses.empty() ? TaskStatus::Failed : TaskStatus::Completed);
  return !Lenses.empty();
}

// Selecting the active number does nothing, and on probe failure nothing changes. A number outside
// the list still becomes ActiveLens but keeps the previous record.
void TScannerFactory::SelectLens(std::uint8_t number) {
  if (number == ActiveLens) return;
  if (!fifowrapper::FifoSetActiveLensIndex(number)) {
    ReportFifoFailure(messages_, "SetActiveLensIndex", FailureEnding::Period);
    return;
  }
  ActiveLens = number;
  if (number >= 1 && number <= Lenses.size()) ActiveLensRecord = Lenses[number - 1U];
}

// Index 0 always gives "Default", never the name of Lenses[0]; out-of-range indices give "".
// JobStationView::ActiveLens passes ActiveLens - 1, so lens 1 shows "Default" and lens 3 shows the
// name of Lenses[2].
std::string TScannerFactory::LensName(int index) const {
  if (index == 0) return "Default";
  if (index < 0 || static_cast<std::size_t>(index) >= Lenses.size()) return "";
  return LensDisplayName(Lenses[static_cast<std::size_t>(index)]);
}

// Only types 1 to 4 build a table; any other type leaves the table and its error as they were.
// StoreTypeAs3 rewrites the setting to 3, which SaveSettings would then store.
void TScannerFactory::CreateScanTable() {
  const int type = ScanTableSettings.Type;
  if (type < 1 || type > 4) return;
  MadeScanTable made = MakeScanTable(
      ScanTableChoice{type, ScanTableSettings.Kind, ScanTableSettings.SwapAxis != 0}, tables_);
  ScanTable = std::move(made.Table);
  ScanTableError = made.Error;
  if (made.StoreTypeAs3) ScanTableSettings.Type = 3;
}

// Only a table that was brought into service is taken out of it.
void TScannerFactory::ShutdownTable() {
  if (TableReady && ScanTable) ScanTable->DeInit();
}

// JobCommands hears only of changes to the flag. The point-cloud command is disabled on every call
// that makes a job available while the table type is 2 or less.
void TScannerFactory::SetJobAvailable(bool value) {
  if (value != JobCommandsEnabled) {
    JobCommandsEnabled = value;
    if (JobCommands != nullptr) JobCommands->SetJobCommandsEnabled(value);
  }
  if (value && ScanTableSettings.Type <= 2 && JobCommands != nullptr) {
    JobCommands->SetPointCloudCommandEnabled(false);
  }
}

bool TScannerFactory::LoadSettings() {
  // A file that is missing or unreadable would hand every record its
  // defaults, and the start-up would then fail at a device, far from the
  // cause.
  bool readable = true;
  for (const TZarventIniFile* file : {ScannerIni.get(), OperatorIni.get(), ManagerIni.get()}) {
    // An operator or manager path equal to the scanner path names the same file, which is checked
    // only once.
    if (file != ScannerIni.get() && file->FileName() == ScannerIni->FileName()) continue;
    if (const std::optional<std::string> problem = file->ReadProblem()) {
      messages_.ShowError(*problem);
      readable = false;
    }
  }
  // Every unreadable file is shown before giving up, and no record is read in that case.
  if (!readable) return false;
  SettingRefusals refusals;
  const auto add = [&refusals](const SettingRefusals& more) {
    refusals.insert(refusals.end(), more.begin(), more.end());
  };
  add(Calibration.Read());
  add(Preferences.Read());
  add(Preprocessing.Read());
  add(Probe.Read());
  add(ScanTableSettings.Read());
  // The table's lag belongs to the table the settings name, so it is read
  // once they are known.
  add(TimeLag.Read(ScanTableSettings.Type, ScanTableSettings.Kind));
  // Refusals from all records are gathered first so that the operator sees each one; success means
  // there were none.
  for (const std::string& refusal : refusals) messages_.ShowError(refusal);
  return refusals.empty();
}

void TScannerFactory::SaveSettings() {
  Calibration.Write(messages_);
  Preferences.Write(messages_);
  Preprocessing.Write(messages_);
  Probe.Write(messages_);
  ScanTableSettings.Write(messages_);
}

// The views read the factory's fields on each call, so they reflect later loads and lens
// selections.
std::uint8_t TScannerFactory::JobStationView::ScanTableType() const {
  return factory_.ScanTableSettings.Type;
}

std::int32_t TScannerFactory::JobStationView::HeadSN() const { return factory_.HeadSN; }

ActiveLensFacts TScannerFactory::JobStationView::ActiveLens() const {
  const FifoLens& lens = factory_.ActiveLensRecord;
  return {factory_.LensName(factory_.ActiveLens - 1), lens.DefaultPower, lens.DefaultFinePower,
          lens.RangeMin, lens.RangeMax};
}

std::int32_t TScannerFactory::JobStationView::ProbeFrequency() const {
  return factory_.Probe.Frequency;
}

float TScannerFactory::JobStationView::RadiusFactor() const {
  return factory_.Calibration.RadiusFactor;
}

float TScannerFactory::JobStationView::ZFactor() const { return factory_.Calibration.ZFactor; }

std::int32_t TScannerFactory::JobStationView::Units() const { return factory_.Preferences.Units; }

void TScannerFactory::JobStationView::SetJobAvailable(bool available) {
  factory_.SetJobAvailable(available);
}

ScanStation* TScannerFactory::JobStationView::Scanning() { return &factory_.scanStation_; }

// The engine gets a table only when one exists, is ready or is of the type that needs no
// readiness, and has both X and Y motors; otherwise it gets nullptr.
TScanTable* TScannerFactory::ScanStationView::Table() {
  TScanTable* table = factory_.ScanTable.get();
  // A table without axes needs no bringing into service; any other must be.
  const bool ready = factory_.ScanTableSettings.Type == 1 || factory_.TableReady;
  return table != nullptr && ready && table->XMotor && table->YMotor ? table : nullptr;
}

void TScannerFactory::ScanStationView::Beep() {
  if (factory_.Beep) factory_.Beep();
}

// The sleep goes through the table environment's clock, and pending window messages are then
// processed if a handler is set.
void TScannerFactory::ScanStationView::Pause(std::int32_t ms) {
  factory_.tables_.Clock.SleepMs(ms);
  if (factory_.StatusList.ProcessMessages) factory_.StatusList.ProcessMessages();
}

// An injected StartViewer replaces launching the program that ProgramBeside finds for "viewer".
bool TScannerFactory::ScanStationView::StartViewer(const std::vector<std::string>& arguments) {
  if (factory_.StartViewer) return factory_.StartViewer(arguments);
  return LaunchProgram(ProgramBeside("viewer"), arguments);
}

}  // namespace scanner
