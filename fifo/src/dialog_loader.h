// Finds and loads the probe dialog plugin at run time.
#pragma once

#include <string>

#include <fifo_dialog/dialog_entry.h>

namespace fifo {

// The plugin's path: the file named by FIFO_DIALOG_PLUGIN when set, else
// libfifo_dialog.so in the folder of the object that holds this code.
std::string DialogPluginPath();

// The plugin's entry point, loaded once and kept for the process's
// lifetime (the window toolkit it brings does not survive unloading).
// Null when it cannot be loaded; `failure` then says why.
dialog::EntryPoint LoadDialogEntry(std::string& failure);

}  // namespace fifo
