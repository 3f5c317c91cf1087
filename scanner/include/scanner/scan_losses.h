// What a scan lost between the probe and the job: records that never
// reached their line and records that arrived spoiled. A point the probe
// measured and found nothing at (no surface, out of the lens's range, a
// record the filter rejected) is the part's truth, not a loss; a point
// left bad by a lost or spoiled record is a hole the scan made itself,
// and a run that has one did not measure the whole grid.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fifo/fifo.h"
#include "scanner/point_store.h"

namespace scanner {

struct ScanLosses {
  // Records that never arrived while a later one of the same line did
  // (the probe's FIFO overflowed, the link lost them).
  std::int64_t dropped = 0;
  // Records still missing when the line ended: the stream went quiet for
  // its time-out, the buffered run collected fewer, the upload or a
  // single read failed. (A line's last records dropped look the same: the
  // stage has stopped, no later record comes to show the gap.)
  std::int64_t timedOut = 0;
  // Records that arrived valid by their status byte but whose distance is
  // no reading of the lens (not a number, or outside its range rather than
  // pinned at an end): damaged on the way.
  std::int64_t spoiled = 0;

  // Each lost or spoiled record leaves its own point bad.
  std::int64_t BadPoints() const { return dropped + timedOut + spoiled; }
  bool Any() const { return BadPoints() != 0; }
  ScanLosses& operator+=(const ScanLosses& other);
  bool operator==(const ScanLosses&) const = default;
};

// The losses of one line: records[k] is what slot k holds, delivered[k]
// whether a record reached it (both as long as the line); laterArrived: a
// record beyond the line's last slot arrived (a stream runs on past the
// line), so every gap was skipped over.
ScanLosses LineLosses(std::span<const FifoMeasurement> records, std::span<const std::uint8_t> delivered,
                      const PointContext& context, bool laterArrived = false);

// "records lost: 12 (5 dropped, 7 timed out), spoiled: 3"
std::string LossesText(const ScanLosses& losses);

}  // namespace scanner
