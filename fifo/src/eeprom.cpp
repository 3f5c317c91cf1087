/*
 * Reads, writes and formats the controller's EEPROM records through the load object's text
 * commands. The instrument record travels as 32 lines of four 16-bit hexadecimal words. Reading
 * parses each line into the record and then swaps the halves of four 32-bit values. Writing swaps
 * a copy the same way before sending it, so both directions share the one conversion.
 */
#include <array>
#include <cctype>
#include <ctime>

#include "fifo_load.h"
#include "record_bytes.h"

namespace fifo {
namespace {

// Together the loops cover 32 × 4 × 2 = 256 bytes of the record.
constexpr size_t kEepromLines = 32;
constexpr size_t kWordsPerLine = 4;
// The EEPROM keeps these 32-bit values high half first.
constexpr std::array<size_t, 4> kSwappedLongs{0, 4, 10, 14};
// Reply positions of the four words after the echoed "%04hX 4 ".
constexpr std::array<size_t, kWordsPerLine> kWordColumns{7, 12, 17, 22};

constexpr int32_t kFormatClock = 16000000;
constexpr uint16_t kFormatMarker = 0xF05A;
constexpr size_t kFormatMarkerOffset = 156;
constexpr size_t kFormatVersionOffset = 158;
constexpr size_t kFormatDayOffset = 170;
constexpr size_t kFormatMonthOffset = 171;
constexpr size_t kFormatYearOffset = 172;

void SwapEepromLongs(uint8_t* record) {
  for (const size_t offset : kSwappedLongs) SwapHalves(record, offset);
}

// Four hexadecimal digits at `column` of `text` (which has `length`
// characters); false when they are not there.
bool HexWordAt(const char* text, size_t length, size_t column, uint16_t& word) {
  if (column + 4 > length) return false;
  unsigned value = 0;
  for (size_t i = column; i < column + 4; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isxdigit(c) == 0) return false;
    value = value * 16 + static_cast<unsigned>(std::isdigit(c) != 0 ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  word = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

const uint8_t* TFifoLoad::GetHeadEerom() {
  // The pointer is returned whatever the upload did; whether it worked shows only in ErrorCode.
  Upload("HEAD_EEROM", HeadRecord.data(), HeadRecord.size(), nullptr);
  return HeadRecord.data();
}

const uint8_t* TFifoLoad::GetInstrumentEerom() {
  std::array<uint8_t, kInstrumentRecordSize> record{};
  for (size_t line = 0; line < kEepromLines; ++line) {
    const auto address = static_cast<unsigned>(line * kWordsPerLine);
    char argument[16];
    const int n = std::snprintf(argument, sizeof argument, "%04hX 4", static_cast<unsigned short>(address));
    const char* reply = Query("RA", std::string_view(argument, static_cast<size_t>(n)));
    // A failed query ends the read before InstrumentRecord is replaced, so the record kept from
    // earlier stays intact.
    if (ErrorCode != kErrorNone) return nullptr;
    const size_t length = std::char_traits<char>::length(reply);
    for (size_t k = 0; k < kWordsPerLine; ++k) {
      uint16_t word = 0;
      if (!HexWordAt(reply, length, kWordColumns[k], word)) {
        // A line that does not hold four words would leave stale bytes in
        // the record; the reply's text goes to the caller instead.
        ErrorCode = kErrorBadStatus;
        return nullptr;
      }
      PutWord(record.data(), (line * kWordsPerLine + k) * 2, word);
    }
  }
  SwapEepromLongs(record.data());
  // Only a complete, parsed read replaces the kept record.
  InstrumentRecord = record;
  return InstrumentRecord.data();
}

bool TFifoLoad::SetInstrumentEerom(const uint8_t* record) {
  // Converted on a copy: the caller's record stays as the caller made it.
  std::array<uint8_t, kInstrumentRecordSize> eeprom{};
  std::copy(record, record + kInstrumentRecordSize, eeprom.begin());
  SwapEepromLongs(eeprom.data());
  for (size_t line = 0; line < kEepromLines; ++line) {
    const auto address = static_cast<unsigned>(line * kWordsPerLine);
    std::array<unsigned, kWordsPerLine> words{};
    // The check sum starts from the address and word count, then adds the four words, and only its
    // low 16 bits are sent. Address 0x0008 with words 1, 2, 3 and 4 gives 8 + 4 + 10 = 0x0016.
    unsigned check = address + kWordsPerLine;
    for (size_t k = 0; k < kWordsPerLine; ++k) {
      // line × 8 is line × kWordsPerLine × 2, the same byte positions the read fills.
      words[k] = WordAt(eeprom.data(), line * 8 + k * 2);
      check += words[k];
    }
    const ReplyKind kind = TransactText("WA", "%04X 4 %04X %04X %04X %04X %04X", address, words[0],
                                        words[1], words[2], words[3], check & 0xFFFFU);
    // The first refused line stops the write, and lines sent before it stay written.
    if (!CheckReply(kind)) return false;
  }
  return true;
}

bool TFifoLoad::FormatEerom(int32_t serial, uint8_t instrument) {
  // Sends 'I' for any non-zero `instrument` and 'H' for zero.
  CheckReply(TransactText("EF", "%ld %c", static_cast<long>(serial), instrument != 0 ? 'I' : 'H'));
  if (ErrorCode != kErrorNone) return false;
  if (instrument == 1) {
    std::array<uint8_t, kInstrumentRecordSize> record{};
    PutInt32(record.data(), 0, serial);
    PutInt32(record.data(), 4, kFormatClock);
    PutWord(record.data(), kFormatMarkerOffset, kFormatMarker);
    // The number QueryNumber returns is kept to its low 16 bits.
    PutWord(record.data(), kFormatVersionOffset, static_cast<uint16_t>(QueryNumber("VE")));
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    record[kFormatDayOffset] = static_cast<uint8_t>(today.tm_mday);
    record[kFormatMonthOffset] = static_cast<uint8_t>(today.tm_mon + 1);
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections above and here.
    PutWord(record.data(), kFormatYearOffset, static_cast<uint16_t>(today.tm_year + 1900));
    // Its result is not read here; it shows in ErrorCode, which the return checks.
    SetInstrumentEerom(record.data());
  }
  return ErrorCode == kErrorNone;
}

}  // namespace fifo
