#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <fifo/fifo.h>

#include "error_codes.h"
#include "fifo_link.h"

namespace fifo {

constexpr int32_t kDefaultTimeOutMs = 5000;
constexpr size_t kTextBufferSize = 128;
constexpr size_t kReplyDataSize = kMaxFrameData;   // 503
constexpr size_t kLensRecordSize = sizeof(FifoLens);
constexpr size_t kRecordSize = sizeof(FifoMeasurement);
constexpr size_t kHeadRecordSize = 12;
constexpr size_t kInstrumentRecordSize = 256;
constexpr uint16_t kMaxRunRecords = 7000;
constexpr uint32_t kMaxLensIndex = 31;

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
  // The command with a printf-formatted text argument.
  ReplyKind TransactText(std::string_view command, const char* format, ...)
      __attribute__((format(printf, 3, 4)));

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

  // Measurements: single records, buffered runs and streams.
  bool ReadMeasurement(FifoMeasurement& record);
  bool Capture(bool reference);
  bool BeginReadMeasurements(uint16_t count, uint16_t count2, bool divide, int32_t interval,
                             uint8_t trigger, uint16_t encoderMode);
  int32_t GetMeasurementsCount();
  bool GetMeasurements(FifoMeasurement* records, uint16_t count);
  int32_t AbortMeasurements();
  bool BeginReadMeasurementStream(int32_t interval, uint8_t trigger, uint16_t encoderMode);
  bool GetMeasurementStream(FifoMeasurement& record);
  bool ReadMeasurementStream(int32_t interval, uint8_t trigger, FifoStreamStartHandler onStart,
                             FifoStreamMeasurementHandler onMeasurement,
                             FifoStreamEndHandler onEnd, uint16_t encoderMode);
  bool ReadRawData(uint8_t kind, uint8_t* buffer, size_t bytes, uint16_t* words);
  bool SetMeasurementFilter(uint8_t kind, uint16_t low, uint16_t high);
  bool GetPulsesCount(uint16_t& first, uint16_t& second, uint16_t& third);
  // Marks a record the filter rejects with BitSet 255.
  void FilterRecord(FifoMeasurement& record) const;

  // Lenses: the record `index` (at most 31), 256 bytes.
  bool GetLens(uint32_t index, uint8_t* record);
  bool SetLens(uint32_t index, const uint8_t* record);
  int16_t GetLensZTweakUser(uint32_t index);
  bool SetLensZTweakUser(uint32_t index, int16_t tweak);

  // EEPROM records.
  const uint8_t* GetHeadEerom();
  const uint8_t* GetInstrumentEerom();
  bool SetInstrumentEerom(const uint8_t* record);
  bool FormatEerom(int32_t serial, uint8_t instrument);

  // Instrument settings and the in-bit set.
  bool GetInBitSetAvailability(int32_t flags);
  bool SetInBitSet(int32_t flags);
  bool SetPower(uint8_t channel, uint16_t power);
  int32_t GetPower(int8_t channel);
  bool SetAOVoltage(float volts);

  // The fixed text of ErrorCode, with the controller's message for the
  // codes that carry one.
  const char* ErrorString();
  // Error 15 with its reason, for a plugin that could not be loaded or started.
  void FailProgramImage(std::string_view reason);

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

  // Static result records, valid until the next call that fills them.
  std::array<uint8_t, kHeadRecordSize> HeadRecord{};
  std::array<uint8_t, kInstrumentRecordSize> InstrumentRecord{};
  std::array<uint8_t, kLensRecordSize> LensWorkRecord{};

 private:
  void ResetMeasurementFilters();
  // Pulse mode: finds the divider for `interval` pulses a record, writes
  // it to the board and leaves the controller's share in `interval`.
  bool SetUpPulseDivider(int32_t& interval, uint16_t encoderMode, uint16_t* count2, bool divide);
  bool PrepareTimeTrigger();
  void Drain();

  char ErrorTextBuffer[kErrorTextSize]{};
  std::array<char, kErrorTextSize> ProgramImageReason{};
};

// A lens record in the order the controller stores it: every 16-bit word
// most significant byte first, and the 32-bit fields as well.
std::array<uint8_t, kLensRecordSize> LensToControllerOrder(const uint8_t* record);

// Leading-integer parsing as the controller's replies need it: optional
// blanks and sign, then digits; anything else gives 0.  Saturates at the
// int32 limits instead of overflowing.
int32_t ParseLeadingInteger(const char* text);

}  // namespace fifo
