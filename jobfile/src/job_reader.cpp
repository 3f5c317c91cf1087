/*
 * Loads a job through one ByteSource, whether it comes from a file or from bytes in memory.
 * ReadJob reads and checks the header, reads the extension block when the version has one, checks
 * the stored numbers, applies them to a fresh TJob, plans the data blocks against the source size,
 * asks for a password and reads the blocks; the first failure ends the load with its Error.
 * ReadJobWithinMemory turns a failed allocation into an error, LoadJobFile adds the file name and
 * the Saved flag, and LoadFromFile replaces the caller's job only after a full success.
 */
#include <array>
#include <charconv>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "byte_source.h"
#include "data_blocks.h"
#include "macro_path.h"
#include "header_fields.h"
#include "jobfile/job_io.h"
#include "jobfile/messages.h"
#include "jobfile/version_table.h"
#include "validation.h"
#include "version_rules.h"

namespace jobfile {
namespace {

using detail::ByteSource;
using detail::DamagedFile;

// The answer must be a whole number (surrounding blanks allowed) equal to
// the stored password.
bool PasswordMatches(std::string_view answer, std::int32_t password) {
  while (!answer.empty() && answer.front() == ' ') answer.remove_prefix(1);
  while (!answer.empty() && answer.back() == ' ') answer.remove_suffix(1);
  // std::from_chars takes a leading minus but no plus, so one plus sign is dropped here: " +42 "
  // matches 42, while "", "+" and "42x" fail because nothing was parsed or not every character was
  // used.
  if (!answer.empty() && answer.front() == '+') answer.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), value);
  return error == std::errc{} && end == answer.data() + answer.size() && !answer.empty() &&
         value == password;
}

Status CheckPassword(const TJob& job, const LoadOptions& options) {
  // Only a job marked as password-protected asks at all; with no askPassword callback the answer
  // stays empty and the job is refused.
  if (job.Protection != kProtectionPassword) return {};
  std::optional<std::string> answer;
  if (options.askPassword) answer = options.askPassword();
  if (answer && PasswordMatches(*answer, job.Password)) return {};
  return Error{ErrorCode::PasswordRejected, std::string(kPasswordMessage),
               answer ? "wrong password" : "no password given", {}};
}

Result<detail::StoredHeader> ReadHeader(ByteSource& source, const LoadOptions& options) {
  std::array<std::byte, kHeaderBytes> bytes{};
  const std::uint64_t size = source.Size();
  // A file shorter than the header is still read as far as it goes, and the rest of the buffer
  // stays zero, so a short file without "Job" at its start is reported as not a job file rather
  // than as truncated.
  const std::size_t available = size < kHeaderBytes ? static_cast<std::size_t>(size) : kHeaderBytes;
  std::string failure;
  if (!source.ReadAt(0, std::span(bytes).first(available), failure)) {
    return DamagedFile(ErrorCode::FileTruncated, "reading the header failed: " + failure, 0);
  }
  detail::StoredHeader header = detail::DecodeHeader(bytes);
  if (available < 3 || !header.HasJobIdentification()) {
    return Error{ErrorCode::NotJobFile, std::string(kNotJobFileMessage),
                 "the file does not start with \"Job\"", 0};
  }
  // The truncation check comes after the identification check for that reason, and reports the
  // file's real size as the offset.
  if (available < kHeaderBytes) {
    return DamagedFile(ErrorCode::FileTruncated,
                       "the header needs " + std::to_string(kHeaderBytes) +
                           " bytes but the file has only " + std::to_string(size),
                       size);
  }
  // The scan-table kind is compared only when the options require one, as the scanner options do;
  // the viewer options leave it unset.
  if (options.requiredScanTableKind && header.scanTableKind != *options.requiredScanTableKind) {
    return Error{ErrorCode::DifferentScanTable, std::string(kDifferentScanTableMessage),
                 "the job's scan-table kind is " + std::to_string(header.scanTableKind) +
                     ", this station's is " + std::to_string(*options.requiredScanTableKind),
                 8};
  }
  if (header.versionIndex < kOldestVersion) {
    return Error{ErrorCode::PreviousVersion, std::string(kPreviousVersionMessage),
                 "version index " + std::to_string(header.versionIndex), detail::kVersionOffset};
  }
  return header;
}

Result<detail::StoredExtension> ReadExtension(ByteSource& source) {
  const std::uint64_t size = source.Size();
  // The size is checked before reading so that a short file gets a message naming where the
  // extension block ends.
  if (size < kHeaderBytes + kExtensionBytes) {
    return DamagedFile(ErrorCode::FileTruncated,
                       "the extension block ends at byte " +
                           std::to_string(kHeaderBytes + kExtensionBytes) +
                           " but the file has only " + std::to_string(size) + " bytes",
                       size);
  }
  std::array<std::byte, kExtensionBytes> bytes{};
  std::string failure;
  if (!source.ReadAt(kHeaderBytes, bytes, failure)) {
    return DamagedFile(ErrorCode::FileTruncated, "reading the extension block failed: " + failure,
                       kHeaderBytes);
  }
  detail::StoredExtension extension = detail::DecodeExtension(bytes);
  // A negative skip count is refused here because ReadJob adds it to the start of the data.
  if (extension.skipCount < 0) {
    return DamagedFile(ErrorCode::NegativeCount,
                       "the skip count is " + std::to_string(extension.skipCount),
                       detail::kSkipCountOffset);
  }
  return extension;
}

// The whole load, into a job of its own: the caller's job is touched only
// when everything succeeded. Damage is looked for before the operator is
// asked for a password, so nobody types a password for a file that then
// fails to load.
Result<TJob> ReadJob(ByteSource& source, const LoadOptions& options,
                     const std::filesystem::path& jobPath) {
  Result<detail::StoredHeader> header = ReadHeader(source, options);
  if (!header) return header.error();

  // Versions older than kVersionExtension have no extension block; their data starts right after
  // the header and the extension keeps its zero defaults.
  const bool hasExtension = header->versionIndex >= kVersionExtension;
  detail::StoredExtension extension;
  std::uint64_t dataStart = kHeaderBytes;
  if (hasExtension) {
    Result<detail::StoredExtension> read = ReadExtension(source);
    if (!read) return read.error();
    extension = std::move(*read);
    // The skip count moves the data past extra bytes after the extension: a skip count of 16 puts
    // the first block at kHeaderBytes + kExtensionBytes + 16.
    dataStart = kHeaderBytes + kExtensionBytes + static_cast<std::uint64_t>(extension.skipCount);
  }
  // The number check is told whether an extension was read, so the default fields of an old file
  // are not judged as stored values.
  if (Status numbers = detail::CheckStoredNumbers(*header, extension, hasExtension); !numbers) {
    return numbers.error();
  }

  TJob job;
  if (Status applied = detail::ApplyStoredFields(*header, extension, options, jobPath, job);
      !applied) {
    return applied.error();
  }
  // The plan is built from the job's fields after ApplyStoredFields, not from the raw header, and
  // is measured against the source size so that blocks past the end are refused before anything
  // large is read.
  Result<detail::BlockPlan> plan = detail::PlanBlocks(job.PointsX, job.PointsY, job.DataFlags,
                                                      job.RawFlags, dataStart, source.Size());
  if (!plan) return plan.error();
  if (Status password = CheckPassword(job, options); !password) return password.error();
  if (Status blocks = detail::ReadBlocks(source, *plan, options.onProgress, job); !blocks) {
    return blocks.error();
  }
  return job;
}

}  // namespace

LoadOptions ViewerLoadOptions() { return LoadOptions{}; }

// Scanner loads truncate power, require the station's scan-table kind, empty acceptedProbeTypes
// and treat an NScans of zero as one; every other option keeps its LoadOptions default.
LoadOptions ScannerLoadOptions(std::uint8_t stationScanTableKind) {
  LoadOptions options;
  options.powerRounding = PowerRounding::Truncate;
  options.requiredScanTableKind = stationScanTableKind;
  options.acceptedProbeTypes.reset();
  options.nScansZeroMeansOne = true;
  return options;
}

// A legal grid can hold more points than the memory a program may use;
// that is a refusal like any other, not the end of the program.
Result<TJob> ReadJobWithinMemory(detail::ByteSource& source, const LoadOptions& options,
                                 const std::filesystem::path& jobPath) {
  // Only std::bad_alloc is caught; any other exception passes on to the caller.
  try {
    return ReadJob(source, options, jobPath);
  } catch (const std::bad_alloc&) {
    return Error{ErrorCode::OutOfMemory,
                 "Could not read " + jobPath.string() + ": there is not enough memory for a job of this size",
                 std::to_string(source.Size()) + " bytes", {}};
  }
}

Result<TJob> ParseJob(std::span<const std::byte> bytes, const LoadOptions& options,
                      const std::filesystem::path& jobPath) {
  // A job parsed from memory gets no FileName and is not marked Saved; only LoadJobFile sets
  // those.
  detail::MemorySource source(bytes);
  return ReadJobWithinMemory(source, options, jobPath);
}

Result<TJob> LoadJobFile(const std::filesystem::path& path, const LoadOptions& options) {
  detail::FileSource source;
  std::string failure;
  if (!source.Open(path, failure)) {
    return Error{ErrorCode::ReadFailed, "Could not read " + path.string() + ": " + failure, {}, {}};
  }
  Result<TJob> job = ReadJobWithinMemory(source, options, path);
  if (job) {
    // FileName and Saved are set only on success, so a failed load returns the error without a
    // half-filled job.
    job->FileName = detail::FullPath(path);
    job->Saved = true;
  }
  return job;
}

Status LoadFromFile(TJob& job, const std::filesystem::path& path, const LoadOptions& options) {
  Result<TJob> loaded = LoadJobFile(path, options);
  if (!loaded) return loaded.error();
  // The move happens only after a full load, so on any error the caller's job keeps its earlier
  // contents.
  job = std::move(*loaded);
  return {};
}

}  // namespace jobfile
