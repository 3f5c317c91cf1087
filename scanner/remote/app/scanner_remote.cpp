// scanner-remote: asks a running scanner, through its automation socket, to
// carry out one of its window's commands, and prints the result.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/program_guard.h"
#include "ini/ini_file.h"
#include "scanner/remote_client.h"
#include "scanner/remote_codec.h"
#include "scanner/remote_endpoint.h"
#include "userdirs/user_folders.h"

namespace {

constexpr const char* kProgram = "scanner-remote";
// Printed by --help and appended to every usage refusal, so errors on standard error are followed
// by this text.
constexpr const char* kUsage =
    "usage: scanner-remote [--port N | --socket PATH] [--config-dir=DIR] [--timeout-ms MS] COMMAND\n"
    "  Asks the scanner running on a probe port to carry out one command as its\n"
    "  window's own command would (a command the window has disabled does nothing)\n"
    "  and prints the scanner's result.\n"
    "  COMMAND      show | hide | open PATH | save | close | run | stop | viewer [TEXT]\n"
    "               open PATH   opens the job file PATH (a path as it is, never split)\n"
    "               viewer TEXT starts the viewer on the job, TEXT its second argument,\n"
    "                           waits until it ends and prints its exit code\n"
    "  --port N     the scanner of probe port LPT N (1 or 2); without it, the port\n"
    "               the settings' ProbePort names\n"
    "  --socket PATH  the scanner's socket itself: the argument the scanner gives a\n"
    "               program it starts from its command line\n"
    "  --config-dir=DIR  the settings folder (scanner.ini) to read ProbePort from;\n"
    "               without it $SCANNER_CONFIG_DIR, else ~/.config/kestra-station/\n"
    "  --timeout-ms MS  waits at most MS milliseconds (1 to 86400000) for the reply;\n"
    "               without it 10000, and no limit for run and viewer\n"
    "  --help, -h   prints this text.\n"
    "  Exit status: 0 the scanner carried the command out (its result is printed),\n"
    "  1 no scanner answered or it refused the message (the reason on standard\n"
    "  error), 2 bad arguments.\n";

// Exit 1 covers no socket path, no connection or no reply in time, a refusal reply, and a failed
// flush of the printed result; bad arguments end in cli::kExitUsage instead.
constexpr int kExitRefused = 1;
// Applies to every command except run and viewer, which wait without limit unless --timeout-ms is
// given.
constexpr int kDefaultTimeoutMs = 10000;
// 86400000 ms is 24 hours; it also keeps the later cast to int in range.
constexpr std::int64_t kLongestTimeoutMs = 86400000;

// The parse result: lpt and socket both unset means the settings choose the port, and an unset
// timeoutMs lets Run pick the default from the message.
struct Arguments {
  std::optional<int> lpt;
  std::optional<std::filesystem::path> socket;
  std::optional<std::filesystem::path> configDir;
  std::optional<int> timeoutMs;
  scanner::RemoteRequest request;
};

// One row of the command table: takesText allows a single argument after the word, and needsText
// also requires that argument to be non-empty.
struct Command {
  std::string_view word;
  scanner::RemoteMessage message;
  std::int64_t parameter;
  bool takesText;
  bool needsText;
};

// show and hide share ShowWindow and differ only in the parameter, 1 or 0; open must have a path,
// while viewer may take a text or none. Keep the words in step with the choice list given for an
// unknown word.
constexpr Command kCommands[] = {
    {"show", scanner::RemoteMessage::ShowWindow, 1, false, false},
    {"hide", scanner::RemoteMessage::ShowWindow, 0, false, false},
    {"open", scanner::RemoteMessage::OpenJob, 0, true, true},
    {"save", scanner::RemoteMessage::SaveJob, 0, false, false},
    {"close", scanner::RemoteMessage::CloseJob, 0, false, false},
    {"run", scanner::RemoteMessage::RunJob, 0, false, false},
    {"stop", scanner::RemoteMessage::StopJob, 0, false, false},
    {"viewer", scanner::RemoteMessage::RunViewer, 0, true, false},
};

// Exact, case-sensitive match against the table; nullptr for any other word.
const Command* FindCommand(std::string_view word) {
  for (const Command& command : kCommands) {
    if (command.word == word) return &command;
  }
  return nullptr;
}

// A switch's value, given as "--name=value" or as the next argument.
std::optional<std::string_view> SwitchValue(std::string_view name, int argc, char** argv, int& i, bool& matched) {
  // matched tells the caller that this argument named the switch even when its value is missing,
  // so the caller refuses it rather than trying the next switch name.
  const std::string_view argument = argv[i];
  matched = false;
  if (argument == name) {
    matched = true;
    // "--port" as the last argument matches but has no value; the caller reports it as "".
    if (i + 1 >= argc) return std::nullopt;
    // The pre-increment consumes the value, so the caller's loop goes on after it: in "--port 1
    // show", i is left on "1" and the loop's ++i reaches "show".
    return std::string_view(argv[++i]);
  }
  // The '=' must follow the name directly, so "--portX" is not taken for "--port"; "--port="
  // yields an empty value, left to the caller to judge.
  if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
    matched = true;
    return argument.substr(name.size() + 1);
  }
  return std::nullopt;
}

// Stops at the first help word and sets help; an error in an earlier argument has already refused
// by then. Every error prints the reason with the usage text and returns nullopt.
std::optional<Arguments> ParseArguments(int argc, char** argv, bool& help) {
  Arguments arguments;
  const Command* command = nullptr;
  bool textGiven = false;
  // Prints the reason with the usage text and yields nullopt, so each error path is a single
  // return.
  const auto refuse = [](const std::string& message) -> std::optional<Arguments> {
    cli::RefuseUsage(kProgram, message, kUsage);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (cli::IsHelp(argument)) {
      help = true;
      return arguments;
    }
    bool matched = false;
    // Switches are read only before the command word; after it, an argument starting with "--" is
    // the command's text, so "open --port" opens a job named "--port".
    if (command == nullptr && argument.starts_with("--")) {
      // Each SwitchValue call resets matched, so the chain tries the names in turn, and the first
      // name that matches handles the argument.
      if (const auto port = SwitchValue("--port", argc, argv, i, matched); matched) {
        const std::optional<std::int64_t> lpt = port ? cli::WholeNumber(*port, 1, 2) : std::nullopt;
        if (!lpt) return refuse(cli::RangeError("--port", port.value_or(""), 1, 2));
        // A repeated switch overwrites the earlier value, so the last one wins.
        arguments.lpt = static_cast<int>(*lpt);
      } else if (const auto socket = SwitchValue("--socket", argc, argv, i, matched); matched) {
        if (!socket || socket->empty()) return refuse("--socket needs the path of the scanner's socket");
        arguments.socket = std::filesystem::path(*socket);
      } else if (const auto folder = SwitchValue("--config-dir", argc, argv, i, matched); matched) {
        if (!folder || folder->empty()) return refuse("--config-dir needs a settings folder");
        arguments.configDir = std::filesystem::path(*folder);
      } else if (const auto timeout = SwitchValue("--timeout-ms", argc, argv, i, matched); matched) {
        const std::optional<std::int64_t> ms =
            timeout ? cli::WholeNumber(*timeout, 1, kLongestTimeoutMs) : std::nullopt;
        if (!ms) return refuse(cli::RangeError("--timeout-ms", timeout.value_or(""), 1, kLongestTimeoutMs));
        arguments.timeoutMs = static_cast<int>(*ms);
      } else {
        return refuse("unknown switch \"" + std::string(argument) + "\"");
      }
      continue;
    }
    if (command == nullptr) {
      command = FindCommand(argument);
      if (command == nullptr) {
        return refuse(
            cli::ChoiceError("command", argument, {"show", "hide", "open", "save", "close", "run", "stop", "viewer"}));
      }
      arguments.request.message = command->message;
      arguments.request.parameter = command->parameter;
      continue;
    }
    // Commands without text refuse any further argument.
    if (!command->takesText) {
      return refuse("\"" + std::string(command->word) + "\" takes nothing after it: \"" + std::string(argument) + "\"");
    }
    // Only one text is taken; a path is passed as one argument and never split.
    if (textGiven) {
      return refuse("\"" + std::string(command->word) + "\" takes one text; a second: \"" + std::string(argument) +
                    "\"");
    }
    // "open ''" still counts as given, and the needsText check below then refuses the empty path.
    arguments.request.text = std::string(argument);
    textGiven = true;
  }
  if (command == nullptr) return refuse("a command is missing");
  if (command->needsText && arguments.request.text.empty()) return refuse("\"open\" needs the job file's path");
  // Checked after the loop, so the two switches conflict in either order.
  if (arguments.lpt && arguments.socket) return refuse("--port and --socket name the scanner twice; give one");
  // The message and text are checked against the wire limits before any connection is made; a
  // 5000-byte path for open, for example, ends in exit 2.
  if (const std::optional<std::string> problem = scanner::RemoteRequestProblem(
          static_cast<std::uint32_t>(arguments.request.message), arguments.request.text)) {
    return refuse(*problem);
  }
  return arguments;
}

// The port the scanner of these settings runs on, as the scanner reads it.
int SettingsLpt(const std::optional<std::filesystem::path>& configDir) {
  const std::filesystem::path scannerIni = userdirs::SettingsFolder(configDir) / "scanner.ini";
  ini::IniFile operatorIni;
  // A missing ProbePort reads as 0, which ProbeLptNumber turns into a port number the same way the
  // scanner does.
  operatorIni.Load(userdirs::NamedSettingsFile(scannerIni, "OperatorSettings"));
  return scanner::ProbeLptNumber(operatorIni.ReadInteger("OperatorSettings", "ProbePort", 0));
}

int Run(int argc, char** argv) {
  bool help = false;
  const std::optional<Arguments> arguments = ParseArguments(argc, argv, help);
  // Help wins even though parsing returned arguments.
  if (help) return cli::PrintHelp(kUsage);
  if (!arguments) return cli::kExitUsage;

  std::filesystem::path socket;
  if (arguments->socket) {
    socket = *arguments->socket;
  } else {
    std::string error;
    // The argument of value_or is evaluated first, so the settings file is read even when --port
    // is given; --port still decides.
    const int lpt = arguments->lpt.value_or(SettingsLpt(arguments->configDir));
    const std::optional<std::filesystem::path> path = scanner::RemoteSocketPath(lpt, error);
    if (!path) {
      std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
      return kExitRefused;
    }
    socket = *path;
  }
  const scanner::RemoteMessage message = arguments->request.message;
  // run and viewer reply only when the job or the viewer has ended, so by default they wait
  // without limit (-1); an explicit --timeout-ms still applies.
  const bool waitsLong = message == scanner::RemoteMessage::RunJob || message == scanner::RemoteMessage::RunViewer;
  const int timeoutMs = arguments->timeoutMs.value_or(waitsLong ? -1 : kDefaultTimeoutMs);

  const scanner::RemoteExchange exchange = scanner::SendRemoteRequest(socket, arguments->request, timeoutMs);
  // No reply means the client could not connect or got no answer in time; exchange.error holds the
  // reason.
  if (!exchange.reply) {
    std::fprintf(stderr, "%s: %s\n", kProgram, exchange.error.c_str());
    return kExitRefused;
  }
  // A refusal reply carries a sentence, such as the one the peer-user check sends.
  if (exchange.reply->refused) {
    std::fprintf(stderr, "%s: the scanner refused the message: %s\n", kProgram, exchange.reply->sentence.c_str());
    return kExitRefused;
  }
  // The result is printed as a signed decimal followed by a newline, e.g. "-17" for a viewer's
  // exit code.
  std::printf("%lld\n", static_cast<long long>(exchange.reply->result));
  // The flush is checked so that a result lost on a closed pipe or a full disk ends in exit 1, not
  // 0.
  return std::fflush(stdout) == 0 ? 0 : kExitRefused;
}

}  // namespace

int main(int argc, char** argv) {
  return cli::GuardedMain(kProgram, [&] { return Run(argc, argv); });
}
