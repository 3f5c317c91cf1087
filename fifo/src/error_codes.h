#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fifo {

// The library's error codes (FifoGetError).  Codes the library never sets
// still have their texts: callers show whatever number they are given.
enum ErrorCodeValue : uint8_t {
  kErrorNone = 0,
  kErrorCommunication = 1,
  kErrorParameters = 2,
  kErrorTimeOut = 3,
  kErrorOldMcuVersion = 4,
  kErrorUncalibratedLens = 5,
  kErrorReentrance = 6,
  kErrorUploadSize = 9,
  kErrorBadStatus = 11,
  kErrorProbeMessage = 21,
  kErrorUnknown = 38,
};

constexpr size_t kErrorTextSize = 503;

// The fixed text of `code`; "Unknown" from 38 up.
std::string_view ErrorText(uint8_t code);

// Fills `out` (kErrorTextSize bytes) with the text of `code`.  For the two
// codes that report a controller's reply, the reply's text follows, cut so
// that the whole stays within kErrorTextSize - 1 characters.
void FormatErrorText(uint8_t code, const uint8_t* reply, size_t replyLength,
                     char (&out)[kErrorTextSize]);

}  // namespace fifo
