/*
 * Turns probe records into stored job points: RecordIsMeasured decides whether a record's distance
 * counts as a height, StorePoint fills one grid slot with height, SNR percent, total and, when the
 * data flags ask, X and Y positions, and StoreLine walks a line's columns through RecordForColumn.
 * AxisPosition keeps its wrap count, last counter and origin in the caller's EncoderTrack, so a
 * run's lines must be stored in order through one track for the wraps to be counted right.
 */
#include "scanner/point_store.h"

#include <cmath>

#include "scanner/scan_plan.h"

namespace scanner {
namespace {

// Highest SNR taken from the probe; larger values are clamped to it before the percent is worked
// out.
constexpr std::uint16_t kMaxProbeSnr = 1023;

// Span of the 16-bit encoder counter.
constexpr std::int32_t kCounterRange = 65536;

// One axis's position from a record's counter: counted on across wraps,
// scaled to mm when the encoder's resolution is known, and taken from the
// origin when the axis runs towards + (that line is stored from its last
// record backwards, so its counter falls along the grid).
float AxisPosition(std::uint16_t pulse, int direction, float pulsesPerMM, std::uint16_t edges,
                   bool extendedExports, std::int32_t& wraps, std::uint16_t& lastPulse, bool& seen,
                   float& origin, bool latch) {
  // A jump of more than half the counter span between records counts as a wrap: last 65530 and now
  // 5 give step -65525, so wraps rises and the value becomes 65541.
  if (seen) {
    const std::int32_t step = std::int32_t{pulse} - std::int32_t{lastPulse};
    if (step < -kCounterRange / 2) ++wraps;
    if (step > kCounterRange / 2) --wraps;
  }
  seen = true;
  lastPulse = pulse;
  double value = static_cast<double>(wraps) * kCounterRange + pulse;
  if (pulsesPerMM != 0) {
    // Four counts per pulse when edges is zero or extendedExports is set, otherwise one: counter
    // 2000 at 400 pulses per mm reads 20 mm with the factor 4.
    const double edgesPerPulse = (edges == 0 || extendedExports) ? 4.0 : 1.0;
    value = value * edgesPerPulse / static_cast<double>(pulsesPerMM);
  }
  float position = static_cast<float>(value);
  if (direction > 0) {
    // A latched record sets the origin to its own position, so it reads 0 and later records read
    // the origin minus their position.
    if (latch) origin = position;
    position = origin - position;
  }
  return position;
}

}  // namespace

// A record counts only if one of its five fields is nonzero, its BitSet is zero unless
// trustRejected is set, and its distance lies strictly between the range ends; an all-zero record
// never counts.
bool RecordIsMeasured(const FifoMeasurement& record, const PointContext& context) {
  const bool carriesSomething = record.Distance != 0 || record.Snr != 0 || record.Sat != 0 ||
                                record.Total != 0 || record.BitSet != 0;
  // Comparisons with a NaN are false, so a distance or a range end that is
  // not a number leaves the point bad.
  const bool insideRange =
      record.Distance > context.distanceMin && record.Distance < context.distanceMax;
  return carriesSomething && (record.BitSet == 0 || context.trustRejected) && insideRange;
}

// Only records with BitSet zero can be spoiled, by a NaN distance or one beyond either range end
// by more than the span: with range 10..50, -31 and 91 are spoiled, 85 is not.
bool RecordIsSpoiled(const FifoMeasurement& record, const PointContext& context) {
  if (record.BitSet != 0) return false;
  const float distance = record.Distance;
  const float spanMm = context.distanceMax - context.distanceMin;
  return std::isnan(distance) || distance < context.distanceMin - spanMm ||
         distance > context.distanceMax + spanMm;
}

// Integer scaling by 100/1024 after clamping: 512 gives 50 and 1023 gives 99, so 100 is never
// reached.
std::uint8_t SnrPercent(std::uint16_t snr) {
  const std::uint32_t probe = snr > kMaxProbeSnr ? kMaxProbeSnr : snr;
  return static_cast<std::uint8_t>(probe * 100U / 1024U);
}

// Distance far past the maximum and BitSet 255 make RecordIsMeasured reject the record and keep
// RecordIsSpoiled from flagging it.
FifoMeasurement UndeliveredRecord(float distanceMax) {
  FifoMeasurement record{};
  record.Distance = distanceMax + 1e10F;
  record.BitSet = 255;
  return record;
}

void StorePoint(jobfile::TJob& job, std::size_t g, const FifoMeasurement& record,
                const PointContext& context, EncoderTrack& track, bool latchX, bool latchY) {
  // Height is measured down from the range's far end, distanceMax minus distance; a rejected
  // record stores kBadZ.
  job.Z[g] = RecordIsMeasured(record, context) ? context.distanceMax - record.Distance
                                               : jobfile::kBadZ;
  job.Snr[g] = SnrPercent(record.Snr);
  job.Total[g] = record.Total;
  if ((job.DataFlags & jobfile::kDataX) != 0) {
    job.X[g] = AxisPosition(record.PulseX, context.xDirection, context.xPulsesPerMM,
                            context.xEdges, context.extendedExports, track.XWraps,
                            track.LastPulseX, track.XSeen, track.XOrigin, latchX);
  }
  if ((job.DataFlags & jobfile::kDataY) != 0) {
    job.Y[g] = AxisPosition(record.PulseY, context.yDirection, context.yPulsesPerMM,
                            context.yEdges, context.extendedExports, track.YWraps,
                            track.LastPulseY, track.YSeen, track.YOrigin, latchY);
  }
}

void StoreLine(jobfile::TJob& job, std::int32_t line, std::span<const FifoMeasurement> records,
               const PointContext& context, EncoderTrack& track) {
  // Writes nothing when PointsX is zero or below or the line has fewer records than PointsX.
  if (job.PointsX <= 0 || records.size() < static_cast<std::size_t>(job.PointsX)) return;
  const std::size_t first = static_cast<std::size_t>(line) * static_cast<std::size_t>(job.PointsX);
  for (std::int32_t column = 0; column < job.PointsX; ++column) {
    const std::int32_t record = RecordForColumn(column, job.PointsX, context.xDirection);
    StorePoint(job, first + static_cast<std::size_t>(column),
               records[static_cast<std::size_t>(record)], context, track, column == 0,
               line == 0 && column == 0);
  }
}

}  // namespace scanner
