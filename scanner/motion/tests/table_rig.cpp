/*
 * Builds a scan table on the process-wide virtual station from a named pair of config files, and
 * switches faults on in whichever controller that config emulates. The constructor resets the
 * station from its config in stepped time, resets the emulated vendor libraries, builds the motion
 * rig and a clock that settles through it, and points the environment at the rig's serial device
 * and at a scratch copy of the scanner settings. Init uses the table and port that Make stores, so
 * Make must run first. The destructor drops the table before the rig it talks to.
 */
#include "table_rig.h"

#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>

#include "scanner/settings_ini.h"
#include "scanner/settings_records.h"
#include "station/acs_sim.h"
#include "station/c842_sim.h"
#include "station/stage_api.h"

namespace scanner::testing_support {
namespace {

// Both config paths are built under this root, so tests do not depend on the working directory.
const std::filesystem::path kSourceRoot = SCANNER_SOURCE_ROOT;

// The emulated libraries keep their state for the life of the process;
// every rig starts them as at power-on.
template <typename F>
F Control(const char* variable, const char* name) {
  const char* file = std::getenv(variable);
  // An unset variable, or a library that fails to load, gives nullptr, and callers then skip the
  // reset or fault call.
  if (file == nullptr) return nullptr;
  // dlopen of a library already in the process returns its existing handle, so these calls reach
  // the same state the tables use.
  void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  return handle != nullptr ? reinterpret_cast<F>(::dlsym(handle, name)) : nullptr;
}

void ResetLibraries() {
  if (auto reset = Control<void (*)()>("SCANNER_C842_LIBRARY", "C842SimReset")) reset();
  if (auto reset = Control<void (*)()>("SCANNER_ACS_LIBRARY", "AcsSimReset")) reset();
}

}  // namespace

std::filesystem::path StationConfigFile(const std::string& name) {
  return kSourceRoot / "station" / "configs" / (name + ".ini");
}

std::filesystem::path ScannerConfigFile(const std::string& name) {
  return kSourceRoot / "scanner" / "motion" / "configs" / (name + ".ini");
}

TableRig::TableRig(const std::string& name) {
  station::ConfigResult loaded = station::LoadStationConfig(StationConfigFile(name).string());
  if (!loaded) throw std::runtime_error(loaded.error);
  // Stepped time makes station time advance only through the clock calls, so waits last the same
  // on every run.
  loaded.config.clockMode = station::ClockMode::Stepped;
  loaded.config.stateFile.clear();
  station = &station::Station::ResetInstance(loaded.config);
  ResetLibraries();
  rig = std::make_unique<station::MotionRig>(station->World(), loaded.config.motion);
  // The settle lambda reaches the rig through this, and rig is declared before clock, so the clock
  // is destroyed first.
  clock = std::make_unique<StationMotionClock>(station->Clock(), [this](bool afterWrite) { rig->Settle(afterWrite); });
  ports = MakePortIO(PortBackend::Virtual, {[this](std::uint16_t a) { return rig->Bus().In(a); },
                                            [this](std::uint16_t a, std::uint8_t v) { rig->Bus().Out(a, v); }});

  scratch = std::filesystem::temp_directory_path() /
            ("scan-table-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  settingsFile = scratch / "scanner.ini";
  std::filesystem::copy_file(ScannerConfigFile(name), settingsFile,
                             std::filesystem::copy_options::overwrite_existing);

  environment = std::make_unique<TableEnvironment>(*clock);
  const std::int32_t com = loaded.config.motion.comPort;
  // COM n sits at devices[n - 1], the same mapping the tests use for COM2 at devices[1].
  environment->SerialPorts.devices[static_cast<std::size_t>(com - 1)] = rig->SerialDevice(com);
  environment->Ports = ports.get();
  environment->AcsplSettings.IniFile = settingsFile;
  environment->WorkingDirectory = scratch;
  environment->ReplyTimeoutMs = 1000;
}

TableRig::~TableRig() {
  // The table goes before the rig, so it never outlives the controllers it talks to. remove_all
  // errors are ignored.
  made.Table.reset();
  rig.reset();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

bool TableRig::Make() {
  TZarventIniFile ini(settingsFile);
  TScanTable_ record;
  record.Ini = &ini;
  // A shipped configuration the settings records refuse could never start.
  const SettingRefusals refusals = record.Read();
  if (!refusals.empty()) {
    // Only the first refusal is reported.
    made.Error = refusals.front();
    return false;
  }
  // Kept for Init, which passes it to the table with home set to true.
  port = static_cast<std::uint16_t>(record.Port);
  made = MakeScanTable({record.Type, record.Kind, record.SwapAxis != 0}, *environment);
  return made.Table != nullptr;
}

void TableRig::SetFault(Fault fault, bool on) {
  using station::MotionController;
  // Serial controllers are faulted through the pty server or the device itself, under the rig's
  // lock. Port controllers are faulted through the port device. Library controllers are faulted
  // through their emulated library, when it loads.
  switch (rig->Config().controller) {
    case MotionController::Ims:
    case MotionController::AcsSb:
    case MotionController::Faulhaber:
    case MotionController::Piezo:
      rig->Locked([&] {
        if (fault == Fault::NoAnswer) {
          rig->Server()->Faults().noAnswer = on;
        } else {
          rig->SerialDevice()->SetStalled(on);
        }
      });
      break;
    case MotionController::Omega:
    case MotionController::MM2000:
      // Switching off clears to None whichever fault was asked.
      rig->PortDevice()->SetFault(!on ? station::portio::PortFault::None
                                  : fault == Fault::NoAnswer ? station::portio::PortFault::NoAnswer
                                                             : station::portio::PortFault::Stall);
      break;
    case MotionController::CardLibrary:
      if (auto set = Control<std::int32_t (*)(std::int32_t, std::int32_t)>("SCANNER_C842_LIBRARY", "C842SimSetFault")) {
        set(fault == Fault::NoAnswer ? C842SimMute : C842SimStall, on ? 1 : 0);
      }
      break;
    case MotionController::AcsLibrary:
      if (auto set = Control<std::int32_t (*)(std::int32_t, std::int32_t)>("SCANNER_ACS_LIBRARY", "AcsSimSetFault")) {
        set(fault == Fault::NoAnswer ? AcsSimNoAnswer : AcsSimStall, on ? 1 : 0);
      }
      break;
    case MotionController::None: break;
  }
}

bool TableRig::Init() { return made.Table->Init(port, true); }

double TableRig::WorldMm(int axis) { return StationStagePositionMm(axis); }

}  // namespace scanner::testing_support
