// The contract between libfifo and its dialog plugin: the plugin's file
// name, the one entry point libfifo resolves in it, and what it returns.
// libfifo never links the plugin; it loads it when ShowProbeDialog is called.
#pragma once

#include <cstddef>
#include <cstdint>

#include <fifo/fifo.h>

namespace fifo::dialog {

inline constexpr const char* kPluginFileName = "libfifo_dialog.so";
// Names the plugin file instead of the one beside libfifo.so.
inline constexpr const char* kPluginPathVariable = "FIFO_DIALOG_PLUGIN";
inline constexpr const char* kEntryName = "FifoProbeDialogRun";

enum Outcome : int32_t { kCancelled = 0, kAccepted = 1, kFailed = -1 };

// Shows the dialog for checked records.  On kFailed the plugin leaves a
// reason (at most failureSize - 1 characters and a zero) in `failure`.
// Throws nothing.
using EntryPoint = int32_t (*)(const FifoProbeDialogSettings* settings,
                               FifoProbeDialogResult* result, char* failure,
                               size_t failureSize);

}  // namespace fifo::dialog
