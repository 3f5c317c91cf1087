// Generic command exports: any two-letter command with a text argument.
#include <fifo/fifo.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "library.h"

using fifo::Guarded;
using fifo::RefuseParameters;
using fifo::TFifoLoad;

namespace {

// A command is two characters; anything shorter cannot be framed.
bool ValidCommand(const char* command) {
  // Only the first two characters are checked and framed; a longer command string is accepted and
  // the rest is ignored.
  return command != nullptr && command[0] != '\0' && command[1] != '\0';
}

// Argument texts are bounded by what one frame carries.
bool ValidArgument(const char* argument) {
  // A null argument counts as valid (an empty argument). strnlen stops after kMaxFrameData + 1
  // characters, which is enough to tell that the text is too long for one frame.
  return argument == nullptr || strnlen(argument, fifo::kMaxFrameData + 1) <= fifo::kMaxFrameData;
}

std::string_view Text(const char* argument) {
  // Null becomes an empty view, so the command goes out with no argument bytes.
  return argument == nullptr ? std::string_view() : std::string_view(argument);
}

}  // namespace

extern "C" {

const char* FifoReadString(const char* command, const char* argument) {
  return Guarded<const char*>("", [=](TFifoLoad& load) -> const char* {
    if (!ValidCommand(command) || !ValidArgument(argument)) {
      RefuseParameters(load);
      // On refusal, RefuseParameters sets the parameters error and the caller gets the load's text
      // buffer emptied.
      load.TextBuffer[0] = '\0';
      return load.TextBuffer.data();
    }
    // Only the first two characters of `command` form the frame's code; any argument length was
    // bounded above.
    return load.Query(std::string_view(command, 2), Text(argument));
  });
}

int32_t FifoReadInteger(const char* command, const char* argument) {
  // The command and argument are checked inside FifoReadString; only the leading integer of its
  // reply text is returned.
  return fifo::ParseLeadingInteger(FifoReadString(command, argument));
}

FifoBool FifoWriteInteger(const char* command, int32_t value) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) -> FifoBool {
    if (!ValidCommand(command)) return RefuseParameters(load);
    char text[16];
    // An int32 in decimal is at most 11 characters (for example -2147483648), so 16 bytes never
    // truncate, and `n` is the exact printed length.
    const int n = std::snprintf(text, sizeof text, "%i", value);
    const auto kind =
        load.Transact(std::string_view(command, 2), std::string_view(text, static_cast<size_t>(n)));
    return load.CheckReply(kind) ? FifoBool{1} : FifoBool{0};
  });
}

FifoBool FifoWriteString(const char* command, const char* argument) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) -> FifoBool {
    // Unlike FifoReadString, a null argument is refused here because a write needs text to send.
    if (!ValidCommand(command) || argument == nullptr || !ValidArgument(argument)) {
      return RefuseParameters(load);
    }
    const auto kind = load.Transact(std::string_view(command, 2), Text(argument));
    return load.CheckReply(kind) ? FifoBool{1} : FifoBool{0};
  });
}

FifoBool FifoRead(const char* source, void* buffer, int32_t bytes, uint16_t* words) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) -> FifoBool {
    // A null buffer is accepted only when no bytes are requested. A null source passes, because
    // ValidArgument accepts null.
    if ((buffer == nullptr && bytes > 0) || !ValidArgument(source)) return RefuseParameters(load);
    // Zero or negative byte counts become a capacity of 0; for example, bytes = -5 gives 0.
    const size_t capacity = bytes > 0 ? static_cast<size_t>(bytes) : 0;
    return load.Upload(source, static_cast<uint8_t*>(buffer), capacity, words) ? FifoBool{1} : FifoBool{0};
  });
}

}  // extern "C"
