// One probe record becomes one grid point of the job: its height (or the
// bad mark), SNR and total signal, and, when the job keeps them, its X and
// Y positions from the encoder pulses in the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fifo/fifo.h"
#include "jobfile/job.h"

namespace scanner {

// The encoders' 16-bit counters wrap; positions are counted on across the
// wraps seen so far. Between two points stored one after the other the
// counter moves far less than half its range, so a jump of more than half
// the range is a wrap: downwards one turn on, upwards one turn back,
// whichever way the encoder counts as the stage runs. The origins are
// latched from the first point of a line (X) and of a scan (Y) and stay
// until latched again (zero at program start).
struct EncoderTrack {
  std::int32_t XWraps = 0;
  std::int32_t YWraps = 0;
  std::uint16_t LastPulseX = 0;
  std::uint16_t LastPulseY = 0;
  bool XSeen = false;  // LastPulseX holds a point's counter
  bool YSeen = false;
  float XOrigin = 0;  // mm
  float YOrigin = 0;  // mm

  // Before a line (X) or a scan (Y): no counter seen, no wraps.
  void RestartX() {
    XWraps = 0;
    XSeen = false;
  }
  void RestartY() {
    YWraps = 0;
    YSeen = false;
  }
};

// What a record's meaning depends on besides the record.
struct PointContext {
  float distanceMin = 0;      // mm, lower end of the lens's range
  float distanceMax = 0;      // mm, upper end of the lens's range: height = distanceMax - distance
  bool trustRejected = false;  // microscope tables take records the library's filter rejected
  int xDirection = 1;          // +1 or -1: where the line runs
  int yDirection = 1;
  float xPulsesPerMM = 0;      // 0: positions stay in pulses
  float yPulsesPerMM = 0;
  std::uint16_t xEdges = 0;    // 0: both edges counted, so a pulse is a quarter step
  std::uint16_t yEdges = 0;
  bool extendedExports = false;  // the jitter-filter firmware always counts all edges
};

// A record that carries nothing at all (every field zero) was never
// measured; one the library rejected (BitSet not 0) is bad except where
// context.trustRejected. Whatever its BitSet, a record is a height only
// when its distance lies strictly inside the lens's range:
//  - the probe finds a distance as a peak on its detector, which spans the
//    range, so a good reading lies inside it; a distance beyond either end
//    (a spoiled record: distance 0, a damaged exponent, not a number) is
//    not a measurement;
//  - a reading pinned at an end is what a peak pressed against the
//    detector's edge gives (surface beyond the range, saturated light); a
//    real surface lands on exactly that number only by a one-in-millions
//    chance, so both ends count as outside. A surface lying on an end
//    shows as a mix of good and bad points, never as a wrong height.
// A range that is empty or not a pair of numbers takes no record.
bool RecordIsMeasured(const FifoMeasurement& record, const PointContext& context);

// A record the probe marked valid (BitSet 0) whose distance is no reading
// of the lens: not a number, or further from the range than the range is
// long. A surface at an end of the range gives readings at the end or
// a noise's width past it (out of range: a bad point, but the part's
// truth); the detector spans the range, so a reading a whole range away
// was damaged on its way, and the probe never sends one.
bool RecordIsSpoiled(const FifoMeasurement& record, const PointContext& context);

// The probe's SNR 0..1023 as the job's 0..99 (larger values count as 1023).
std::uint8_t SnrPercent(std::uint16_t snr);

// What a line's records start as before the probe delivers them: a record
// that never arrives stays this and becomes a bad point.
FifoMeasurement UndeliveredRecord(float distanceMax);

// Writes grid point g of job from record: Z, Snr and Total always (they
// must hold at least g + 1 elements), X when kDataX and Y when kDataY is
// in job.DataFlags (likewise sized). latchX, latchY: this point's position
// becomes the origin of its axis when that axis runs towards +X/+Y.
void StorePoint(jobfile::TJob& job, std::size_t g, const FifoMeasurement& record,
                const PointContext& context, EncoderTrack& track, bool latchX, bool latchY);

// Writes line `line` of the grid from the line's records (at least
// job.PointsX, in the order the probe delivered them): column j takes
// record RecordForColumn(j, PointsX, context.xDirection). The X origin is
// latched at the line's first column, the Y origin at the grid's first
// point. The caller restarts the X counting before each line.
void StoreLine(jobfile::TJob& job, std::int32_t line, std::span<const FifoMeasurement> records,
               const PointContext& context, EncoderTrack& track);

}  // namespace scanner
