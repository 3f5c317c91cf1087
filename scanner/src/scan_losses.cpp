/*
 * Counts the records a scan lost. In each line, empty slots before the last slot a record reached
 * are dropped and those after it timed out, while delivered records that RecordIsSpoiled rejects
 * are spoiled. The counts add up over lines and runs and become a status text.
 */
#include "scanner/scan_losses.h"

namespace scanner {

ScanLosses& ScanLosses::operator+=(const ScanLosses& other) {
  dropped += other.dropped;
  timedOut += other.timedOut;
  spoiled += other.spoiled;
  return *this;
}

ScanLosses LineLosses(std::span<const FifoMeasurement> records, std::span<const std::uint8_t> delivered,
                      const PointContext& context, bool laterArrived) {
  ScanLosses losses;
  // If a record arrived beyond the line, every empty slot counts as dropped. For example, flags
  // 1,0,1,0,0 give end 3: slot 1 is dropped and slots 3 and 4 timed out.
  std::size_t end = laterArrived ? delivered.size() : 0;  // one past the last slot a record reached
  for (std::size_t k = end; k < delivered.size(); ++k) {
    if (delivered[k] != 0) end = k + 1;
  }
  for (std::size_t k = 0; k < delivered.size(); ++k) {
    if (delivered[k] == 0) {
      ++(k < end ? losses.dropped : losses.timedOut);
    } else if (k < records.size() && RecordIsSpoiled(records[k], context)) {
      ++losses.spoiled;
    }
  }
  return losses;
}

std::string LossesText(const ScanLosses& losses) {
  return "records lost: " + std::to_string(losses.dropped + losses.timedOut) + " (" +
         std::to_string(losses.dropped) + " dropped, " + std::to_string(losses.timedOut) +
         " timed out), spoiled: " + std::to_string(losses.spoiled);
}

}  // namespace scanner
