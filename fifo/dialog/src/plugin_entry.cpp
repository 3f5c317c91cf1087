// The plugin's one entry point, called by libfifo's ShowProbeDialog with
// records it has already checked.
#include <QApplication>
#include <QThread>
#include <algorithm>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <fifo_dialog/dialog_entry.h>

#include "probe_dialog.h"
#include "test_hook.h"

namespace {

using fifo::dialog::Outcome;

// A set and non-empty QT_QPA_PLATFORM counts as a display too, since it selects a platform that
// may need none.
bool HasDisplay() {
  for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The calling program's application object, or one made here when it has
// none (a plain C program).  A made one is kept for the process's life:
// the window toolkit does not start twice in one process.
bool EnsureApplication(std::string& failure) {
  // A program that already runs Qt keeps its own application object; the dialog only checks that
  // it can use it.
  QCoreApplication* existing = QCoreApplication::instance();
  if (existing != nullptr) {
    // A QCoreApplication or QGuiApplication alone cannot host widgets.
    if (qobject_cast<QApplication*>(existing) == nullptr) {
      failure = "the calling program's Qt application has no widgets; the probe dialog needs them";
      return false;
    }
    // Widgets may be made only on the thread that owns the application object.
    if (existing->thread() != QThread::currentThread()) {
      failure = "the probe dialog must be shown on the calling program's user-interface thread";
      return false;
    }
    return true;
  }
  if (!HasDisplay()) {
    failure = "there is no display to show the probe dialog on (DISPLAY, WAYLAND_DISPLAY and "
              "QT_QPA_PLATFORM are all unset)";
    return false;
  }
  // Qt keeps references to argc and argv for the application's whole life, so they are static
  // rather than locals.
  static int argumentCount = 1;
  static char programName[] = "fifo_dialog";
  static char* arguments[] = {programName, nullptr};
  // A function-local static, made on the first call that reaches here and reused by every later
  // call.
  static QApplication* const made = new QApplication(argumentCount, arguments);
  return made != nullptr;
}

// Copies at most failureSize - 1 bytes and a zero: a 40-byte reason into a 16-byte buffer keeps 15
// bytes.
int32_t Fail(const std::string& reason, char* failure, size_t failureSize) {
  if (failure != nullptr && failureSize > 0) {
    const size_t length = std::min(reason.size(), failureSize - 1);
    std::memcpy(failure, reason.data(), length);
    failure[length] = '\0';
  }
  return Outcome::kFailed;
}

}  // namespace

// noexcept and the catches below keep any exception from crossing into the C caller.
extern "C" __attribute__((visibility("default"))) int32_t FifoProbeDialogRun(
    const FifoProbeDialogSettings* settings, FifoProbeDialogResult* result, char* failure,
    size_t failureSize) noexcept {
  try {
    std::string reason;
    if (settings == nullptr || result == nullptr) {
      return Fail("the probe dialog was given no records", failure, failureSize);
    }
    if (!EnsureApplication(reason)) return Fail(reason, failure, failureSize);

    // The script is parsed before the dialog exists, so a bad one fails without showing anything.
    std::optional<fifo::dialog::TestActions> actions;
    if (const char* script = std::getenv(fifo::dialog::kTestActionsVariable); script != nullptr) {
      actions = fifo::dialog::ParseTestActions(script, reason);
      if (!actions) return Fail(reason, failure, failureSize);
    }
    fifo::dialog::ProbeDialog dialog(*settings);
    if (actions) fifo::dialog::PlayTestActions(dialog, *actions);
    // exec blocks in a local event loop until OK, Cancel or closing ends the dialog; only OK fills
    // `result`.
    if (dialog.exec() != QDialog::Accepted) return Outcome::kCancelled;
    *result = dialog.Result();
    return Outcome::kAccepted;
  } catch (const std::exception& error) {
    return Fail(std::string("the probe dialog failed: ") + error.what(), failure, failureSize);
  } catch (...) {
    return Fail("the probe dialog failed", failure, failureSize);
  }
}
