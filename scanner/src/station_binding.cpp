#include "scanner/station_binding.h"

#include <dlfcn.h>
#include <poll.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "fifo/fifo.h"
#include "scanner/motion/acs_library.h"
#include "scanner/motion/qfl_wrapper.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHardware = "hardware";
constexpr std::string_view kVirtual = "virtual";

// The folder of the probe library this process runs with: the station's
// libraries are built and installed beside it.
fs::path LibraryFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&::FifoInit), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  return fs::path(info.dli_fname).parent_path();
}

void SetDefault(const char* name, const fs::path& value) {
  const char* present = std::getenv(name);
  if (present == nullptr || *present == '\0') ::setenv(name, value.c_str(), 1);
}

class HardwareBinding final : public StationBinding {
 public:
  explicit HardwareBinding(const SerialPortMap& serialPorts) : tables_(clock_) {
    tables_.SerialPorts = serialPorts;
    ports_ = MakePortIO(PortBackend::Raw);
    tables_.Ports = ports_.get();
  }
  TableEnvironment& Tables() override { return tables_; }
  bool IsVirtual() const override { return false; }

 private:
  SteadyMotionClock clock_;
  std::unique_ptr<PortIO> ports_;
  TableEnvironment tables_;
};

// The station library's C functions this side uses.
struct StationFunctions {
  int32_t (*serialDevice)(int32_t, char*, int32_t) = nullptr;
  uint8_t (*motionIn)(int32_t) = nullptr;
  void (*motionOut)(int32_t, uint8_t) = nullptr;
  int64_t (*nowUs)() = nullptr;
  void (*sleepUs)(int64_t) = nullptr;
  const char* (*lastError)() = nullptr;
};

// The station's clock, which may run faster than real time or only when
// time is asked to pass: a wait for a line polls it in small real slices
// and lets a millisecond of station time pass between them.
class StationClock final : public MotionClock {
 public:
  explicit StationClock(const StationFunctions& station) : station_(station) {}
  std::uint32_t TickMs() override {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(station_.nowUs() / 1000));
  }
  void SleepMs(std::int32_t ms) override {
    if (ms > 0) station_.sleepUs(static_cast<std::int64_t>(ms) * 1000);
  }
  void SleepUs(std::int64_t us) override {
    if (us > 0) station_.sleepUs(us);
  }
  bool WaitReadable(int fd, std::int32_t ms) override {
    const std::int64_t deadline = station_.nowUs() + static_cast<std::int64_t>(ms) * 1000;
    for (;;) {
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, 1) > 0 && (entry.revents & POLLIN) != 0) return true;
      if (station_.nowUs() >= deadline) return false;
      station_.sleepUs(1000);
    }
  }

 private:
  const StationFunctions& station_;
};

class VirtualBinding final : public StationBinding {
 public:
  explicit VirtualBinding(const StationFunctions& functions)
      : station_(functions), clock_(station_), tables_(clock_) {
    ports_ = MakePortIO(PortBackend::Virtual,
                        {[this](std::uint16_t address) { return station_.motionIn(address); },
                         [this](std::uint16_t address, std::uint8_t value) {
                           station_.motionOut(address, value);
                         }});
    tables_.Ports = ports_.get();
  }
  VirtualBinding(const VirtualBinding&) = delete;
  VirtualBinding& operator=(const VirtualBinding&) = delete;

  // False, with `error`, when the station cannot serve a line.
  bool MapSerialPorts(std::string& error) {
    for (std::int32_t com = 1; com <= static_cast<std::int32_t>(tables_.SerialPorts.devices.size());
         ++com) {
      std::array<char, 512> path{};
      const std::int32_t length =
          station_.serialDevice(com, path.data(), static_cast<std::int32_t>(path.size()));
      if (length < 0) {
        error = station_.lastError();
        return false;
      }
      // A COM port the station does not serve has no device at all: a
      // table that opens it fails as it would without the cable, and no
      // real line of the machine is touched.
      tables_.SerialPorts.devices[static_cast<std::size_t>(com - 1)] =
          std::string(path.data(), static_cast<std::size_t>(length));
    }
    return true;
  }
  TableEnvironment& Tables() override { return tables_; }
  bool IsVirtual() const override { return true; }

 private:
  StationFunctions station_;
  StationClock clock_;
  std::unique_ptr<PortIO> ports_;
  TableEnvironment tables_;
};

template <typename F>
bool Resolve(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

std::unique_ptr<StationBinding> BindVirtual(const StationChoice& choice, std::string& error) {
  const fs::path libraries = LibraryFolder();
  ::setenv("FIFO_BACKEND", "virtual", 1);
  if (!choice.config.empty()) {
    std::error_code ignored;
    ::setenv("STATION_CONFIG", fs::absolute(choice.config, ignored).c_str(), 1);
  }
  SetDefault("FIFO_STATION_LIBRARY", libraries / "libstation.so");
  SetDefault(TQflWrapper::kLibraryVariable, libraries / "libc842sim.so");
  SetDefault(TAcsLibrary::kLibraryVariable, libraries / "libacssim.so");
  // The virtual station's double-peak analysis program stands beside the
  // programs, as the outside one stands beside them at a real station.
  std::error_code noProgramFolder;
  const fs::path programs = fs::read_symlink("/proc/self/exe", noProgramFolder).parent_path();
  if (!noProgramFolder) SetDefault("FIFO_DOUBLE_PEAK_PROGRAM", programs / "lyrant-sim");

  const char* file = std::getenv("FIFO_STATION_LIBRARY");
  void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    error = std::string("The virtual station could not be loaded: ") + ::dlerror();
    return nullptr;
  }
  StationFunctions functions;
  if (!Resolve(library, "StationSerialDevice", functions.serialDevice) ||
      !Resolve(library, "StationMotionIn", functions.motionIn) ||
      !Resolve(library, "StationMotionOut", functions.motionOut) ||
      !Resolve(library, "StationClockNowUs", functions.nowUs) ||
      !Resolve(library, "StationClockSleepUs", functions.sleepUs) ||
      !Resolve(library, "StationLastError", functions.lastError)) {
    error = std::string("The virtual station library ") + file + " lacks the stage functions.";
    return nullptr;
  }
  // The library stays loaded for the life of the process: the probe
  // library holds the same copy.
  auto binding = std::make_unique<VirtualBinding>(functions);
  if (!binding->MapSerialPorts(error)) {
    error = "The virtual station could not be made: " + error;
    return nullptr;
  }
  return binding;
}

}  // namespace

std::optional<StationChoice> ParseStationChoice(std::string_view text) {
  if (text == kHardware) return StationChoice{};
  if (text == kVirtual) return StationChoice{true, {}};
  if (text.size() > kVirtual.size() + 1 && text.substr(0, kVirtual.size()) == kVirtual &&
      text[kVirtual.size()] == ':') {
    return StationChoice{true, fs::path(text.substr(kVirtual.size() + 1))};
  }
  return std::nullopt;
}

std::unique_ptr<StationBinding> BindStation(const StationChoice& choice,
                                            const SerialPortMap& serialPorts, std::string& error) {
  if (!choice.isVirtual) return std::make_unique<HardwareBinding>(serialPorts);
  return BindVirtual(choice, error);
}

}  // namespace scanner
