/*
 * Loads a shared library with dlopen and hands out its symbols; a loader holds at most one open
 * library at a time.
 */
#include "scanner/motion/library_loader.h"

#include <dlfcn.h>

namespace scanner {
namespace {

class DynamicLoader final : public LibraryLoader {
 public:
  DynamicLoader() = default;
  DynamicLoader(const DynamicLoader&) = delete;
  DynamicLoader& operator=(const DynamicLoader&) = delete;
  ~DynamicLoader() override { Close(); }

  // Any open library is closed first. RTLD_NOW binds every symbol during the open, so unresolved
  // ones fail here rather than at a first call.
  bool Open(const std::string& file) override {
    Close();
    // RTLD_LOCAL: the card library's own symbols stay out of everybody
    // else's lookups.
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
  }
  void* Resolve(const char* name) override {
    return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
  }
  void Close() override {
    if (handle_ != nullptr) ::dlclose(handle_);
    // Clearing the handle lets Close run again, as the destructor does, without a second dlclose.
    handle_ = nullptr;
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<LibraryLoader> MakeDynamicLoader() { return std::make_unique<DynamicLoader>(); }

}  // namespace scanner
