// Which Qt platform the viewer asks for, settled from the command line and
// the environment before QApplication exists (Qt picks its platform when
// the application object is made, and aborts when that platform has no
// display). No Qt here, so the rule is tested on its own.
#pragma once

#include <optional>
#include <string>

namespace viewer_app {

// What the command line asks the program to do, as far as the platform
// cares: a window, a batch run without one, or only the usage text.
enum class StartKind { Window, Batch, Help };

// Help (--help, -h, -?, --help-all) wins over --batch; anything else opens
// the window.
StartKind StartKindOf(int argc, const char* const* argv);

struct PlatformEnvironment {
  bool platformSet = false;     // QT_QPA_PLATFORM names one
  bool display = false;         // DISPLAY is set
  bool waylandDisplay = false;  // WAYLAND_DISPLAY is set
};

// The process's environment; an empty variable counts as unset.
PlatformEnvironment CurrentPlatformEnvironment();

struct PlatformChoice {
  // The platform to ask for; nothing leaves Qt's own choice.
  std::optional<std::string> platform;
  // Why the window cannot open; nothing when it can. The platform is then
  // offscreen all the same, so that the command line can still be read
  // and its errors reported first.
  std::optional<std::string> refusal;
};

// A platform the user set is kept as it is. Otherwise a batch run always
// draws offscreen, the usage text does when there is no display, and a
// window without a display is refused with a way to render without one.
PlatformChoice ChoosePlatform(StartKind kind, const PlatformEnvironment& environment);

}  // namespace viewer_app
