// Several scans of the same grid become one: per point the scan with the
// best SNR, the average of the good scans, or a weighted sum whose weights
// per column come from a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobfile/job.h"

namespace scanner {

// The point arrays of one scan, kept until the scans are merged. Arrays
// the job does not hold stay empty.
struct ScanCopy {
  std::vector<float> Z;
  std::vector<std::uint8_t> Snr;
  std::vector<std::uint16_t> Total;
  std::vector<float> X;
  std::vector<float> Y;
  std::vector<jobfile::RawRecord> RawA;
  std::vector<jobfile::RawRecord> RawB;
};

ScanCopy CopyOfScan(const jobfile::TJob& job);

// One weight 0..9 per scan for every column.
struct ScanWeights {
  std::int32_t columns = 0;
  std::int32_t scans = 0;
  std::vector<std::uint8_t> weights;  // column * scans + scan
  std::uint8_t At(std::int32_t column, std::int32_t scan) const {
    return weights[static_cast<std::size_t>(column) * static_cast<std::size_t>(scans) +
                   static_cast<std::size_t>(scan)];
  }
};

// The weights file's text: `columns` rows, each of `scans` single digits
// separated by one character (any but a line end), each row ending with
// CR LF (a bare LF is taken too; the last row's end may be missing).
// Anything after the last row's line end is ignored. Nothing when the text holds
// fewer rows, a row with another number of weights, or a weight that is
// not a digit.
std::optional<ScanWeights> ParseScanWeights(std::string_view text, std::int32_t columns,
                                            std::int32_t scans);

struct WeightsRead {
  std::optional<ScanWeights> weights;
  std::string error;  // for an error box, when there are no weights
};

// Reads and parses the weights file; a file that is missing, unreadable or
// malformed gives the same error text, naming the file.
WeightsRead ReadScanWeights(const std::filesystem::path& file, std::int32_t columns,
                            std::int32_t scans);

// Merges scans (each holding the job's N = PointsX x PointsY points in
// every array the job holds) into the job's arrays by method
// (jobfile::kBest*). Snr: per point the scan with the highest SNR, the
// earliest on ties, gives every value of the point. Average: heights, SNR
// and totals averaged over the scans where the point is good (a point bad
// in every scan stays bad with SNR and total 0), raw samples over all
// scans, X and Y from the last scan. File: needs weights; heights, SNR and
// totals are the weighted mean over the scans where the point is good (a
// point whose good scans weigh 0 in all is bad with SNR and total 0), raw
// samples the weighted mean over all scans. Integer values are truncated
// means.
// Any other method, or no scans, changes nothing.
void MergeScans(jobfile::TJob& job, const std::vector<ScanCopy>& scans, std::uint8_t method,
                const ScanWeights* weights);

}  // namespace scanner
