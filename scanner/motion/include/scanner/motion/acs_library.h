// The ACS communication library, loaded at run time by file name. Its
// functions are known by number in the library's original import table;
// on this platform each number has a name, and a vendor's build or the
// station's emulation must export exactly these (plain C, 32-bit integers):
//
//   ordinal  name                 arguments -> result
//   7        AcsOpenLink          (port, 100, 0) -> handle; 0: no link
//   13       AcsSetLinkMode       (handle, 2) -> 0; once before homing
//   9        AcsSendCommand       (handle, zero-terminated text, flag) -> 0;
//                                 flag 1 runs a stored program ("PX HOME"),
//                                 0 for every other command
//   3        AcsReplyPending      (handle) -> nonzero while the last command
//                                 is still being processed
//   11       AcsReadReply         (handle, buffer of kAcsReplyBytes, 9) -> 0;
//                                 the reply, zero-terminated, at most
//                                 kAcsReplyBytes - 1 characters
//   6        AcsCloseLink         (handle) -> 0
//
// File: "libacslnt.so" on the library search path; SCANNER_ACS_LIBRARY
// names another (the station's emulation, libacssim.so).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "scanner/motion/library_loader.h"

namespace scanner {

inline constexpr std::size_t kAcsReplyBytes = 1025;
using TAcsReply = std::array<char, kAcsReplyBytes>;

// The library could not be loaded or lacks a function; what() names which.
class AcsLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern "C" {
using AcsOpenFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t);
using AcsHandleValueFn = std::int32_t (*)(std::int32_t, std::int32_t);
using AcsSendFn = std::int32_t (*)(std::int32_t, const char*, std::int32_t);
using AcsHandleFn = std::int32_t (*)(std::int32_t);
using AcsReadFn = std::int32_t (*)(std::int32_t, char*, std::int32_t);
}

class TAcsLibrary {
 public:
  static constexpr const char* kLibraryFile = "libacslnt.so";
  static constexpr const char* kLibraryVariable = "SCANNER_ACS_LIBRARY";

  // Loads the file (kLibraryVariable, when set and not empty, instead) and
  // resolves every name of the table: AcsLibraryError "Unable to find the
  // file <file>" or "Unable to access the function <name>" otherwise.
  explicit TAcsLibrary(std::unique_ptr<LibraryLoader> loader, const std::string& file = kLibraryFile);
  ~TAcsLibrary();
  TAcsLibrary(const TAcsLibrary&) = delete;
  TAcsLibrary& operator=(const TAcsLibrary&) = delete;

  std::int32_t OpenLink(std::int32_t port);
  void SetLinkMode(std::int32_t handle);
  void Send(std::int32_t handle, std::string_view command, bool program = false);
  bool ReplyPending(std::int32_t handle);
  // Zero-fills Reply, then reads into it.
  void ReadReply(std::int32_t handle);
  void CloseLink(std::int32_t handle);

  // Reply as text, up to its first zero byte.
  std::string_view ReplyText() const;
  void ClearReply() { Reply.fill('\0'); }

  // The reply buffer every operation of every axis shares.
  TAcsReply Reply{};

 private:
  std::unique_ptr<LibraryLoader> loader_;
  AcsOpenFn open_ = nullptr;
  AcsHandleValueFn setMode_ = nullptr;
  AcsSendFn send_ = nullptr;
  AcsHandleFn pending_ = nullptr;
  AcsReadFn read_ = nullptr;
  AcsHandleFn close_ = nullptr;
};

}  // namespace scanner
