#pragma once

// The checks that stand between a file's numbers and any use of them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "jobfile/result.h"

namespace jobfile::detail {

// The eight block positions, in file order.
enum class Block { Z, Snr, Total, RawA, RawB, X, Y, Line };
inline constexpr std::size_t kBlockCount = 8;
std::string_view BlockName(Block block);

struct BlockSpan {
  bool present = false;
  std::uint64_t offset = 0;  // from the start of the file
  std::uint64_t bytes = 0;
};

struct BlockPlan {
  std::int32_t points = 0;  // PointsX * PointsY
  std::array<BlockSpan, kBlockCount> blocks{};
  std::uint64_t end = 0;    // offset just past the last present block

  const BlockSpan& operator[](Block block) const { return blocks[static_cast<std::size_t>(block)]; }
};

// A damaged-file error: the format's "not a valid job file" message with
// the particular problem as detail.
Error DamagedFile(ErrorCode code, std::string detail, std::uint64_t offset);

// PointsX and PointsY must be 0..kMaxPointsPerAxis and their product must fit
// in 32 bits. A file that breaks this is damaged (NegativeCount or
// AbsurdDimensions); a job in memory that does is InconsistentJob.
Status CheckGrid(std::int32_t pointsX, std::int32_t pointsY, bool reading);

// Lays out the blocks the flags promise from `dataStart` on and checks that
// each one lies within `fileSize` bytes. The grid must have passed CheckGrid.
Result<BlockPlan> PlanBlocks(std::int32_t pointsX, std::int32_t pointsY, std::uint8_t dataFlags,
                             std::uint8_t rawFlags, std::uint64_t dataStart,
                             std::uint64_t fileSize);

// NaN or infinity in a header number refuses the file.
Status CheckFinite(double value, std::string_view field, std::uint64_t offset);

}  // namespace jobfile::detail
