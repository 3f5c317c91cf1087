/*
 * Reads the blocks of a checked BlockPlan into the job's arrays, in a fixed order. Each array goes
 * through ReadArray, which reads in pieces, fixes the byte order and lets a per-type step clean
 * the values: heights become bad points, and X and Y are checked afterwards for finite values.
 * Line results are decoded from 8-byte records. A failed read is reported as FileTruncated with
 * the byte offset it happened at.
 */
#include "data_blocks.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "jobfile/version_table.h"
#include "little_endian.h"

namespace jobfile::detail {
namespace {

// The plan was checked against Size() beforehand, so a failure here means the file shrank or the
// system could not read it.
Error ReadError(const std::string& failure, std::uint64_t offset) {
  return DamagedFile(ErrorCode::FileTruncated, "reading at byte " + std::to_string(offset) +
                                                   " failed: " + failure,
                     offset);
}

// Reads a block through a small buffer that stays in the cache: each piece
// is put into this machine's byte order and handed to `prepare` while it is
// hot, then appended to the array, which is allocated once at its final
// size and written only once.
template <class T, class Prepare>
Status ReadArray(ByteSource& source, const BlockSpan& span, std::vector<T>& into,
                 Prepare prepare) {
  static_assert(std::is_trivially_copyable_v<T>);
  constexpr std::size_t kPieceBytes = 256 * 1024;
  // Trailing bytes that do not fill a whole value are ignored. For example, 1,000,000 floats use
  // pieces of 65,536 values, giving 16 reads.
  const auto count = static_cast<std::size_t>(span.bytes / sizeof(T));
  std::vector<T> values;
  values.reserve(count);
  // max(1, …) keeps the buffer non-empty when count is 0.
  std::vector<T> piece(std::max<std::size_t>(1, std::min(count, kPieceBytes / sizeof(T))));
  std::string failure;
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(piece.size(), count - done);
    const std::uint64_t offset = span.offset + done * sizeof(T);
    const std::span<T> part(piece.data(), n);
    if (!source.ReadAt(offset, std::as_writable_bytes(part), failure)) {
      return ReadError(failure, offset);
    }
    // RawRecord values are copied exactly as stored, with no byte-order change.
    if constexpr (!std::is_same_v<T, RawRecord>) FixByteOrder(part);
    prepare(part);
    values.insert(values.end(), part.begin(), part.end());
    done += n;
  }
  // The target array is replaced only on success; after a failure the job keeps its previous
  // contents.
  into = std::move(values);
  return {};
}

template <class T>
Status ReadArray(ByteSource& source, const BlockSpan& span, std::vector<T>& into) {
  return ReadArray(source, span, into, [](std::span<T>) {});
}

// Heights that cannot be measurements become bad points.
Status ReadHeights(ByteSource& source, const BlockSpan& span, std::int32_t versionIndex,
                   std::vector<float>& into) {
  // Early scanners marked a failed point with any height below -0.9999.
  const bool negativeMeansBad = versionIndex <= kVersionLastNegativeBad;
  return ReadArray(source, span, into, [negativeMeansBad](std::span<float> part) {
    for (float& value : part) {
      // The comparison is done in double. For example, -1.0 in a version 109 file becomes kBadZ,
      // while in a version 110 file it is kept.
      if (!std::isfinite(value) || (negativeMeansBad && static_cast<double>(value) < -0.9999)) {
        value = kBadZ;
      }
    }
  });
}

Status CheckCoordinates(const std::vector<float>& values, const BlockSpan& span,
                        std::string_view name) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The reported offset is that of the first bad value, e.g. index 3 lies at span.offset + 12.
    if (!std::isfinite(values[i])) {
      return DamagedFile(ErrorCode::NotANumber,
                         std::string(name) + " value " + std::to_string(i) + " is not a finite number",
                         span.offset + i * sizeof(float));
    }
  }
  return {};
}

Status ReadLines(ByteSource& source, const BlockSpan& span, std::vector<LineResult>& into) {
  // The whole line block is read in one call rather than in pieces.
  std::vector<std::byte> bytes(static_cast<std::size_t>(span.bytes));
  std::string failure;
  if (!source.ReadAt(span.offset, bytes, failure)) return ReadError(failure, span.offset);
  // Each 8-byte record holds Distance at +0 and Tolerance at +4, both little-endian floats.
  std::vector<LineResult> lines(bytes.size() / 8);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].Distance = LoadLittle<float>(bytes.data() + i * 8);
    lines[i].Tolerance = LoadLittle<float>(bytes.data() + i * 8 + 4);
  }
  into = std::move(lines);
  return {};
}

}  // namespace

Status ReadBlocks(ByteSource& source, const BlockPlan& plan, const ProgressStep& progress,
                  TJob& job) {
  // `step` counts the eight block positions, 1 to 8, whether or not each block is present; an
  // empty progress is never called.
  int step = 0;
  auto stepDone = [&] {
    if (progress) progress(++step);
  };
  auto read = [&](Block block, auto& into) -> Status {
    const BlockSpan& span = plan[block];
    // An absent block leaves its array as it was.
    if (!span.present) return {};
    return ReadArray(source, span, into);
  };

  // Heights do not go through `read` because their cleaning depends on the job's version, which
  // must already be set.
  if (plan[Block::Z].present) {
    if (Status s = ReadHeights(source, plan[Block::Z], job.VersionIndex, job.Z); !s) return s;
  }
  stepDone();
  if (Status s = read(Block::Snr, job.Snr); !s) return s;
  stepDone();
  if (Status s = read(Block::Total, job.Total); !s) return s;
  stepDone();
  if (Status s = read(Block::RawA, job.RawA); !s) return s;
  stepDone();
  if (Status s = read(Block::RawB, job.RawB); !s) return s;
  stepDone();
  if (Status s = read(Block::X, job.X); !s) return s;
  if (Status s = CheckCoordinates(job.X, plan[Block::X], "X"); !s) return s;
  // The last X value is taken only after CheckCoordinates has confirmed it is finite.
  if (job.ScanTableKind == kKindTimeSeries && !job.X.empty()) job.LengthX = job.X.back();
  stepDone();
  if (Status s = read(Block::Y, job.Y); !s) return s;
  if (Status s = CheckCoordinates(job.Y, plan[Block::Y], "Y"); !s) return s;
  stepDone();
  if (plan[Block::Line].present) {
    if (Status s = ReadLines(source, plan[Block::Line], job.LineData); !s) return s;
  }
  stepDone();
  return {};
}

}  // namespace jobfile::detail
