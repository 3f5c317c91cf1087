/*
 * Lays requests into the shared block and reads replies back out of it. A request goes through
 * WriteDoublePeakMessage. The data of a reply comes from DoublePeakData, which bounds it by the
 * block. Each decoder then checks that span's size and its leading int32 before writing any out
 * value, so a bad reply leaves the caller's variables untouched.
 */
#include "double_peak_messages.h"

#include <cstring>
#include <stdexcept>

#include "error_codes.h"
#include "record_bytes.h"

namespace fifo {
namespace {

// Every reply opens with this int32: a status, or a count or frequency in its place.
constexpr size_t kStatusBytes = 4;
constexpr size_t kMaxFrequencyReplyBytes = 8;

// Analysis statuses with a code of their own: 6..15 map onto 28..37.
constexpr int32_t kFirstAnalysisStatus = 6;
constexpr int32_t kLastAnalysisStatus = 15;

// Callers check first that `data` holds at least these four bytes.
int32_t StatusOf(std::span<const uint8_t> data) { return Int32At(data.data(), 0); }

}  // namespace

void WriteDoublePeakMessage(std::span<uint8_t> block, uint8_t id, int32_t sequence,
                            std::initializer_list<std::span<const uint8_t>> pieces) {
  size_t total = 0;
  for (const auto piece : pieces) total += piece.size();
  // The check comes before any byte is written, so a message that does not fit leaves the block
  // exactly as it was.
  if (total > 0xFFFF || block.size() < kDoublePeakDataOffset + total) {
    throw std::length_error("double-peak message does not fit its block");
  }
  block[kDoublePeakIdOffset] = id;
  size_t offset = kDoublePeakDataOffset;
  for (const auto piece : pieces) {
    if (!piece.empty()) std::memcpy(block.data() + offset, piece.data(), piece.size());
    offset += piece.size();
  }
  PutWord(block.data(), kDoublePeakSizeOffset, static_cast<uint16_t>(total));
  PutInt32(block.data(), kDoublePeakSequenceOffset, sequence);
}

std::optional<DoublePeakHeader> ReadDoublePeakHeader(std::span<const uint8_t> block) {
  if (block.size() < kDoublePeakDataOffset) return std::nullopt;
  DoublePeakHeader header;
  header.size = WordAt(block.data(), kDoublePeakSizeOffset);
  header.id = block[kDoublePeakIdOffset];
  header.sequence = Int32At(block.data(), kDoublePeakSequenceOffset);
  return header;
}

std::optional<std::span<const uint8_t>> DoublePeakData(std::span<const uint8_t> block) {
  const auto header = ReadDoublePeakHeader(block);
  // The header check already guarantees the block holds the data offset, so the subtraction cannot
  // wrap, and comparing the remaining room against the size keeps the test exact.
  if (!header || block.size() - kDoublePeakDataOffset < header->size) return std::nullopt;
  return block.subspan(kDoublePeakDataOffset, header->size);
}

uint8_t DecodeStatusReply(std::span<const uint8_t> data) {
  if (data.size() != kStatusBytes) return kErrorDoublePeakReplySize;
  return StatusOf(data) == 0 ? kErrorNone : kErrorDoublePeakReplyData;
}

uint8_t DecodeFrequencyRequest(std::span<const uint8_t> data, int32_t& hertz) {
  if (data.size() != kStatusBytes) return kErrorDoublePeakReplySize;
  hertz = StatusOf(data);
  return kErrorNone;
}

uint8_t DecodeMaxFrequencyReply(std::span<const uint8_t> data, int32_t& maximum) {
  if (data.size() < kStatusBytes) return kErrorDoublePeakReplySize;
  // Status before size: a short reply with a non-zero status yields the reply-data code instead of
  // the size code.
  if (StatusOf(data) != 0) return kErrorDoublePeakReplyData;
  if (data.size() != kMaxFrequencyReplyBytes) return kErrorDoublePeakReplySize;
  maximum = Int32At(data.data(), kStatusBytes);
  return kErrorNone;
}

uint8_t DecodeRecordsAvailableReply(std::span<const uint8_t> data, int32_t& count) {
  if (data.size() != kStatusBytes) return kErrorDoublePeakReplySize;
  count = StatusOf(data);
  return kErrorNone;
}

uint8_t DecodeRecordsReply(std::span<const uint8_t> data, uint16_t wanted,
                           FifoMeasurement* records, int32_t& first, int32_t& second) {
  if (data.size() < kStatusBytes) return kErrorDoublePeakReplySize;
  const int32_t status = StatusOf(data);
  if (status != 0) return AnalysisStatusError(status);
  // The reply must be exactly 4 + wanted × sizeof(FifoMeasurement) + 8 bytes; with wanted 0 that
  // is 12 bytes, and nothing is copied.
  const size_t recordBytes = size_t{wanted} * sizeof(FifoMeasurement);
  if (data.size() != recordBytes + kRecordsReplyExtraBytes) return kErrorDoublePeakReplySize;
  // Skipped on zero, so `records` may be null when no records are wanted.
  if (recordBytes > 0) std::memcpy(records, data.data() + kStatusBytes, recordBytes);
  // The two results follow directly after the last record, unaligned, so they are read through
  // Int32At.
  first = Int32At(data.data(), kStatusBytes + recordBytes);
  second = Int32At(data.data(), kStatusBytes + recordBytes + 4);
  return kErrorNone;
}

uint8_t AnalysisStatusError(int32_t status) {
  // Each status in range maps in order: status 9 gives the first analysis code plus 3.
  if (status < kFirstAnalysisStatus || status > kLastAnalysisStatus) return kErrorUnknown;
  return static_cast<uint8_t>(kErrorDoublePeakAnalysisFirst + (status - kFirstAnalysisStatus));
}

}  // namespace fifo
