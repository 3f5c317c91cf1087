/*
 * Checks a job's grid and the layout of its data blocks before anything is read or allocated.
 * CheckGrid bounds the point counts. PlanBlocks then walks kBlockShapes in file order, gives each
 * flagged block an offset and a size, and refuses any block that runs past the end of the file.
 * CheckFinite refuses non-finite header numbers. Errors about a file carry the damaged-file
 * message, a detail and the byte offset of the problem.
 */
#include "validation.h"

#include <cmath>
#include <limits>

#include "jobfile/job.h"
#include "jobfile/job_io.h"
#include "jobfile/messages.h"
#include "header_fields.h"

namespace jobfile::detail {
namespace {

// Indexed by Block, so the order here must match the enum.
constexpr std::array<std::string_view, kBlockCount> kBlockNames = {
    "Z", "SNR", "total", "raw A", "raw B", "X", "Y", "line"};

struct BlockShape {
  std::uint8_t dataFlag;  // 0 when the block is chosen by a raw flag
  std::uint8_t rawFlag;
  std::uint64_t bytesPerElement;
  bool perLine;           // one element per line instead of per point
};

// One entry per Block, in file order. Z, X and Y hold a float per point, SNR a byte, total two
// bytes, and each raw block one record per point. The line block holds two floats per line.
constexpr std::array<BlockShape, kBlockCount> kBlockShapes = {{
    {kDataZ, 0, 4, false},
    {kDataSnr, 0, 1, false},
    {kDataTotal, 0, 2, false},
    {0, kRawA, kRawRecordBytes, false},
    {0, kRawB, kRawRecordBytes, false},
    {kDataX, 0, 4, false},
    {kDataY, 0, 4, false},
    {kDataLine, 0, sizeof(float) * 2, true},
}};

}  // namespace

std::string_view BlockName(Block block) { return kBlockNames[static_cast<std::size_t>(block)]; }

Error DamagedFile(ErrorCode code, std::string detail, std::uint64_t offset) {
  return Error{code, std::string(kNotJobFileMessage), std::move(detail), offset};
}

Status CheckGrid(std::int32_t pointsX, std::int32_t pointsY, bool reading) {
  // When reading, the error points at the offending field in the file. When saving, it carries the
  // InconsistentJob message and no offset.
  auto refuse = [reading](ErrorCode readCode, std::string detail, std::uint64_t offset) -> Error {
    if (reading) return DamagedFile(readCode, std::move(detail), offset);
    return Error{ErrorCode::InconsistentJob, "The job cannot be saved: " + detail, {}, {}};
  };
  if (pointsX < 0) {
    return refuse(ErrorCode::NegativeCount, "PointsX is " + std::to_string(pointsX), kPointsXOffset);
  }
  if (pointsY < 0) {
    return refuse(ErrorCode::NegativeCount, "PointsY is " + std::to_string(pointsY), kPointsYOffset);
  }
  if (pointsX > kMaxPointsPerAxis || pointsY > kMaxPointsPerAxis) {
    return refuse(ErrorCode::AbsurdDimensions,
                  "a grid of " + std::to_string(pointsX) + " x " + std::to_string(pointsY) +
                      " points exceeds " + std::to_string(kMaxPointsPerAxis) + " along an axis",
                  pointsX > kMaxPointsPerAxis ? kPointsXOffset : kPointsYOffset);
  }
  // The product is taken in 64 bits. For example, 46340 x 46340 = 2147395600 fits, while 65536 x
  // 65536 = 2^32 does not.
  const std::int64_t points = std::int64_t{pointsX} * pointsY;
  if (points > std::numeric_limits<std::int32_t>::max()) {
    return refuse(ErrorCode::AbsurdDimensions,
                  "a grid of " + std::to_string(pointsX) + " x " + std::to_string(pointsY) +
                      " points does not fit in 32 bits",
                  kPointsXOffset);
  }
  return {};
}

Result<BlockPlan> PlanBlocks(std::int32_t pointsX, std::int32_t pointsY, std::uint8_t dataFlags,
                             std::uint8_t rawFlags, std::uint64_t dataStart,
                             std::uint64_t fileSize) {
  BlockPlan plan;
  // CheckGrid bounds both factors, so no product below can overflow 64 bits.
  plan.points = static_cast<std::int32_t>(std::int64_t{pointsX} * pointsY);
  // This keeps offset at or below fileSize from here on, so fileSize - offset below cannot wrap.
  if (dataStart > fileSize) {
    return DamagedFile(ErrorCode::FileTruncated,
                       "the data start at byte " + std::to_string(dataStart) +
                           " but the file has only " + std::to_string(fileSize) + " bytes",
                       fileSize);
  }
  std::uint64_t offset = dataStart;
  for (std::size_t i = 0; i < kBlockCount; ++i) {
    const BlockShape& shape = kBlockShapes[i];
    BlockSpan& span = plan.blocks[i];
    // Raw blocks have dataFlag 0 and data blocks have rawFlag 0, so a block can only be selected
    // by its own kind of flag.
    span.present = (dataFlags & shape.dataFlag) != 0 || (rawFlags & shape.rawFlag) != 0;
    if (!span.present) continue;
    const auto elements = static_cast<std::uint64_t>(shape.perLine ? pointsY : plan.points);
    span.offset = offset;
    span.bytes = elements * shape.bytesPerElement;
    // Comparing against the bytes left, rather than offset + bytes, keeps the check free of
    // overflow, and the error offset is the end of the file. For example, a 1 x 2 grid starting at
    // 632 puts Z at 632 to 640, SNR at 640 to 642 and total at 642 to 646.
    if (span.bytes > fileSize - offset) {
      return DamagedFile(ErrorCode::FileTruncated,
                         "the " + std::string(kBlockNames[i]) + " block needs bytes " +
                             std::to_string(offset) + " to " + std::to_string(offset + span.bytes) +
                             " but the file has only " + std::to_string(fileSize) + " bytes",
                         fileSize);
    }
    offset += span.bytes;
  }
  plan.end = offset;
  return plan;
}

Status CheckFinite(double value, std::string_view field, std::uint64_t offset) {
  if (std::isfinite(value)) return {};
  return DamagedFile(ErrorCode::NotANumber, std::string(field) + " is not a finite number", offset);
}

}  // namespace jobfile::detail
