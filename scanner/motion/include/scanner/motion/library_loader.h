// Finding a shared library and the functions in it by name. The card
// wrapper goes through this so that its logic can be run against a table
// of functions instead of a library file.
#pragma once

#include <memory>
#include <string>

namespace scanner {

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // Loads the library `file` (a bare name is looked up on the system's
  // search path). False when it cannot be loaded; a loader holds at most
  // one library, so a second Open replaces the first.
  virtual bool Open(const std::string& file) = 0;
  // The address of the function `name` in the loaded library; null when
  // it is missing or nothing is loaded.
  virtual void* Resolve(const char* name) = 0;
  // Unloads; every address Resolve gave is invalid afterwards.
  virtual void Close() = 0;
};

// dlopen/dlsym. Unloads on destruction.
std::unique_ptr<LibraryLoader> MakeDynamicLoader();

}  // namespace scanner
