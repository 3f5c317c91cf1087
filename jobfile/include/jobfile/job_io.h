#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jobfile/job.h"
#include "jobfile/result.h"

namespace jobfile {

// Sizes of the fixed parts of a file.
inline constexpr std::size_t kHeaderBytes = 364;
inline constexpr std::size_t kExtensionBytes = 268;

// Files written before version 93 stored power as a percentage, converted on
// load as value * 63 / 100: the viewer rounds (halves to even), the scanner
// truncates.
enum class PowerRounding { HalfEven, Truncate };

// Asked for the password of a protected job. Returns the operator's answer,
// or nothing when they cancelled. Called at most once per load, before any
// point data is read.
using PasswordPrompt = std::function<std::optional<std::string>()>;

// Called after each of the eight block positions (Z, SNR, total, raw A,
// raw B, X, Y, line), present or not, with 1..8.
using ProgressStep = std::function<void(int step)>;

struct LoadOptions {
  PowerRounding powerRounding = PowerRounding::HalfEven;
  // When set, a file of any other scan-table kind is refused before its
  // version is looked at (the scanner passes the type of its own table).
  std::optional<std::uint8_t> requiredScanTableKind;
  // Bit t set = probe type t accepted; types above 7 are then always
  // refused. Unset = no check (the scanner's way).
  std::optional<std::uint8_t> acceptedProbeTypes = std::uint8_t{0b11};
  // The scanner reads a stored NScans of 0 as 1.
  bool nScansZeroMeansOne = false;
  // Without a prompt a protected job is refused.
  PasswordPrompt askPassword;
  ProgressStep onProgress;
};

// What the viewer and the scanner do when they open a job.
LoadOptions ViewerLoadOptions();
LoadOptions ScannerLoadOptions(std::uint8_t stationScanTableKind);

struct DiskSpace {
  std::uintmax_t availableBytes = 0;
  std::filesystem::path mountPoint;  // names the "drive" in the disk-space message
};
// Free space for a file in `folder`; nothing when it cannot be determined.
using DiskSpaceProbe = std::function<std::optional<DiskSpace>(const std::filesystem::path& folder)>;
// The free space of the file system holding `folder`, and its mount point;
// nothing when it cannot be determined.
std::optional<DiskSpace> FreeDiskSpace(const std::filesystem::path& folder);

struct SaveOptions {
  // The scanner keeps its automatic-power settings in the extension block;
  // the viewer writes zeros there.
  bool writeAutoPower = false;
  // The scanner writes 0 for SaveSignal, Calibration and ProbeType.
  bool writeLineProbeFields = true;
  // The scanner leaves room for a terminating NUL after the macro file name
  // (at most 127 characters instead of 128).
  bool terminateMacroFileName = false;
  // Empty = the file system's real free space.
  DiskSpaceProbe diskSpace;
};

SaveOptions ViewerSaveOptions();
SaveOptions ScannerSaveOptions();

// --- Reading ---------------------------------------------------------------
//
// Every count, size and offset in the file is checked against the file's
// real length before it is used, and no array is allocated before the data
// it will hold is known to be in the file: loading never allocates more than
// the file's size. NaN or infinity in a header number refuses the file; in
// the Z block such a value becomes a bad point (kBadZ); in the X and Y blocks
// it refuses the file. Line data are carried as stored.
//
// Failures carry the format's messages: a file that is damaged in any way
// (truncated, impossible counts, non-numbers) gives kNotJobFileMessage with
// the exact problem in Error::detail and Error::offset.

// Reads a job from the bytes of a file. `jobPath` is where the file lives:
// the stored macro file name is relative to its folder. Never reads outside
// `bytes`.
Result<TJob> ParseJob(std::span<const std::byte> bytes, const LoadOptions& options,
                      const std::filesystem::path& jobPath);

// Reads the job file at `path`. On success FileName = the absolute path and
// Saved = true.
Result<TJob> LoadJobFile(const std::filesystem::path& path,
                         const LoadOptions& options = ViewerLoadOptions());

// Loads `path` into `job`. On failure `job` is left exactly as it was.
Status LoadFromFile(TJob& job, const std::filesystem::path& path,
                    const LoadOptions& options = ViewerLoadOptions());

// --- Writing ---------------------------------------------------------------
//
// Always the current version (index 132), little-endian, texts in the
// Windows ANSI code page cut to their field widths, reserved bytes zero,
// skip count 0, the blocks whose flags are set in block order.

// The size of the file SaveToFile would write: 632 bytes plus the blocks.
// Fails when the job is inconsistent (an array does not match its flag or
// the grid, negative or oversized dimensions).
Result<std::uint64_t> RequiredFileBytes(const TJob& job);

// The complete file in memory, as SaveToFile would write it to `targetPath`
// (the macro file name is stored relative to its folder).
Result<std::vector<std::byte>> EncodeJob(const TJob& job, const SaveOptions& options,
                                         const std::filesystem::path& targetPath);

// Writes `job` to `path` as the current version. The new file is written
// beside `path` under a temporary name, flushed to disk and then renamed
// over `path`, so `path` holds either the previous file or the complete new
// one, never a partial file. Refuses with the disk-space message, writing
// nothing, when the file system has less free space than the new file needs.
// On success sets FileName = the absolute path, Version = "2.1.4",
// VersionIndex = 132 and Saved = true; on failure `job` is unchanged.
Status SaveToFile(TJob& job, const std::filesystem::path& path,
                  const SaveOptions& options = ViewerSaveOptions());

}  // namespace jobfile
