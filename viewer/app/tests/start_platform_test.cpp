/*
 * Checks how the command line picks the kind of start, and how that kind together with the display
 * environment picks the Qt platform or refuses to start. StartKindOf is given a full argv with the
 * program name first; ChoosePlatform is given a kind and three flags, which the case names read,
 * in order, as a platform chosen by the user, an X display and a Wayland display.
 */
#include "start_platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace viewer_app {
namespace {

TEST(StartPlatform, TheCommandLineSaysWhatKindOfStart) {
  struct Case {
    std::vector<const char*> arguments;
    StartKind kind;
  };
  const Case cases[] = {
      {{}, StartKind::Window},
      {{"demo.job"}, StartKind::Window},
      {{"--batch", "demo.job", "--render", "demo.png"}, StartKind::Batch},
      {{"--batch=demo.job"}, StartKind::Batch},
      {{"--help"}, StartKind::Help},
      {{"-h"}, StartKind::Help},
      {{"-?"}, StartKind::Help},
      {{"--help-all"}, StartKind::Help},
      // Asking for the usage in the middle of a batch line still only prints it.
      {{"--batch", "demo.job", "--help"}, StartKind::Help},
      {{"--batched"}, StartKind::Window},
  };
  for (const Case& c : cases) {
    // argv[0] is the program name, as a real start passes it.
    std::vector<const char*> argv = {"viewer"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string line;
    for (const char* argument : argv) line += std::string(argument) + " ";
    SCOPED_TRACE(line);
    // "--batched" is not read as --batch, and a help flag wins even after --batch.
    EXPECT_EQ(StartKindOf(static_cast<int>(argv.size()), argv.data()), c.kind);
  }
}

TEST(StartPlatform, OffscreenForBatchAlwaysAndForHelpWithoutADisplay) {
  struct Case {
    const char* name;
    StartKind kind;
    PlatformEnvironment environment;
    std::optional<std::string> platform;
    bool refused;
  };
  // The braces fill the three flags in order; none has all three false.
  const PlatformEnvironment none{};
  const PlatformEnvironment x11{false, true, false};
  const PlatformEnvironment wayland{false, false, true};
  const PlatformEnvironment chosen{true, false, false};
  const Case cases[] = {
      {"batch without a display", StartKind::Batch, none, "offscreen", false},
      {"batch beside an X display", StartKind::Batch, x11, "offscreen", false},
      {"batch with the user's platform", StartKind::Batch, chosen, std::nullopt, false},
      {"help without a display", StartKind::Help, none, "offscreen", false},
      {"help on X", StartKind::Help, x11, std::nullopt, false},
      {"help on Wayland", StartKind::Help, wayland, std::nullopt, false},
      {"window on X", StartKind::Window, x11, std::nullopt, false},
      {"window on Wayland", StartKind::Window, wayland, std::nullopt, false},
      {"window on the user's platform", StartKind::Window, chosen, std::nullopt, false},
      {"window without a display", StartKind::Window, none, "offscreen", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Batch runs offscreen unless the user chose a platform; help goes offscreen only with no
    // display; a window with no display gets offscreen plus a refusal that points to --batch.
    const PlatformChoice choice = ChoosePlatform(c.kind, c.environment);
    EXPECT_EQ(choice.platform, c.platform);
    EXPECT_EQ(choice.refusal.has_value(), c.refused);
    if (choice.refusal) {
      EXPECT_NE(choice.refusal->find("--batch"), std::string::npos) << *choice.refusal;
    }
  }
}

}  // namespace
}  // namespace viewer_app
