/*
 * Works out where the probe dialog plugin lives and loads its entry point. The path comes from the
 * environment variable when it is set and non-empty, otherwise from the folder of the shared
 * object holding this code. The entry is cached under a mutex for the whole process.
 */
#include "dialog_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace fifo {
namespace {

// Example: a dli_fname of "/opt/lib/libfifo.so" gives "/opt/lib"; a name with no slash gives ".".
std::string FolderOfThisLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&DialogPluginPath), &info) == 0 ||
      info.dli_fname == nullptr) {
    return ".";
  }
  const std::string file = info.dli_fname;
  const auto slash = file.rfind('/');
  return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

}  // namespace

std::string DialogPluginPath() {
  const char* chosen = std::getenv(dialog::kPluginPathVariable);
  // An empty variable counts as unset.
  if (chosen != nullptr && *chosen != '\0') return chosen;
  return FolderOfThisLibrary() + "/" + dialog::kPluginFileName;
}

dialog::EntryPoint LoadDialogEntry(std::string& failure) {
  static std::mutex guard;
  static dialog::EntryPoint entry = nullptr;
  const std::lock_guard lock(guard);
  // A failed load leaves entry null, so a later call tries again.
  if (entry != nullptr) return entry;

  const std::string path = DialogPluginPath();
  void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    const char* reason = dlerror();
    failure = "the probe dialog plugin " + path + " could not be loaded (" +
              (reason != nullptr ? reason : "no reason given") + ")";
    return nullptr;
  }
  void* symbol = dlsym(plugin, dialog::kEntryName);
  if (symbol == nullptr) {
    failure = "the probe dialog plugin " + path + " has no entry point " + dialog::kEntryName;
    // Only a plugin lacking the entry is unloaded; a loaded one is never closed.
    dlclose(plugin);
    return nullptr;
  }
  entry = reinterpret_cast<dialog::EntryPoint>(symbol);
  return entry;
}

}  // namespace fifo
