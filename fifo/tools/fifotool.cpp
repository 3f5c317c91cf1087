// fifotool: brings the probe into service through libfifo and reports what
// it finds, or sends one command.  The first thing an engineer runs at a
// station, and what scripts use to check a probe.
#include <fifo/fifo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintUsage() {
  std::fputs(
      "usage: fifotool [--port auto|0x378|0x278|ADDRESS] [--timeout MS] COMMAND\n"
      "  info                 bring the probe into service and print its identity\n"
      "  query CC [ARGUMENT]  send command CC and print the reply text\n"
      "  write CC ARGUMENT    send command CC and report whether it was accepted\n"
      "The port backend comes from FIFO_BACKEND: ppdev (default), raw or virtual.\n",
      stderr);
}

const char* PortErrorText(uint8_t code) {
  switch (code) {
    case FIFO_PORT_OK: return "no error";
    case FIFO_PORT_DEVICE_UNAVAILABLE: return "the port device could not be opened";
    case FIFO_PORT_NOT_READY: return "the interface board did not report ready after a FIFO reset";
    case FIFO_PORT_REGISTER_TEST_FAILED: return "the interface board failed its register test";
    default: return "unknown port error";
  }
}

const char* BackendName() {
  const char* backend = std::getenv("FIFO_BACKEND");
  return backend != nullptr && *backend != '\0' ? backend : "ppdev";
}

// Brings the probe into service at `port` (0 = detect).  Returns the base
// address in use, or 0 after printing why nothing answered.
int32_t Connect(int32_t port) {
  const int32_t base = port == 0 ? FifoDetect() : (FifoInitEx(port) != 0 ? port : 0);
  if (base == 0) {
    const uint8_t portError = FifoGetPortError();
    std::fprintf(stderr, "fifotool: no probe interface found (backend %s): %s (port error %u, %s)\n",
                 BackendName(), FifoGetErrorString(), portError, PortErrorText(portError));
  }
  return base;
}

void PrintError(const char* what) {
  std::printf("%-26s failed, error %u: %s\n", what, FifoGetError(), FifoGetErrorString());
}

int Info(int32_t port) {
  const int32_t base = Connect(port);
  if (base == 0) return kExitFailure;
  std::printf("%-26s 0x%X (backend %s)\n", "Interface board", static_cast<unsigned>(base),
              BackendName());

  const int32_t mcu = FifoGetMCUVersion();
  if (mcu == 0) {
    // A controller that does not answer its version is not in service.
    PrintError("MCU version");
    return kExitFailure;
  }
  std::printf("%-26s %d (library made for %d)\n", "MCU version", mcu, FifoGetMCUVersionRequired());
  std::printf("%-26s %d\n", "DSP version", FifoGetDSPVersion());

  uint8_t head[12] = {};
  if (FifoRead("HEAD_EEROM", head, sizeof head, nullptr) != 0) {
    int32_t serial = 0;
    std::memcpy(&serial, head, sizeof serial);
    std::printf("%-26s %d\n", "Head serial number", serial);
  } else {
    PrintError("Head EEPROM");
  }

  struct Query {
    const char* label;
    const char* command;
    const char* argument;
  };
  for (const Query& query : {Query{"Lens count", "LC", nullptr}, Query{"Active lens", "LA", nullptr},
                             Query{"Maximum frequency (Hz)", "MF", nullptr},
                             Query{"Power reply, channel 2", "PR", "2"},
                             Query{"Pulse counters", "RP", nullptr}}) {
    const char* reply = FifoReadString(query.command, query.argument);
    if (FifoGetError() != FIFO_ERROR_NONE) {
      PrintError(query.label);
    } else {
      std::printf("%-26s %s\n", query.label, reply);
    }
  }

  struct Feature {
    const char* name;
    int32_t flag;
  };
  std::printf("%-26s", "Features");
  for (const Feature& feature : {Feature{"RDE", 0x1}, Feature{"XY", 0x2}, Feature{"notch", 0x4}}) {
    std::printf(" %s:%s", feature.name, FifoGetInBitSetAvailability(feature.flag) != 0 ? "yes" : "no");
  }
  std::printf("\n");
  return kExitOk;
}

int Query(int32_t port, const char* command, const char* argument) {
  if (Connect(port) == 0) return kExitFailure;
  const char* reply = FifoReadString(command, argument);
  if (FifoGetError() != FIFO_ERROR_NONE) {
    PrintError(command);
    return kExitFailure;
  }
  std::printf("%s\n", reply);
  return kExitOk;
}

int Write(int32_t port, const char* command, const char* argument) {
  if (Connect(port) == 0) return kExitFailure;
  if (FifoWriteString(command, argument) == 0) {
    PrintError(command);
    return kExitFailure;
  }
  std::printf("accepted\n");
  return kExitOk;
}

bool ParseNumber(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 0);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  int32_t port = 0;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    const std::string_view option = argv[i];
    long value = 0;
    if (option == "--port") {
      if (std::string_view(argv[i + 1]) == "auto") {
        port = 0;
      } else if (ParseNumber(argv[i + 1], value) && value > 0 && value < 0x10000) {
        port = static_cast<int32_t>(value);
      } else {
        std::fprintf(stderr, "fifotool: bad port address '%s'\n", argv[i + 1]);
        return kExitUsage;
      }
    } else if (option == "--timeout" && ParseNumber(argv[i + 1], value) && value >= 0 &&
               value <= 600000) {
      FifoSetTimeOut(static_cast<int32_t>(value));
    } else {
      PrintUsage();
      return kExitUsage;
    }
  }
  if (i >= argc) {
    PrintUsage();
    return kExitUsage;
  }
  const std::string_view command = argv[i];
  const int rest = argc - i - 1;
  if (command == "info" && rest == 0) return Info(port);
  if (command == "query" && (rest == 1 || rest == 2) && std::strlen(argv[i + 1]) == 2) {
    return Query(port, argv[i + 1], rest == 2 ? argv[i + 2] : nullptr);
  }
  if (command == "write" && rest == 2 && std::strlen(argv[i + 1]) == 2) {
    return Write(port, argv[i + 1], argv[i + 2]);
  }
  PrintUsage();
  return kExitUsage;
}
