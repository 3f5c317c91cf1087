/*
 * Settles the Qt platform from the arguments and the environment alone. StartKindOf classifies the
 * command line, CurrentPlatformEnvironment reads three variables, and ChoosePlatform combines both
 * into a platform name and an optional refusal message. Nothing here depends on Qt, so these rules
 * can run before the application object is made.
 */
#include "start_platform.h"

#include <cstdlib>
#include <string_view>

namespace viewer_app {
namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

constexpr const char* kOffscreen = "offscreen";

}  // namespace

StartKind StartKindOf(int argc, const char* const* argv) {
  StartKind kind = StartKind::Window;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "--help-all") {
      return StartKind::Help;
    }
    // The scan goes on after --batch, so a help switch anywhere, even after it, still returns
    // Help.
    if (argument == "--batch" || argument.rfind("--batch=", 0) == 0) kind = StartKind::Batch;
  }
  return kind;
}

PlatformEnvironment CurrentPlatformEnvironment() {
  return {IsSet("QT_QPA_PLATFORM"), IsSet("DISPLAY"), IsSet("WAYLAND_DISPLAY")};
}

PlatformChoice ChoosePlatform(StartKind kind, const PlatformEnvironment& environment) {
  if (environment.platformSet) return {};
  const bool noDisplay = !environment.display && !environment.waylandDisplay;
  switch (kind) {
    case StartKind::Batch:
      return {kOffscreen, std::nullopt};
    case StartKind::Help:
      return noDisplay ? PlatformChoice{kOffscreen, std::nullopt} : PlatformChoice{};
    case StartKind::Window:
      break;
  }
  // Only a window with no display gets past this line to the refusal.
  if (!noDisplay) return {};
  return {kOffscreen,
          "there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
          "viewer --batch JOB --render OUT.png renders a job without one"};
}

}  // namespace viewer_app
