// The double-peak message block: layout of what the library writes, and
// every reply decoder against sizes and statuses the other side may send.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "double_peak_messages.h"
#include "error_codes.h"
#include "record_bytes.h"

namespace fifo {
namespace {

// Packs the values as little-endian 32-bit words and leaves extraBytes zero bytes after them;
// Int32s({1}, 2) is 01 00 00 00 00 00.
std::vector<uint8_t> Int32s(std::initializer_list<int32_t> values, size_t extraBytes = 0) {
  std::vector<uint8_t> bytes(values.size() * 4 + extraBytes);
  size_t offset = 0;
  for (const int32_t value : values) {
    PutInt32(bytes.data(), offset, value);
    offset += 4;
  }
  return bytes;
}

TEST(DoublePeakBlock, ARequestLandsAtTheFixedOffsets) {
  // The 0xEE fill shows where the message stops: byte 12 must still be 0xEE.
  std::vector<uint8_t> block(64, 0xEE);
  const std::array<uint8_t, 2> head{0x11, 0x22};
  const std::array<uint8_t, 3> tail{0x33, 0x44, 0x55};
  // The data arrives as two pieces that must be joined in order.
  WriteDoublePeakMessage(block, kRequestRecords, 0x01020304, {head, tail});
  // Size 5, id 6, sequence 0x01020304 little-endian from the odd offset 3.
  const std::vector<uint8_t> expected{0x05, 0x00, 0x06, 0x04, 0x03, 0x02, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0xEE};
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 13), expected);

  // Reading back the header and data must give exactly what was written.
  const auto header = ReadDoublePeakHeader(block);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->size, 5);
  EXPECT_EQ(header->id, kRequestRecords);
  EXPECT_EQ(header->sequence, 0x01020304);
  const auto data = DoublePeakData(block);
  ASSERT_TRUE(data);
  EXPECT_EQ(std::vector<uint8_t>(data->begin(), data->end()), std::vector<uint8_t>({0x11, 0x22, 0x33, 0x44, 0x55}));
}

TEST(DoublePeakBlock, ASizeFieldPastTheEndGivesNoData) {
  // The block has room for the header and exactly ten data bytes.
  std::vector<uint8_t> block(kDoublePeakDataOffset + 10);
  WriteDoublePeakMessage(block, kReplyRecords, 3, {std::vector<uint8_t>(10, 1)});
  ASSERT_TRUE(DoublePeakData(block));
  // Every shorter view of the block: data needs the full size the header claims, while the header
  // alone needs only kDoublePeakDataOffset bytes.
  for (size_t length = 0; length < block.size(); ++length) {
    SCOPED_TRACE(length);
    const std::span<const uint8_t> cut(block.data(), length);
    EXPECT_FALSE(DoublePeakData(cut));
    EXPECT_EQ(ReadDoublePeakHeader(cut).has_value(), length >= kDoublePeakDataOffset);
  }
}

TEST(DoublePeakBlock, AMessageTooBigForTheSizeFieldIsRefused) {
  std::vector<uint8_t> block(kDoublePeakBlockBytes);
  // 0x10000 bytes is one more than the two-byte size field can hold.
  const std::vector<uint8_t> big(0x10000);
  EXPECT_THROW(WriteDoublePeakMessage(block, kRequestLens, 2, {big}), std::length_error);
  std::vector<uint8_t> small(kDoublePeakDataOffset + 3);
  // Four data bytes where the block leaves room for three are refused the same way.
  EXPECT_THROW(WriteDoublePeakMessage(small, kRequestLens, 2, {std::vector<uint8_t>(4)}), std::length_error);
}

TEST(DoublePeakReplies, AnalysisStatusesMapOntoTheirCodes) {
  // Statuses 6 to 15 map onto consecutive codes 28 to 37, so status 9 gives 31.
  for (int32_t status = 6; status <= 15; ++status) {
    SCOPED_TRACE(status);
    EXPECT_EQ(AnalysisStatusError(status), 28 + (status - 6));
  }
  // Everything outside that range, down to the extremes of int32, is kErrorUnknown.
  for (const int32_t status : {1, 5, 16, -1, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(AnalysisStatusError(status), kErrorUnknown);
  }
}

TEST(DoublePeakReplies, FixedSizeRepliesTakeOnlyTheirSize) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    uint8_t status;         // DecodeStatusReply
    uint8_t maxFrequency;   // DecodeMaxFrequencyReply
    uint8_t single;         // DecodeFrequencyRequest and DecodeRecordsAvailableReply
  };
  const uint8_t ok = kErrorNone;
  const uint8_t size = kErrorDoublePeakReplySize;
  const uint8_t data = kErrorDoublePeakReplyData;
  // A status reply must be exactly one word, and only then is a non-zero status a data error. The
  // maximum-frequency decoder reads the status as soon as one word is there, so a non-zero status
  // is a data error even when the maximum is missing, while status 0 needs exactly two words. The
  // single-value decoders take exactly one word of any value.
  const Case cases[] = {
      {"empty", {}, size, size, size},
      {"three bytes", {0, 0, 0}, size, size, size},
      {"status 0", Int32s({0}), ok, size, ok},
      {"status 1", Int32s({1}), data, data, ok},
      {"status -1 and a maximum", Int32s({-1, 900}), size, data, size},
      {"status 0 and a maximum", Int32s({0, 900}), size, ok, size},
      {"status 0, maximum and one more byte", Int32s({0, 900}, 1), size, size, size},
      {"status 0 and half a maximum", Int32s({0}, 2), size, size, size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeStatusReply(c.data), c.status);
    int32_t maximum = -7;
    EXPECT_EQ(DecodeMaxFrequencyReply(c.data, maximum), c.maxFrequency);
    // The output is written only on success; otherwise it keeps its -7.
    EXPECT_EQ(maximum, c.maxFrequency == ok ? 900 : -7);
    // Both single-value decoders share this variable and one expected code.
    int32_t value = -7;
    EXPECT_EQ(DecodeFrequencyRequest(c.data, value), c.single);
    EXPECT_EQ(DecodeRecordsAvailableReply(c.data, value), c.single);
  }
}

// A good records reply for `count` records: status 0, records whose bytes
// count up, results 111 and -222.
std::vector<uint8_t> RecordsReply(uint16_t count) {
  // Layout: a status word, count records, then two result words; three records give 4 + 48 + 8 =
  // 60 bytes.
  std::vector<uint8_t> data = Int32s({0});
  // Byte values wrap at 256, so long replies repeat the pattern.
  for (size_t i = 0; i < size_t{count} * sizeof(FifoMeasurement); ++i) data.push_back(static_cast<uint8_t>(i));
  const auto results = Int32s({111, -222});
  data.insert(data.end(), results.begin(), results.end());
  return data;
}

TEST(DoublePeakReplies, RecordsComeOnlyWithTheExactSize) {
  constexpr uint16_t kWanted = 3;
  const std::vector<uint8_t> good = RecordsReply(kWanted);
  ASSERT_EQ(good.size(), kWanted * 16U + 12U);
  std::array<FifoMeasurement, kWanted> records{};
  int32_t first = 0;
  int32_t second = 0;
  ASSERT_EQ(DecodeRecordsReply(good, kWanted, records.data(), first, second), kErrorNone);
  // The records are copied unchanged from just after the status word.
  EXPECT_EQ(std::memcmp(records.data(), good.data() + 4, sizeof records), 0);
  EXPECT_EQ(first, 111);
  EXPECT_EQ(second, -222);

  // Every other length of an otherwise good reply: wrong size, nothing written.
  for (size_t length = 0; length < good.size() + 20; ++length) {
    if (length == good.size()) continue;
    SCOPED_TRACE(length);
    std::vector<uint8_t> data = good;
    data.resize(length);
    std::array<FifoMeasurement, kWanted> untouched{};
    // The 0x5A fill and the values 5 and 6 are the markers checked below.
    std::memset(untouched.data(), 0x5A, sizeof untouched);
    int32_t a = 5;
    int32_t b = 6;
    EXPECT_EQ(DecodeRecordsReply(data, kWanted, untouched.data(), a, b), kErrorDoublePeakReplySize);
    EXPECT_EQ(untouched[0].Tag, 0x5A);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
  }
}

TEST(DoublePeakReplies, AFailingStatusWinsOverTheSize) {
  struct Case {
    int32_t status;
    size_t extraBytes;
    uint8_t code;
  };
  // Each case is a status, the bytes after it and the expected code: status 14 with 100 extra
  // bytes still gives 36 = 28 + 8, and an unknown status gives kErrorUnknown whatever the length.
  const Case cases[] = {{6, 0, 28}, {15, 0, 37}, {14, 100, 36}, {16, 0, kErrorUnknown}, {-3, 3, kErrorUnknown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    FifoMeasurement record{};
    int32_t first = 0;
    int32_t second = 0;
    EXPECT_EQ(DecodeRecordsReply(Int32s({c.status}, c.extraBytes), 1, &record, first, second), c.code);
  }
}

TEST(DoublePeakReplies, TheLargestRecordsReplyFitsTheSizeField) {
  // 4095 records of 16 bytes plus 12 is 65532 bytes, just under the 0xFFFF limit of the size
  // field.
  ASSERT_EQ(kMaxRecordsPerReply, 4095U);
  const auto count = static_cast<uint16_t>(kMaxRecordsPerReply);
  const std::vector<uint8_t> data = RecordsReply(count);
  ASSERT_LE(data.size(), 0xFFFFU);
  std::vector<FifoMeasurement> records(count);
  int32_t first = 0;
  int32_t second = 0;
  EXPECT_EQ(DecodeRecordsReply(data, count, records.data(), first, second), kErrorNone);
  // The last result decoding correctly shows the reply was read through to its end.
  EXPECT_EQ(second, -222);
}

}  // namespace
}  // namespace fifo
