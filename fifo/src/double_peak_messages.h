// The message block shared with the outside double-peak analysis program:
// its layout, the message ids, and the decoding of every reply the library
// reads.  Both sides overwrite the one block in turn, so a reply is read
// only from the bytes the other side wrote: decoders take the reply's data
// as a span and never look past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include <fifo/fifo.h>

namespace fifo {

constexpr size_t kDoublePeakBlockBytes = 200000;

// Offsets inside the block: size, id, sequence number (unaligned), data.
constexpr size_t kDoublePeakSizeOffset = 0;
constexpr size_t kDoublePeakIdOffset = 2;
constexpr size_t kDoublePeakSequenceOffset = 3;
constexpr size_t kDoublePeakDataOffset = 7;

// Requests of the library.
enum DoublePeakRequest : uint8_t {
  kRequestHello = 1,
  kRequestLens = 2,
  kRequestMaxFrequency = 3,
  kRequestBeginRun = 4,
  kRequestRecordsAvailable = 5,
  kRequestRecords = 6,
  kRequestShowGraph = 7,
  kRequestEnd = 15,
};

// Replies of the analysis program.
enum DoublePeakReply : uint8_t {
  kReplyHello = 17,
  kReplyLens = 18,
  kReplyMaxFrequency = 19,
  kReplyBeginRun = 20,
  kReplyRecordsAvailable = 21,
  kReplyRecords = 22,
  kReplySetFrequency = 24,
};

// Record bytes in a records reply besides the records: status, then two
// results after them.
constexpr size_t kRecordsReplyExtraBytes = 12;
// The size field is 16 bits, so one reply carries at most this many.
constexpr size_t kMaxRecordsPerReply = (0xFFFF - kRecordsReplyExtraBytes) / sizeof(FifoMeasurement);

struct DoublePeakHeader {
  uint16_t size = 0;
  uint8_t id = 0;
  int32_t sequence = 0;
};

// Writes one message: `pieces` one after the other from the data offset,
// their total size, the id and the sequence number.  The caller keeps the
// total within the 16-bit size field and the block (checked: throws
// std::length_error, which the exports turn into the unexpected-failure
// code).
void WriteDoublePeakMessage(std::span<uint8_t> block, uint8_t id, int32_t sequence,
                            std::initializer_list<std::span<const uint8_t>> pieces);

// The header of whatever the block holds; nothing when the block is too
// short for a header.
std::optional<DoublePeakHeader> ReadDoublePeakHeader(std::span<const uint8_t> block);

// The data of the message in `block` as its size field gives it; nothing
// when the size field runs past the end of `block`.
std::optional<std::span<const uint8_t>> DoublePeakData(std::span<const uint8_t> block);

// Reply decoders.  Each returns the library error code the reply becomes:
// 0 when it is good (and only then are the out values written), 26 for a
// data size the reply may not have, 27 for a non-zero status, and for the
// records reply the analysis codes.

// Replies 18 and 20: int32 status and nothing else.
uint8_t DecodeStatusReply(std::span<const uint8_t> data);
// Reply 24: the frequency in Hz the program wants the probe to run at.
uint8_t DecodeFrequencyRequest(std::span<const uint8_t> data, int32_t& hertz);
// Reply 19: status, then the maximum frequency.  The status is looked at
// before the full size, so a short failure reply reports its status.
uint8_t DecodeMaxFrequencyReply(std::span<const uint8_t> data, int32_t& maximum);
// Reply 21: the number of records the program holds.
uint8_t DecodeRecordsAvailableReply(std::span<const uint8_t> data, int32_t& count);
// Reply 22 to a request for `wanted` records: status, `wanted` records,
// two results.  Only a reply of exactly that size is taken.
uint8_t DecodeRecordsReply(std::span<const uint8_t> data, uint16_t wanted,
                           FifoMeasurement* records, int32_t& first, int32_t& second);

// The library code of a non-zero analysis status: 6..15 become 28..37,
// anything else 38.
uint8_t AnalysisStatusError(int32_t status);

}  // namespace fifo
