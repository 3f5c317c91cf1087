/*
 * Runs the request-reply protocol on top of the link layer and turns replies into results and
 * error codes. Every command goes through Transact, which sends, polls the port until a reply or
 * the TimeOut deadline, and copies the reply data out; Query, QueryNumber, TransactText and Upload
 * are built on it. CheckReply and CheckReplyKind then map the reply kind onto ErrorCode.
 * ErrorCode, ReplyData, ReplyLength and TextBuffer are shared state that each transaction
 * overwrites, so a result must be read before the next call. Init must run first: it opens the
 * link, wakes the controller and sets the in-bit set and filters to their defaults.
 */
#include "fifo_load.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace fifo {
namespace {

// Pause after "FN" on the port's clock, in microseconds (one second).
constexpr int64_t kSettleAfterFnUs = 1'000'000;
// Equal to the reply buffer, so a reply filling it cannot be told from one that was cut.
constexpr size_t kUploadBlockSize = kReplyDataSize;  // a full block means the reply overflowed

// A null source becomes an empty argument rather than a dereference.
std::string_view Bytes(const char* text) { return text == nullptr ? std::string_view() : text; }

const uint8_t* AsBytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

// Accumulates in 64 bits and caps the magnitude at 2^31 before the sign is applied, so
// "-2147483648" gives INT32_MIN while "99999999999" clamps to INT32_MAX; text with no digits gives
// 0.
int32_t ParseLeadingInteger(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p)) != 0) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (std::isdigit(static_cast<unsigned char>(*p)) != 0) {
    value = std::min(value * 10 + (*p++ - '0'), kLimit);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

TFifoLoad::TFifoLoad() = default;

// The result of "FN" is kept only in FnAcknowledged: ErrorCode is cleared afterwards, so the
// errors left after a true return come from SetInBitSet(0), whose result is not checked.
bool TFifoLoad::Init(int32_t base) {
  if (!TFifoLink::Init(base)) {
    ErrorCode = kErrorCommunication;
    return false;
  }
  const ReplyKind kind = Transact("FN", {});
  FnAcknowledged = kind == kReplyData || kind == kReplyAcknowledge;
  GetClock().SleepUs(kSettleAfterFnUs);
  ErrorCode = kErrorNone;
  SetInBitSet(0);
  ResetMeasurementFilters();
  return true;
}

void TFifoLoad::ResetMeasurementFilters() {
  SnrFilter = false;
  TotalFilter = false;
  SnrLow = 0;
  SnrHigh = 1023;
  TotalLow = 0;
  TotalHigh = 32767;
}

// The copied length, not the full reply length, goes to `length`; ReplyData and ReplyLength keep
// the whole reply for ErrorString.
ReplyKind TFifoLoad::Transact(std::string_view command, const uint8_t* data, size_t count,
                              char* code, uint8_t* buffer, size_t size, uint16_t* length) {
  ErrorCode = kErrorNone;
  SendCommand(command.data(), data, count);

  Clock& clock = GetClock();
  // TimeOut is in milliseconds and the clock in microseconds: 5000 ms gives a deadline 5,000,000
  // µs ahead.
  const int64_t deadline = clock.NowUs() + int64_t{TimeOut} * 1000;
  char replyCode[3] = {};
  ReplyKind kind = kReplyNothing;
  while (kind == kReplyNothing && clock.NowUs() < deadline) {
    Poll();
    kind = Receive(replyCode, ReplyData.data(), ReplyData.size(), ReplyLength);
  }
  if (kind == kReplyNothing) {
    ErrorCode = kErrorTimeOut;
    // A reply that comes after its time-out carries nothing that tells it
    // from the reply to the next command (an acknowledgement has not even
    // a sequence number), so it must never reach the next transaction:
    // the FIFO reset empties the board and restarts both ends' counters.
    ResetFifo();
    // Lets the reset-completed event be taken now, so the port is Ready again for the next
    // command.
    Poll();
    return kind;
  }
  if (code != nullptr) std::memcpy(code, replyCode, sizeof replyCode);
  // A reply longer than the caller's buffer is cut one short of it, which
  // lets text callers see that it did not fit.
  size_t copied = 0;
  if (buffer != nullptr && ReplyLength > 0 && size > 0) {
    // Example: a 200-byte reply into a 128-byte buffer copies 127 bytes, while a 128-byte reply
    // copies all 128.
    copied = ReplyLength <= size ? ReplyLength : size - 1;
    std::memcpy(buffer, ReplyData.data(), copied);
  }
  if (length != nullptr) *length = static_cast<uint16_t>(copied);
  return kind;
}

ReplyKind TFifoLoad::Transact(std::string_view command, std::string_view text) {
  return Transact(command, AsBytes(text), text.size(), nullptr, nullptr, 0, nullptr);
}

// A time-out keeps error 3 rather than being overwritten with bad status.
bool TFifoLoad::CheckReply(ReplyKind kind) {
  if (ErrorCode == kErrorTimeOut) return false;
  if (kind == kReplyData || kind == kReplyAcknowledge) return true;
  ErrorCode = kErrorBadStatus;
  return false;
}

bool TFifoLoad::CheckReplyKind(ReplyKind kind, ReplyKind expected) {
  if (ErrorCode == kErrorTimeOut) return false;
  if (kind == expected) return true;
  ErrorCode = kErrorBadStatus;
  return false;
}

const char* TFifoLoad::Query(std::string_view command, std::string_view argument) {
  uint16_t length = 0;
  const ReplyKind kind = Transact(command, AsBytes(argument), argument.size(), nullptr,
                                  reinterpret_cast<uint8_t*>(TextBuffer.data()), TextBuffer.size(),
                                  &length);
  // An acknowledgement without data passes CheckReply but gives the empty string with no error.
  if (CheckReply(kind) && kind == kReplyData) {
    // A reply of 127 or more bytes is treated as too long, leaving room for the terminator; 126
    // bytes is the largest accepted.
    if (length < TextBuffer.size() - 1) {
      TextBuffer[length] = '\0';
      return TextBuffer.data();
    }
    ErrorCode = kErrorUploadSize;
  }
  TextBuffer[0] = '\0';
  return TextBuffer.data();
}

int32_t TFifoLoad::QueryNumber(std::string_view command, std::string_view argument) {
  return ParseLeadingInteger(Query(command, argument));
}

// The size check runs after `words` is written, so the caller sees the controller's count even
// when the buffer is too small.
bool TFifoLoad::Upload(const char* source, uint8_t* buffer, size_t bytes, uint16_t* words) {
  ErrorCode = kErrorNone;
  if (source != nullptr && !CheckReply(Transact("UL", Bytes(source)))) return false;

  const auto count = static_cast<uint16_t>(QueryNumber("UW"));
  if (ErrorCode != kErrorNone) return false;
  if (words != nullptr) *words = count;
  // Example: 601 bytes hold 300 words; a count of 301 fails with error 4 before any block is
  // fetched.
  if (count > bytes / 2) {
    ErrorCode = kErrorUploadSize;
    return false;
  }

  std::array<uint8_t, kUploadBlockSize> block{};
  uint16_t blockLength = 0;
  const auto fetch = [&] {
    blockLength = 0;
    const ReplyKind kind = Transact("UB", nullptr, 0, nullptr, block.data(), block.size(),
                                    &blockLength);
    if (!CheckReply(kind)) blockLength = 0;
    // A full 503-byte block means the reply was cut, which ends the loop with error 4.
    if (blockLength >= kUploadBlockSize) ErrorCode = kErrorUploadSize;
  };

  size_t word = 0;
  fetch();
  // Stops on an empty block, on reaching `count` words or on any error.
  while (blockLength > 0 && word < count && ErrorCode == kErrorNone) {
    const size_t room = (count - word) * 2;
    std::memcpy(buffer + word * 2, block.data(), std::min<size_t>(blockLength, room));
    // An odd block length rounds up: 503 bytes would advance 252 words, and `room` keeps the copy
    // within the remaining count.
    word += (blockLength + 1U) / 2U;
    fetch();
  }
  return ErrorCode == kErrorNone;
}

ReplyKind TFifoLoad::TransactText(std::string_view command, const char* format, ...) {
  char text[kTextBufferSize];
  va_list arguments;
  va_start(arguments, format);
  const int n = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // Output longer than 127 characters is sent cut to 127; a formatting failure sends no argument.
  const size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof text - 1);
  return Transact(command, std::string_view(text, length));
}

const char* TFifoLoad::ErrorString() {
  // A program-image failure has no controller reply, so its stored reason replaces the last
  // reply's data.
  if (ErrorCode == kErrorProgramImage) {
    FormatErrorText(ErrorCode, reinterpret_cast<const uint8_t*>(ProgramImageReason.data()),
                    ProgramImageReason.size(), ErrorTextBuffer);
  } else {
    FormatErrorText(ErrorCode, ReplyData.data(), ReplyLength, ErrorTextBuffer);
  }
  return ErrorTextBuffer;
}

void TFifoLoad::FailProgramImage(std::string_view reason) {
  ErrorCode = kErrorProgramImage;
  ProgramImageReason.fill('\0');
  constexpr std::string_view kSeparator = ": ";
  std::string combined = std::string(kSeparator) + std::string(reason);
  // Keeps at least one trailing zero, since the array was zero-filled first.
  combined.resize(std::min(combined.size(), ProgramImageReason.size() - 1));
  std::copy(combined.begin(), combined.end(), ProgramImageReason.begin());
}

}  // namespace fifo
