// The virtual station as a port backend.  The station is a library of its
// own, loaded at run time like a device driver, so that libfifo carries no
// link-time dependency on it and meets it only at the port registers.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "port_access.h"
#include "station/port_space.h"

namespace fifo {
namespace {

// The station's C entry points, resolved by name.  Their types come from
// the station's own header, the contract of the library we load.
struct StationFunctions {
  decltype(&StationPortOpen) open = nullptr;
  decltype(&StationPortClose) close = nullptr;
  decltype(&StationPortIn) in = nullptr;
  decltype(&StationPortOut) out = nullptr;
  decltype(&StationClockNowUs) nowUs = nullptr;
  decltype(&StationClockSleepUs) sleepUs = nullptr;
};

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Where the station library is: FIFO_STATION_LIBRARY, else beside this
// library (or in ../lib when the library is built into a program), else the
// loader's search path.
void* LoadStationLibrary() {
  if (const char* path = std::getenv("FIFO_STATION_LIBRARY"); path != nullptr && *path != '\0') {
    return dlopen(path, RTLD_NOW | RTLD_GLOBAL);
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OpenVirtualPort), &info) != 0 && info.dli_fname != nullptr) {
    const std::string folder = FolderOf(info.dli_fname);
    for (const char* candidate : {"/libstation.so", "/../lib/libstation.so"}) {
      if (void* handle = dlopen((folder + candidate).c_str(), RTLD_NOW | RTLD_GLOBAL)) return handle;
    }
  }
  return dlopen("libstation.so", RTLD_NOW | RTLD_GLOBAL);
}

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Loaded once and kept for the life of the process: the station holds the
// simulated world, which must outlive every port opened on it.  A failed
// load is tried again at the next port initialisation, so that a corrected
// environment takes effect without a restart.
const StationFunctions* Station() {
  static StationFunctions functions;
  static bool loaded = false;
  if (loaded) return &functions;
  void* library = LoadStationLibrary();
  if (library == nullptr) return nullptr;
  StationFunctions resolved;
  const bool complete = Resolve(library, "StationPortOpen", resolved.open) &&
                        Resolve(library, "StationPortClose", resolved.close) &&
                        Resolve(library, "StationPortIn", resolved.in) &&
                        Resolve(library, "StationPortOut", resolved.out) &&
                        Resolve(library, "StationClockNowUs", resolved.nowUs) &&
                        Resolve(library, "StationClockSleepUs", resolved.sleepUs);
  if (!complete) {
    dlclose(library);
    return nullptr;
  }
  functions = resolved;
  loaded = true;
  return &functions;
}

class StationClock final : public Clock {
 public:
  explicit StationClock(const StationFunctions& functions) : functions_(functions) {}
  int64_t NowUs() override { return functions_.nowUs(); }
  void SleepUs(int64_t microseconds) override { functions_.sleepUs(microseconds); }

 private:
  const StationFunctions& functions_;
};

class VirtualPort final : public PortAccess {
 public:
  VirtualPort(const StationFunctions& functions, StationPort* port)
      : functions_(functions), port_(port), clock_(functions) {}
  ~VirtualPort() override { functions_.close(port_); }
  VirtualPort(const VirtualPort&) = delete;
  VirtualPort& operator=(const VirtualPort&) = delete;

  uint8_t In(int32_t address) override { return functions_.in(port_, address); }
  void Out(int32_t address, uint8_t value) override { functions_.out(port_, address, value); }
  Clock& GetClock() override { return clock_; }

 private:
  const StationFunctions& functions_;
  StationPort* port_;
  StationClock clock_;
};

}  // namespace

std::unique_ptr<PortAccess> OpenVirtualPort(int32_t base) {
  const StationFunctions* functions = Station();
  if (functions == nullptr) return nullptr;
  StationPort* port = functions->open(base);
  if (port == nullptr) return nullptr;
  return std::make_unique<VirtualPort>(*functions, port);
}

}  // namespace fifo
