// The dialog's test hook: a short script, given in the environment variable
// FIFO_DIALOG_TEST_ACTIONS, that lets a test program without widgets of its
// own drive the dialog.  Items are separated by ';':
//   ticks=N        act after N polling periods of 100 ms (default 1)
//   power=N, finepower=N   set the up-downs (the values go to the probe)
//   frequency=TEXT type TEXT into the frequency edit and leave it
//   press=ok|cancel        close the dialog with that button (default cancel)
//   report=1       print the dialog's texts to standard output first
// Unset, the dialog waits for its operator as usual.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fifo::dialog {

inline constexpr const char* kTestActionsVariable = "FIFO_DIALOG_TEST_ACTIONS";

struct TestActions {
  int Ticks = 1;
  std::optional<int> Power;
  std::optional<int> FinePower;
  std::optional<std::string> Frequency;
  bool PressOk = false;
  bool Report = false;
};

// The script's actions; nullopt with `problem` set for an item it does not
// know or a number that is not one.
std::optional<TestActions> ParseTestActions(std::string_view script, std::string& problem);

}  // namespace fifo::dialog
