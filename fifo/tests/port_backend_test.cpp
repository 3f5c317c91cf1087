// Choosing and opening a port backend from the environment, as a station
// engineer configures it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "port_access.h"

namespace fifo {
namespace {

// Sets the variables of one case and restores the environment afterwards.
class ScopedEnvironment {
 public:
  // Saves whether the variable existed and its old value before changing it; a null value unsets
  // it.
  void Set(const char* name, const char* value) {
    const char* old = getenv(name);
    saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    // Restores in reverse order, so if a name was set twice, its oldest saved value is the one
    // left.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->wasSet) {
        setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        unsetenv(it->name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name;
    bool wasSet;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST(PortBackend, TheEnvironmentChoosesWhatOpens) {
  struct Case {
    const char* name;
    const char* backend;
    const char* ppdevDevice;
    const char* stationLibrary;
    int32_t base;
    bool opens;
  };
  // A null entry unsets that variable; the second case shows that with no backend set, ppdev is
  // the one tried.
  const Case cases[] = {
      {"ppdev device missing", "ppdev", "/nonexistent/parport9", nullptr, 0x378, false},
      {"ppdev is the default", nullptr, "/nonexistent/parport9", nullptr, 0x378, false},
      {"ppdev knows no device for an odd base", "ppdev", nullptr, nullptr, 0x3BC, false},
      {"unknown backend name", "parallel", nullptr, nullptr, 0x378, false},
      {"station library missing", "virtual", nullptr, "/nonexistent/libstation.so", 0x378, false},
      {"station library found", "virtual", nullptr, STATION_LIBRARY_PATH, 0x378, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment environment;
    environment.Set("FIFO_BACKEND", c.backend);
    environment.Set("FIFO_PPDEV_378", c.ppdevDevice);
    environment.Set("FIFO_STATION_LIBRARY", c.stationLibrary);
    // Always cleared, so a configuration in the outer environment cannot affect the virtual cases.
    environment.Set("STATION_CONFIG", nullptr);
    const auto port = OpenPortFromEnvironment(c.base);
    // Only whether a port opened is checked, not which backend it came from.
    EXPECT_EQ(port != nullptr, c.opens);
  }
}

}  // namespace
}  // namespace fifo
