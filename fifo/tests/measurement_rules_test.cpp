/*
 * Checks four host-side rules without a controller: how a pulse count is split into a step and a
 * divider, how one-byte record tags become running record indices, how measurement filters are
 * checked and applied to records, and how a lens record is reordered for the controller. Each rule
 * is tested on its own as a free function or small object, except the filter, which is set and
 * applied on a TFifoLoad that is never initialised.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "fifo_load.h"
#include "measurement_rules.h"

namespace fifo {
namespace {

TEST(PulseDivider, FirstStepWhoseDividerFitsWins) {
  struct Case {
    int32_t pulses;
    int32_t step;
    int32_t divider;
  };
  // The divider must not exceed 2047: 2047 fits with step 1, 2048 needs step 2 for 1024; 5000
  // takes step 4 for 1250 because 2500 is too big and 3 does not divide it; the prime 4099 divides
  // only by itself, giving step 4099 and divider 1.
  const Case cases[] = {{5000, 4, 1250}, {1000, 1, 1000}, {2047, 1, 2047}, {2048, 2, 1024},
                        {4099, 4099, 1},  // a prime above 2047
                        {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pulses);
    const auto found = FindPulseDivider(c.pulses);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->step, c.step);
    EXPECT_EQ(found->divider, c.divider);
  }
  // Zero and negative counts have no divider.
  for (const int32_t impossible : {0, -5000}) {
    SCOPED_TRACE(impossible);
    EXPECT_FALSE(FindPulseDivider(impossible).has_value());
  }
}

TEST(StreamIndexer, TagsCountTheRecordsInBetween) {
  struct Case {
    const char* name;
    std::vector<uint8_t> tags;
    std::vector<int32_t> indices;
  };
  // Indices advance by the forward distance between tags modulo 256; 250 then 3 is a distance of
  // 9, so 251 is followed by 260.
  const Case cases[] = {
      {"consecutive from zero", {0, 1, 2}, {1, 2, 3}},
      {"a gap of two lost records", {0, 1, 2, 5}, {1, 2, 3, 6}},
      {"wrap-around stays consecutive", {253, 254, 255, 0, 1}, {254, 255, 256, 257, 258}},
      {"the first record is its tag plus one", {7, 8}, {8, 9}},
      {"a gap across the wrap", {250, 3}, {251, 260}},
      // A zero after a gap is taken as the next record, and the count
      // goes on from the tag before it.
      {"zero after a gap counts one", {3, 0, 5}, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamIndexer indexer;
    std::vector<int32_t> indices;
    for (const uint8_t tag : c.tags) indices.push_back(indexer.Advance(tag));
    EXPECT_EQ(indices, c.indices);
  }
}

TEST(MeasurementFilter, BoundsAreCheckedAndIncluded) {
  struct Case {
    const char* name;
    uint8_t kind;
    uint16_t low;
    uint16_t high;
    bool accepted;
  };
  // Bounds allowed: up to 1023 for SNR (kind 1), up to 32767 for total (kind 2), low not above
  // high, equal bounds allowed; any other kind is accepted whatever its bounds.
  const Case cases[] = {{"SNR full range", 1, 0, 1023, true},     {"SNR above 1023", 1, 0, 1024, false},
                        {"SNR low above high", 1, 10, 9, false},  {"SNR one value", 1, 500, 500, true},
                        {"total full range", 2, 0, 32767, true}, {"total above 32767", 2, 0, 32768, false},
                        {"any other kind", 0, 9, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFifoLoad load;
    load.ErrorCode = kErrorNone;
    EXPECT_EQ(load.SetMeasurementFilter(c.kind, c.low, c.high), c.accepted);
    EXPECT_EQ(load.ErrorCode, c.accepted ? kErrorNone : kErrorParameters);
  }

  TFifoLoad load;
  ASSERT_TRUE(load.SetMeasurementFilter(1, 0, 1023));
  ASSERT_TRUE(load.SetMeasurementFilter(2, 100, 200));
  struct Record {
    uint16_t snr;
    uint16_t total;
    uint8_t bitSet;
  };
  // Both filters apply together and their bounds are inclusive: SNR 1023 passes and 1024 is marked
  // 255; totals 100 and 200 pass, 99 and 201 are marked.
  const Record records[] = {{1023, 150, 0}, {1024, 150, 255}, {0, 100, 0},
                            {0, 200, 0},    {0, 99, 255},     {0, 201, 255}};
  for (const Record& r : records) {
    SCOPED_TRACE(::testing::Message() << r.snr << "/" << r.total);
    FifoMeasurement record{};
    record.Snr = r.snr;
    record.Total = r.total;
    load.FilterRecord(record);
    EXPECT_EQ(record.BitSet, r.bitSet);
  }
  ASSERT_TRUE(load.SetMeasurementFilter(0, 0, 0));
  FifoMeasurement outside{};
  outside.Snr = 5000;
  load.FilterRecord(outside);
  // Total 0 is below the earlier 100 to 200 range yet stays unmarked, so setting kind 0 lifts both
  // earlier filters.
  EXPECT_EQ(outside.BitSet, 0);
}

TEST(LensOrder, EveryFieldGoesMostSignificantByteFirst) {
  std::array<uint8_t, kLensRecordSize> record{};
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i);
  const float one = 1.0F;
  std::memcpy(record.data() + 8, &one, sizeof one);  // 00 00 80 3F
  // 32-bit fields are reversed whole, e.g. bytes 4, 5, 6, 7 become 7, 6, 5, 4; at 16 and 148 each
  // 16-bit word is swapped, so 16, 17, 18, 19 become 17, 16, 19, 18.
  const auto wire = LensToControllerOrder(record.data());
  struct Case {
    size_t offset;
    std::array<uint8_t, 4> bytes;
  };
  const Case cases[] = {
      {8, {0x3F, 0x80, 0x00, 0x00}},        // a float of the working range
      {4, {7, 6, 5, 4}},                    // 32-bit field
      {16, {17, 16, 19, 18}},               // two 16-bit words
      {72, {75, 74, 73, 72}},               {88, {91, 90, 89, 88}},
      {124, {127, 126, 125, 124}},          {144, {147, 146, 145, 144}},
      {148, {149, 148, 151, 150}},          // after the last 32-bit field: words again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ((std::array<uint8_t, 4>{wire[c.offset], wire[c.offset + 1], wire[c.offset + 2],
                                      wire[c.offset + 3]}),
              c.bytes);
  }
}

}  // namespace
}  // namespace fifo
