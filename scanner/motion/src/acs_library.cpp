#include "scanner/motion/acs_library.h"

#include <cstdlib>
#include <cstring>

namespace scanner {
namespace {

// The constant arguments of the calls, as the library expects them.
constexpr std::int32_t kOpenRate = 100;
constexpr std::int32_t kOpenOptions = 0;
constexpr std::int32_t kLinkMode = 2;
constexpr std::int32_t kReadMode = 9;

template <typename F>
F Resolve(LibraryLoader& loader, const char* name) {
  void* address = loader.Resolve(name);
  if (address == nullptr) {
    loader.Close();
    throw AcsLibraryError(std::string("Unable to access the function ") + name);
  }
  return reinterpret_cast<F>(address);
}

}  // namespace

TAcsLibrary::TAcsLibrary(std::unique_ptr<LibraryLoader> loader, const std::string& file)
    : loader_(std::move(loader)) {
  const char* chosen = std::getenv(kLibraryVariable);
  const std::string path = chosen != nullptr && *chosen != '\0' ? std::string(chosen) : file;
  if (!loader_->Open(path)) throw AcsLibraryError("Unable to find the file " + path);
  // In the order of the table's ordinals, so the first missing one is named.
  pending_ = Resolve<AcsHandleFn>(*loader_, "AcsReplyPending");
  close_ = Resolve<AcsHandleFn>(*loader_, "AcsCloseLink");
  open_ = Resolve<AcsOpenFn>(*loader_, "AcsOpenLink");
  send_ = Resolve<AcsSendFn>(*loader_, "AcsSendCommand");
  read_ = Resolve<AcsReadFn>(*loader_, "AcsReadReply");
  setMode_ = Resolve<AcsHandleValueFn>(*loader_, "AcsSetLinkMode");
}

TAcsLibrary::~TAcsLibrary() { loader_->Close(); }

std::int32_t TAcsLibrary::OpenLink(std::int32_t port) { return open_(port, kOpenRate, kOpenOptions); }

void TAcsLibrary::SetLinkMode(std::int32_t handle) { setMode_(handle, kLinkMode); }

void TAcsLibrary::Send(std::int32_t handle, std::string_view command, bool program) {
  const std::string text(command);  // the library wants it zero-terminated
  send_(handle, text.c_str(), program ? 1 : 0);
}

bool TAcsLibrary::ReplyPending(std::int32_t handle) { return pending_(handle) != 0; }

void TAcsLibrary::ReadReply(std::int32_t handle) {
  ClearReply();
  read_(handle, Reply.data(), kReadMode);
  Reply.back() = '\0';  // whatever the library did, the text ends inside the buffer
}

void TAcsLibrary::CloseLink(std::int32_t handle) { close_(handle); }

std::string_view TAcsLibrary::ReplyText() const {
  return {Reply.data(), strnlen(Reply.data(), Reply.size())};
}

}  // namespace scanner
