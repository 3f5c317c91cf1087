// What a line lost between the probe and the job, told apart from what the
// probe itself found nothing at.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "scanner/scan_losses.h"

namespace scanner {
namespace {

// The lens's measuring range used by every case; the boundary cases below sit 0.0004 outside it
// and must still count as unspoiled, while 4.5 is far enough out to be spoiled.
constexpr float kDistanceMin = 2.0F;
constexpr float kDistanceMax = 3.0F;

// Snr and Total are fixed, so only the distance and BitSet vary between cases; a BitSet of 0 is
// the valid status, and the cases use 1 and 255 for the probe's out of range and the filter's
// rejection.
FifoMeasurement Record(float distance, std::uint8_t bitSet = 0) {
  FifoMeasurement record{};
  record.Distance = distance;
  record.Snr = 512;
  record.Total = 12000;
  record.BitSet = bitSet;
  return record;
}

// The station's way of spoiling a record: the distance's top byte damaged.
float WithTopByteSpoiled(float distance) {
  // The mask leaves the sign bit and the low three bytes alone but flips exponent bits, so the
  // value moves by many orders of magnitude, far outside the lens's range.
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(distance) ^ 0x5A000000U);
}

// The microscope flag turns on trustRejected; the cases check that this changes neither verdict
// for a rejected or a damaged record.
PointContext Lens1(bool microscope = false) {
  PointContext context;
  context.distanceMin = kDistanceMin;
  context.distanceMax = kDistanceMax;
  context.trustRejected = microscope;
  return context;
}

TEST(ScanLossesTest, ASpoiledRecordIsNeitherAHeightNorTheProbesOutOfRange) {
  struct Case {
    const char* name;
    FifoMeasurement record;
    bool microscope;
    bool spoiled;
  };
  const Case cases[] = {
      {"inside the range", Record(2.5F), false, false},
      {"pinned at the far end", Record(kDistanceMax), false, false},
      {"a noise's width past the far end", Record(3.0004F), false, false},
      {"a noise's width before the near end", Record(1.9996F), false, false},
      {"the probe's own out of range", Record(0.0F, 1), false, false},
      {"the filter's rejection", Record(2.5F, 255), false, false},
      {"rejected, on the microscope", Record(0.0F, 1), true, false},
      {"top byte damaged", Record(WithTopByteSpoiled(2.5F)), false, true},
      {"top byte damaged, on the microscope", Record(WithTopByteSpoiled(2.5F)), true, true},
      {"valid status, distance 0", Record(0.0F), false, true},
      {"far beyond the far end", Record(4.5F), false, true},
      {"not a number", Record(std::numeric_limits<float>::quiet_NaN()), false, true},
      {"infinite", Record(std::numeric_limits<float>::infinity()), false, true},
  };
  // Only spoiled records are also checked against RecordIsMeasured, because an unspoiled record
  // the probe flagged is not a height either.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RecordIsSpoiled(c.record, Lens1(c.microscope)), c.spoiled);
    if (c.spoiled) {
      EXPECT_FALSE(RecordIsMeasured(c.record, Lens1(c.microscope))) << "never a height either";
    }
  }
}

TEST(ScanLossesTest, ALinesGapsAreDroppedBeforeItsLastRecordAndTimedOutAfter) {
  const FifoMeasurement good = Record(2.5F);
  const FifoMeasurement spoiled = Record(WithTopByteSpoiled(2.5F));
  const FifoMeasurement nothing = Record(0.0F, 1);
  // Stands in the slot of a record that never came; the delivered flags, not the record, tell
  // LineLosses which slots arrived.
  const FifoMeasurement undelivered = UndeliveredRecord(kDistanceMax);
  struct Case {
    const char* name;
    std::vector<FifoMeasurement> records;
    std::vector<std::uint8_t> delivered;
    ScanLosses expected;
    bool laterArrived = false;
  };
  // Gaps before the line's last delivered record count as dropped and gaps after it as timed out,
  // unless laterArrived says a record beyond the line came. Spoiled records are counted even when
  // delivered, and the probe's own misses are no loss.
  const Case cases[] = {
      {"whole line", {good, good, good, good}, {1, 1, 1, 1}, {}},
      {"no surface is no loss", {good, nothing, nothing, good}, {1, 1, 1, 1}, {}},
      {"two skipped", {good, undelivered, undelivered, good}, {1, 0, 0, 1}, {.dropped = 2}},
      {"stream went quiet", {good, good, undelivered, undelivered}, {1, 1, 0, 0}, {.timedOut = 2}},
      {"nothing arrived", {undelivered, undelivered, undelivered}, {0, 0, 0}, {.timedOut = 3}},
      {"first one lost, the rest came", {undelivered, good, good}, {0, 1, 1}, {.dropped = 1}},
      {"last one skipped by a record past the line", {good, good, undelivered}, {1, 1, 0}, {.dropped = 1}, true},
      {"all three kinds",
       {good, undelivered, spoiled, undelivered},
       {1, 0, 1, 0},
       {.dropped = 1, .timedOut = 1, .spoiled = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Any must agree with BadPoints being non-zero.
    const ScanLosses losses = LineLosses(c.records, c.delivered, Lens1(), c.laterArrived);
    EXPECT_EQ(losses, c.expected);
    EXPECT_EQ(losses.Any(), c.expected.BadPoints() != 0);
  }
}

TEST(ScanLossesTest, TheTextCountsLostRecordsAndSpoiledOnes) {
  // += adds field by field, giving 6 dropped; 6 + 7 = 13 records lost, and 13 + 3 spoiled = 16 bad
  // points.
  ScanLosses losses{.dropped = 5, .timedOut = 7, .spoiled = 3};
  losses += ScanLosses{.dropped = 1};
  EXPECT_EQ(LossesText(losses), "records lost: 13 (6 dropped, 7 timed out), spoiled: 3");
  EXPECT_EQ(losses.BadPoints(), 16);
}

}  // namespace
}  // namespace scanner
