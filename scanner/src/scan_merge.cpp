/*
 * Merges several stored copies of a scan into the job point by point, using one of three methods:
 * the copy with the highest SNR, the mean of the copies with good heights, or a mean weighted per
 * column from a weights file. CopyOfScan takes each copy, and ParseScanWeights reads one digit per
 * column and scan from text, one line per column. MergeScans checks every array's size first and
 * leaves the job untouched when a size falls short, the method is unknown or the weights do not
 * fit.
 */
#include "scanner/scan_merge.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "safeio/input_file.h"

namespace scanner {
namespace {

constexpr std::size_t kRawSamples = jobfile::kRawRecordBytes / 2;

// memcpy reads the two bytes without any alignment demand, in host byte order.
std::uint16_t RawSample(const jobfile::RawRecord& record, std::size_t index) {
  std::uint16_t sample = 0;
  std::memcpy(&sample, record.data() + index * 2, 2);
  return sample;
}

void SetRawSample(jobfile::RawRecord& record, std::size_t index, std::uint16_t sample) {
  std::memcpy(record.data() + index * 2, &sample, 2);
}

// Each sample of a raw record as the weighted mean of the scans' samples;
// weight(k) gives scan k's weight and total their sum (0 gives zeros).
template <class Weight>
void MergeRaw(std::vector<jobfile::RawRecord>& out,
              const std::vector<ScanCopy>& scans, std::vector<jobfile::RawRecord> ScanCopy::*raw,
              std::size_t point, Weight weight, std::uint64_t total) {
  // A point missing from the output or from any scan leaves the output unchanged.
  if (out.size() <= point) return;
  for (const ScanCopy& scan : scans) {
    if ((scan.*raw).size() <= point) return;
  }
  for (std::size_t s = 0; s < kRawSamples; ++s) {
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < scans.size(); ++k) {
      sum += weight(k) * RawSample((scans[k].*raw)[point], s);
    }
    // Integer division truncates. For example, samples 100 and 103 with weight 1 each give 203/2 =
    // 101.
    SetRawSample(out[point], s, static_cast<std::uint16_t>(total != 0 ? sum / total : 0));
  }
}

template <class T>
void TakeFrom(std::vector<T>& out, const std::vector<T>& in, std::size_t point) {
  if (point < out.size() && point < in.size()) out[point] = in[point];
}

void MergeBySnr(jobfile::TJob& job, const std::vector<ScanCopy>& scans, std::size_t n) {
  for (std::size_t p = 0; p < n; ++p) {
    std::size_t best = 0;
    // Only a strictly higher SNR replaces the current best, so a tie keeps the earlier scan.
    for (std::size_t k = 1; k < scans.size(); ++k) {
      if (scans[k].Snr[p] > scans[best].Snr[p]) best = k;
    }
    const ScanCopy& from = scans[best];
    job.Z[p] = from.Z[p];
    job.Snr[p] = from.Snr[p];
    job.Total[p] = from.Total[p];
    TakeFrom(job.X, from.X, p);
    TakeFrom(job.Y, from.Y, p);
    TakeFrom(job.RawA, from.RawA, p);
    TakeFrom(job.RawB, from.RawB, p);
  }
}

void MergeByAverage(jobfile::TJob& job, const std::vector<ScanCopy>& scans, std::size_t n) {
  const auto everyScan = [](std::size_t) -> std::uint64_t { return 1; };
  for (std::size_t p = 0; p < n; ++p) {
    double z = 0;
    std::uint64_t snr = 0;
    std::uint64_t total = 0;
    std::uint32_t good = 0;
    for (const ScanCopy& scan : scans) {
      if (jobfile::IsBadZ(scan.Z[p])) continue;
      z += static_cast<double>(scan.Z[p]);
      snr += scan.Snr[p];
      total += scan.Total[p];
      ++good;
    }
    job.Z[p] = good != 0 ? static_cast<float>(z / good) : jobfile::kBadZ;
    job.Snr[p] = static_cast<std::uint8_t>(good != 0 ? snr / good : 0);
    job.Total[p] = static_cast<std::uint16_t>(good != 0 ? total / good : 0);
    // Positions are taken from the last scan. The raw records below average every scan, including
    // those whose height is bad.
    TakeFrom(job.X, scans.back().X, p);
    TakeFrom(job.Y, scans.back().Y, p);
    MergeRaw(job.RawA, scans, &ScanCopy::RawA, p, everyScan, scans.size());
    MergeRaw(job.RawB, scans, &ScanCopy::RawB, p, everyScan, scans.size());
  }
}

void MergeByWeights(jobfile::TJob& job, const std::vector<ScanCopy>& scans, std::size_t n,
                    const ScanWeights& weights) {
  const std::size_t columns = static_cast<std::size_t>(job.PointsX);
  for (std::size_t p = 0; p < n; ++p) {
    // Weights depend on the column only, so every line of the grid uses the same row of weights.
    const std::int32_t column = static_cast<std::int32_t>(p % columns);
    const auto weight = [&](std::size_t k) -> std::uint64_t {
      return weights.At(column, static_cast<std::int32_t>(k));
    };
    std::uint64_t sumWeights = 0;
    // A bad height weighed in would give a height nobody measured that
    // does not read as bad either: bad scans leave the mean, as they leave
    // the average.
    std::uint64_t goodWeights = 0;
    double z = 0;
    std::uint64_t snr = 0;
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < scans.size(); ++k) {
      const std::uint64_t w = weight(k);
      sumWeights += w;
      if (jobfile::IsBadZ(scans[k].Z[p])) continue;
      goodWeights += w;
      z += static_cast<double>(w) * static_cast<double>(scans[k].Z[p]);
      snr += w * scans[k].Snr[p];
      total += w * scans[k].Total[p];
    }
    if (goodWeights != 0) {
      job.Z[p] = static_cast<float>(z / static_cast<double>(goodWeights));
      job.Snr[p] = static_cast<std::uint8_t>(snr / goodWeights);
      job.Total[p] = static_cast<std::uint16_t>(total / goodWeights);
    } else {
      job.Z[p] = jobfile::kBadZ;
      job.Snr[p] = 0;
      job.Total[p] = 0;
    }
    // Raw samples are weighed with every scan's weight, including those the height mean left out.
    MergeRaw(job.RawA, scans, &ScanCopy::RawA, p, weight, sumWeights);
    MergeRaw(job.RawB, scans, &ScanCopy::RawB, p, weight, sumWeights);
  }
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

ScanCopy CopyOfScan(const jobfile::TJob& job) {
  return {job.Z, job.Snr, job.Total, job.X, job.Y, job.RawA, job.RawB};
}

std::optional<ScanWeights> ParseScanWeights(std::string_view text, std::int32_t columns,
                                            std::int32_t scans) {
  if (columns <= 0 || scans <= 0) return std::nullopt;
  ScanWeights result{columns, scans, {}};
  // Each weight takes at least one character, so a short file cannot make
  // the reservation larger than itself.
  result.weights.reserve(std::min(static_cast<std::size_t>(columns) * static_cast<std::size_t>(scans),
                                  text.size()));
  std::size_t at = 0;
  for (std::int32_t row = 0; row < columns; ++row) {
    for (std::int32_t k = 0; k < scans; ++k) {
      if (k > 0) {
        if (at >= text.size() || IsLineEnd(text[at])) return std::nullopt;
        ++at;  // the separator
      }
      if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
      result.weights.push_back(static_cast<std::uint8_t>(text[at] - '0'));
      ++at;
    }
    // A row ends with LF or CRLF. Only the last row may end at the end of the text, and any text
    // after it is refused.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') {
      ++at;
    } else if (at < text.size() || row + 1 < columns) {
      return std::nullopt;
    }
  }
  return result;
}

WeightsRead ReadScanWeights(const std::filesystem::path& file, std::int32_t columns,
                            std::int32_t scans) {
  WeightsRead read;
  // A line of text per column and scan; far more than that is no weights file.
  constexpr std::uint64_t kMaxWeightsBytes = 256U << 20U;
  std::string text;
  // A file that cannot be read, or that does not parse, leaves weights empty and sets the error.
  if (safeio::ReadWholeFile(file, text, kMaxWeightsBytes)) read.weights = ParseScanWeights(text, columns, scans);
  if (!read.weights) read.error = "Cannot read the measurement file \"" + file.string() + "\".";
  return read;
}

void MergeScans(jobfile::TJob& job, const std::vector<ScanCopy>& scans, std::uint8_t method,
                const ScanWeights* weights) {
  if (scans.empty() || job.PointsX <= 0 || job.PointsY <= 0) return;
  const std::size_t n =
      static_cast<std::size_t>(job.PointsX) * static_cast<std::size_t>(job.PointsY);
  if (job.Z.size() < n || job.Snr.size() < n || job.Total.size() < n) return;
  for (const ScanCopy& scan : scans) {
    if (scan.Z.size() < n || scan.Snr.size() < n || scan.Total.size() < n) return;
  }
  switch (method) {
    case jobfile::kBestSnr:
      MergeBySnr(job, scans, n);
      break;
    case jobfile::kBestAverage:
      MergeByAverage(job, scans, n);
      break;
    case jobfile::kBestFile:
      // The weights must have one row per column and one entry per scan; otherwise the job is left
      // as it was.
      if (weights != nullptr && weights->columns == job.PointsX &&
          weights->scans == static_cast<std::int32_t>(scans.size())) {
        MergeByWeights(job, scans, n, *weights);
      }
      break;
    default:
      break;
  }
}

}  // namespace scanner
