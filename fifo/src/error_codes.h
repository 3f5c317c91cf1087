#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <fifo/fifo.h>

namespace fifo {

// The library's error codes (FifoGetError).  Codes the library never sets
// still have their texts: callers show whatever number they are given.
enum ErrorCodeValue : uint8_t {
  kErrorNone = FIFO_ERROR_NONE,
  kErrorCommunication = FIFO_ERROR_COMMUNICATION,
  kErrorParameters = FIFO_ERROR_PARAMETERS,
  kErrorTimeOut = FIFO_ERROR_TIMEOUT,
  kErrorOldMcuVersion = FIFO_ERROR_OLD_MCU_VERSION,
  kErrorUncalibratedLens = FIFO_ERROR_UNCALIBRATED_LENS,
  kErrorReentrance = FIFO_ERROR_REENTRANCE,
  kErrorUploadSize = FIFO_ERROR_UPLOAD_SIZE,
  kErrorBadStatus = FIFO_ERROR_BAD_STATUS,
  kErrorProgramImage = FIFO_ERROR_PROGRAM_IMAGE,
  kErrorProbeMessage = FIFO_ERROR_PROBE_MESSAGE,
  kErrorDoublePeakInit = FIFO_ERROR_DOUBLE_PEAK_INIT,
  kErrorDoublePeakUninitialised = FIFO_ERROR_DOUBLE_PEAK_UNINITIALISED,
  kErrorDoublePeakTimeout = FIFO_ERROR_DOUBLE_PEAK_TIMEOUT,
  kErrorDoublePeakReplySize = FIFO_ERROR_DOUBLE_PEAK_REPLY_SIZE,
  kErrorDoublePeakReplyData = FIFO_ERROR_DOUBLE_PEAK_REPLY_DATA,
  kErrorDoublePeakAnalysisFirst = FIFO_ERROR_DOUBLE_PEAK_ANALYSIS_FIRST,
  kErrorUnknown = FIFO_ERROR_UNKNOWN,
};

constexpr size_t kErrorTextSize = 503;

// The fixed text of `code`; "Unknown" from 38 up.
std::string_view ErrorText(uint8_t code);

// Fills `out` (kErrorTextSize bytes) with the text of `code`.  For the two
// codes that report a controller's reply, the reply's text follows, and for
// a program image that failed, the reason; cut so that the whole stays
// within kErrorTextSize - 1 characters.
void FormatErrorText(uint8_t code, const uint8_t* reply, size_t replyLength,
                     char (&out)[kErrorTextSize]);

}  // namespace fifo
