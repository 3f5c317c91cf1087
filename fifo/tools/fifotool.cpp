// fifotool: brings the probe into service through libfifo and reports what
// it finds, or sends one command.  The first thing an engineer runs at a
// station, and what scripts use to check a probe.
#include <fifo/fifo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/program_guard.h"

namespace {

// These are the process exit codes for success and failure. Usage errors return whatever
// cli::RefuseUsage gives.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;

constexpr const char* kProgram = "fifotool";
constexpr const char* kUsage =
    "usage: fifotool [--port auto|0x378|0x278|ADDRESS] [--timeout MS] COMMAND\n"
    "  info                 bring the probe into service and print its identity\n"
    "  query CC [ARGUMENT]  send command CC and print the reply text\n"
    "  write CC ARGUMENT    send command CC and report whether it was accepted\n"
    "  --port     the interface board's address, 0x1..0xFFFF (auto: detect)\n"
    "  --timeout  the probe's reply time-out, 0..600000 ms\n"
    "  --help, -h print this text\n"
    "CC is a command of two letters. The port backend comes from FIFO_BACKEND:\n"
    "ppdev (default), raw or virtual.\n";

// These are the inclusive upper bounds on --port and --timeout, matching the ranges given in the
// usage text.
constexpr std::int64_t kMaxPort = 0xFFFF;
constexpr std::int64_t kMaxTimeoutMs = 600000;

int Refuse(std::string_view message) { return cli::RefuseUsage(kProgram, message, kUsage); }

// This turns FifoGetPortError's code into text for the connection message. Any code not listed
// here prints as unknown.
const char* PortErrorText(uint8_t code) {
  switch (code) {
    case FIFO_PORT_OK: return "no error";
    case FIFO_PORT_DEVICE_UNAVAILABLE: return "the port device could not be opened";
    case FIFO_PORT_NOT_READY: return "the interface board did not report ready after a FIFO reset";
    case FIFO_PORT_REGISTER_TEST_FAILED: return "the interface board failed its register test";
    default: return "unknown port error";
  }
}

// An unset or empty FIFO_BACKEND is reported as ppdev, the default the usage text names. The
// result is used here only in messages.
const char* BackendName() {
  const char* backend = std::getenv("FIFO_BACKEND");
  return backend != nullptr && *backend != '\0' ? backend : "ppdev";
}

// Brings the probe into service at `port` (0 = detect).  Returns the base
// address in use, or 0 after printing why nothing answered.
int32_t Connect(int32_t port) {
  // Zero stands for "detect": FifoDetect returns the base address it found, or 0. An explicit
  // address is kept only when FifoInitEx returns nonzero. Either way, 0 means failure, which is
  // why --port starts at 0x1.
  const int32_t base = port == 0 ? FifoDetect() : (FifoInitEx(port) != 0 ? port : 0);
  if (base == 0) {
    // The port error gives the port layer's reason alongside the library's error text, for example
    // a board that never reported ready after a FIFO reset.
    const uint8_t portError = FifoGetPortError();
    std::fprintf(stderr, "fifotool: no probe interface found (backend %s): %s (port error %u, %s)\n",
                 BackendName(), FifoGetErrorString(), portError, PortErrorText(portError));
  }
  return base;
}

// This prints whatever error the most recent library call left, so it is called right after the
// call that failed.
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

  // FifoRead returns nonzero on success. The serial number is taken from the record's first four
  // bytes in host byte order; memcpy copies them into an int32_t with no alignment requirement.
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
  // Each query is judged by FifoGetError and not by the reply pointer. A failed query is printed
  // and the next one still runs, so Info can return success with some lines showing failures.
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
  // Each flag is asked about separately and printed as yes or no on a single line.
  for (const Feature& feature : {Feature{"RDE", 0x1}, Feature{"XY", 0x2}, Feature{"notch", 0x4}}) {
    std::printf(" %s:%s", feature.name, FifoGetInBitSetAvailability(feature.flag) != 0 ? "yes" : "no");
  }
  std::printf("\n");
  return kExitOk;
}

// Query fails when no probe connects or when the reply comes with an error set; otherwise it
// prints only the reply text.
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

// FifoWriteString returns 0 when the command is not accepted.
int Write(int32_t port, const char* command, const char* argument) {
  if (Connect(port) == 0) return kExitFailure;
  if (FifoWriteString(command, argument) == 0) {
    PrintError(command);
    return kExitFailure;
  }
  std::printf("accepted\n");
  return kExitOk;
}

// A command's two letters, or the usage error.
std::optional<std::string> CommandCodeError(std::string_view command, std::string_view code) {
  // Only the length is checked: "VE" passes, while "V" or "VER" produce the usage message.
  if (code.size() == 2) return std::nullopt;
  return std::string(command) + ": CC \"" + std::string(code) + "\" must be a command of two letters, e.g. VE";
}

}  // namespace

namespace {

// The program; main runs it guarded.
int Run(int argc, char** argv) {
  // Zero stays the detect request unless a --port address replaces it.
  int32_t port = 0;
  int i = 1;
  // Options are read only before COMMAND, since the loop stops at the first argument not starting
  // with '-'. If an option is repeated, the last one wins.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string_view option = argv[i];
    if (cli::IsHelp(option)) return cli::PrintHelp(kUsage);
    if (option != "--port" && option != "--timeout") {
      return Refuse(cli::ChoiceError("option", option, {"--port", "--timeout", "--help"}));
    }
    if (i + 1 >= argc) return Refuse(std::string(option) + " needs a value");
    const std::string_view value = argv[++i];
    if (option == "--port") {
      // "auto" fails the number parse, so the value is refused only when it is neither "auto" nor
      // an address in 1..0xFFFF.
      const std::optional<std::int64_t> address = cli::WholeOrHexNumber(value, 1, kMaxPort);
      if (value != "auto" && !address) {
        return Refuse("--port \"" + std::string(value) + "\" must be auto or an address from 0x1 to 0xFFFF, e.g. 0x378");
      }
      port = value == "auto" ? 0 : static_cast<int32_t>(*address);
    } else {
      const std::optional<std::int64_t> timeoutMs = cli::WholeNumber(value, 0, kMaxTimeoutMs);
      if (!timeoutMs) return Refuse(cli::RangeError("--timeout", value, 0, kMaxTimeoutMs));
      // The time-out is set at once, so it already applies to the connection made by the command.
      FifoSetTimeOut(static_cast<int32_t>(*timeoutMs));
    }
  }
  if (i >= argc) return Refuse("a COMMAND is missing: info, query or write");
  const std::string_view command = argv[i];
  // This counts the arguments that follow COMMAND.
  const int rest = argc - i - 1;
  if (command == "info") {
    if (rest != 0) return Refuse("info takes no arguments");
    return Info(port);
  }
  if (command == "query") {
    if (rest != 1 && rest != 2) return Refuse("query needs CC and, for some commands, ARGUMENT");
    if (const std::optional<std::string> error = CommandCodeError(command, argv[i + 1])) return Refuse(*error);
    // Without ARGUMENT, the command is sent with a null argument.
    return Query(port, argv[i + 1], rest == 2 ? argv[i + 2] : nullptr);
  }
  if (command == "write") {
    if (rest != 2) return Refuse("write needs CC and ARGUMENT");
    if (const std::optional<std::string> error = CommandCodeError(command, argv[i + 1])) return Refuse(*error);
    return Write(port, argv[i + 1], argv[i + 2]);
  }
  return Refuse(cli::ChoiceError("COMMAND", command, {"info", "query", "write"}));
}

}  // namespace

int main(int argc, char** argv) {
  // The whole program runs inside cli::GuardedMain under the program's name.
  return cli::GuardedMain("fifotool", [&] { return Run(argc, argv); });
}
