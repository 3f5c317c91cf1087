#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "error_codes.h"
#include "fifo_link.h"

namespace fifo {

constexpr int32_t kDefaultTimeOutMs = 5000;
constexpr size_t kTextBufferSize = 128;
constexpr size_t kReplyDataSize = kMaxFrameData;   // 503
constexpr size_t kLensRecordSize = 256;

// In-bit set flags.
enum InBit : int32_t {
  kInBitRoughDistance = 0x0001,
  kInBitPulsesInRecord = 0x0002,
  kInBitNotchFilter = 0x0004,
  kInBitDoublePeak = 0x2000,
  kInBitSecondBoard = 0x4000,
  kInBitReserved = 0x8000,
};

// The probe connection: one request-reply transaction at a time over the
// link, the library's error code and its time-out.  Exactly one exists per
// process (see library.h); tests make their own.
class TFifoLoad : public TFifoLink {
 public:
  TFifoLoad();

  // The whole connection sequence: port and link, "FN", the pause that
  // lets the controller settle, in-bit set 0 and the measurement filters
  // off.  False only when the port layer fails (error 1); whether the
  // controller answered shows in the error code and FnAcknowledged.
  bool Init(int32_t base) override;

  // Sends one command and polls for its reply until TimeOut ms have passed
  // on the port's clock.  Error 3 when nothing came.  Up to `size` bytes of
  // the reply's data go to `buffer` (size - 1 when the data do not fit).
  ReplyKind Transact(std::string_view command, const uint8_t* data, size_t count, char* code,
                     uint8_t* buffer, size_t size, uint16_t* length);
  ReplyKind Transact(std::string_view command, std::string_view text);

  // Accepts data replies and acknowledgements; error 11 otherwise.
  bool CheckReply(ReplyKind kind);
  // Accepts only `expected`; error 11 otherwise.
  bool CheckReplyKind(ReplyKind kind, ReplyKind expected);

  // A text query; the reply text is in TextBuffer (empty on any failure).
  const char* Query(std::string_view command, std::string_view argument = {});
  // The query's reply read as a leading decimal integer; 0 for no number.
  int32_t QueryNumber(std::string_view command, std::string_view argument = {});

  // Moves a block of 16-bit words from the controller into `buffer`
  // (`bytes` long), selecting `source` first when given.
  bool Upload(const char* source, uint8_t* buffer, size_t bytes, uint16_t* words);

  // The lens record `index` (at most 31) into `record`.
  bool GetLens(uint32_t index, uint8_t* record);
  bool GetInBitSetAvailability(int32_t flags);
  bool SetInBitSet(int32_t flags);

  // The fixed text of ErrorCode, with the controller's message for the
  // codes that carry one.
  const char* ErrorString();

  uint8_t ErrorCode = kErrorNone;
  bool Busy = false;
  int32_t TimeOut = kDefaultTimeOutMs;
  std::array<char, kTextBufferSize> TextBuffer{};
  bool FnAcknowledged = false;
  std::array<uint8_t, kReplyDataSize> ReplyData{};
  uint16_t ReplyLength = 0;

  // Measurement filters, switched off by Init.
  bool SnrFilter = false;
  bool TotalFilter = false;
  uint16_t SnrLow = 0;
  uint16_t SnrHigh = 1023;
  uint16_t TotalLow = 0;
  uint16_t TotalHigh = 32767;

 private:
  void ResetMeasurementFilters();

  char ErrorTextBuffer[kErrorTextSize]{};
};

// Leading-integer parsing as the controller's replies need it: optional
// blanks and sign, then digits; anything else gives 0.  Saturates at the
// int32 limits instead of overflowing.
int32_t ParseLeadingInteger(const char* text);

}  // namespace fifo
