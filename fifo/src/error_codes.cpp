/*
 * Maps the library's one-byte error codes to display text. ErrorText looks the code up in a fixed
 * table of 38 texts and answers "Unknown" for any code past its end. FormatErrorText copies that
 * text into the caller's fixed-size buffer. For the bad-status, probe-message and program-image
 * codes it then appends the reply or reason bytes, cutting the result so the terminating zero
 * always fits.
 */
#include "error_codes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace fifo {
namespace {

// A text's position in this table is its code number, so inserting or reordering an entry
// renumbers every text after it. The texts ending in " - " are the ones FormatErrorText extends
// with reply text.
constexpr std::array<std::string_view, 38> kTexts{
    "None",
    "Communication",
    "Parameters",
    "TimeOut",
    "Old MCU version",
    "Uncalibrated Lens",
    "Illegal code re-entrance",
    "No DSP present",
    "Command logic",
    "Number of uploaded points bad",
    "Save to Eerom",
    "Bad status received - ",
    "Already running in RAM",
    "Failed to open log file",
    "Failed to open blacklevel File",
    "Failed to open program image file",
    "File empty",
    "Still running in ROM",
    "Capture",
    "Number if fringes too big",
    "No room on heap",
    "Probe message received - ",
    "File incomplete",
    "Double Peak Init Error",
    "Double Peak Uninitialised Error",
    "Double Peak Response Timeout Error",
    "Double Peak Bad Response Data Size Error",
    "Double Peak Bad Response Data Error",
    "Double Peak Bad Regression Of Layer Roof",
    "Double Peak Too Few Suitable Points In Active Layer",
    "Double Peak Bad Regression Of Reference Plane",
    "Double Peak Too Few Total Points For Active Layer",
    "Double Peak Non Reliable Discriminant Difference",
    "Double Peak Too Few Total Suitable Points",
    "Double Peak Processing Libraries Uninitialized",
    "Double Peak Error In External Libraries",
    "Double Peak Return Data Inconsistent",
    "Double Peak Bad Out Pointer",
};

}  // namespace

std::string_view ErrorText(uint8_t code) {
  // Code 37 is the last entry; every code from 38 to 255 gets "Unknown".
  return code < kTexts.size() ? kTexts[code] : std::string_view("Unknown");
}

void FormatErrorText(uint8_t code, const uint8_t* reply, size_t replyLength,
                     char (&out)[kErrorTextSize]) {
  // One byte of the 503 is kept for the terminator, so at most 502 characters are written.
  constexpr size_t kLimit = kErrorTextSize - 1;
  const std::string_view text = ErrorText(code);
  size_t used = std::min(text.size(), kLimit);
  std::memcpy(out, text.data(), used);
  // Reply bytes are appended only for these three codes and only when a reply pointer is given;
  // for any other code the reply is ignored.
  if ((code == kErrorBadStatus || code == kErrorProbeMessage || code == kErrorProgramImage) &&
      reply != nullptr) {
    // The controller's message or the failure's reason: text up to its first zero byte.
    const auto* end = std::find(reply, reply + replyLength, uint8_t{0});
    // If the reply has no zero byte, all replyLength bytes count. For example, "Bad status
    // received - " is 22 characters; a 600-byte reply with no zero appends min(600, 502 - 22) =
    // 480 bytes, so used = 502.
    const size_t appended = std::min(static_cast<size_t>(end - reply), kLimit - used);
    std::memcpy(out + used, reply, appended);
    used += appended;
  }
  out[used] = '\0';
}

}  // namespace fifo
