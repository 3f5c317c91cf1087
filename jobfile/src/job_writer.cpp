/*
 * Turns a job into the stored file format, either as a byte vector or as a file on disk. Both
 * paths first check that every flagged array has the size the grid needs and that the stored
 * numbers are finite, then EmitJob produces the header, the extension and the arrays in file
 * order, handing each piece to an Emit callback. EncodeJob appends the pieces to a vector;
 * SaveToFile checks free disk space, writes through SafeFile and commits. HeaderOf and ExtensionOf
 * map the job onto the stored fields, with SaveOptions choosing which optional fields are written
 * and the version always set to kCurrentVersion.
 */
#include <array>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "header_fields.h"
#include "jobfile/job_io.h"
#include "jobfile/messages.h"
#include "jobfile/version_table.h"
#include "little_endian.h"
#include "macro_path.h"
#include "jobfile/safe_file.h"
#include "validation.h"
#include "version_rules.h"

namespace jobfile {
namespace {

using Emit = std::function<Status(std::span<const std::byte>)>;

Error Inconsistent(std::string detail) {
  return Error{ErrorCode::InconsistentJob, "The job cannot be saved: " + detail, {}, {}};
}

// A block whose flag is set must hold exactly its number of elements.
template <class T>
Status CheckBlock(const std::vector<T>& values, bool present, std::int64_t expected,
                  const char* name) {
  if (!present || static_cast<std::int64_t>(values.size()) == expected) return {};
  return Inconsistent(std::string(name) + " holds " + std::to_string(values.size()) +
                      " values but the job needs " + std::to_string(expected));
}

Status CheckArrays(const TJob& job) {
  // The grid is checked first so that the product below is valid before any array is compared with
  // it.
  if (Status grid = detail::CheckGrid(job.PointsX, job.PointsY, false); !grid) return grid;
  const std::int64_t n = std::int64_t{job.PointsX} * job.PointsY;
  const auto data = [&job](std::uint8_t flag) { return (job.DataFlags & flag) != 0; };
  const auto raw = [&job](std::uint8_t flag) { return (job.RawFlags & flag) != 0; };
  // Every check runs, but the first failure in this order is the one returned. With PointsX 10 and
  // PointsY 4 each flagged point array must hold 40 elements and LineData 4.
  Status checks[] = {
      CheckBlock(job.Z, data(kDataZ), n, "Z"),
      CheckBlock(job.Snr, data(kDataSnr), n, "Snr"),
      CheckBlock(job.Total, data(kDataTotal), n, "Total"),
      CheckBlock(job.RawA, raw(kRawA), n, "RawA"),
      CheckBlock(job.RawB, raw(kRawB), n, "RawB"),
      CheckBlock(job.X, data(kDataX), n, "X"),
      CheckBlock(job.Y, data(kDataY), n, "Y"),
      CheckBlock(job.LineData, data(kDataLine), job.PointsY, "LineData"),
  };
  for (Status& check : checks) {
    if (!check) return check;
  }
  return {};
}

detail::StoredHeader HeaderOf(const TJob& job, const SaveOptions& options) {
  detail::StoredHeader h;
  h.identification = {std::byte{'J'}, std::byte{'o'}, std::byte{'b'}};
  h.versionIndex = kCurrentVersion;
  h.scanTableKind = job.ScanTableKind;
  h.name = job.Name;
  h.time = job.Time;
  h.date = job.Date;
  h.createdBy = job.CreatedBy;
  h.lastModifiedBy = job.LastModifiedBy;
  h.application = job.Application;
  h.description = job.Description;
  h.startX = job.StartX;
  h.lengthX = job.LengthX;
  h.startY = job.StartY;
  h.widthY = job.WidthY;
  h.pointsX = job.PointsX;
  h.pointsY = job.PointsY;
  h.power = job.Power;
  h.finePower = job.FinePower;
  h.frequency = job.Frequency;
  h.nScans = job.NScans;
  h.changePower = job.ChangePower;
  h.bestMeasurement = job.BestMeasurement;
  h.distanceMax = job.DistanceMax;
  h.distanceMin = job.DistanceMin;
  h.dataFlags = job.DataFlags;
  h.powerGradient = job.PowerGradient;
  h.velocityRate = job.VelocityRate;
  h.scanMode = job.ScanMode;
  h.lens = job.Lens;
  h.units = job.Units;
  h.protection = job.Protection;
  h.password = job.Password;
  h.rawFlags = job.RawFlags;
  // Without writeLineProbeFields the signal, calibration and probe-type fields are stored as zero.
  if (options.writeLineProbeFields) {
    h.saveSignal = job.SaveSignal;
    h.calibration = job.Calibration;
    h.probeType = job.ProbeType;
  }
  h.probeSN = job.ProbeSN;
  return h;
}

detail::StoredExtension ExtensionOf(const TJob& job, const SaveOptions& options,
                                    const std::filesystem::path& targetPath) {
  detail::StoredExtension e;
  e.radiusFactor = job.RadiusFactor;
  e.zFactor = job.ZFactor;
  e.macroEnabled = job.MacroEnabled;
  e.macroFileName = detail::RelativeMacroFileName(job.MacroFileName, targetPath);
  e.scanPath = job.ScanPath;
  e.deliveryMode = job.DeliveryMode;
  // The skip count is always zero, so the writer's data starts right after the extension block.
  e.skipCount = 0;
  // Without writeAutoPower the auto-power fields are stored as zero.
  if (options.writeAutoPower) {
    e.autoPower = job.AutoPower;
    e.powerDivisor = job.PowerDivisor;
    e.totalDown = job.TotalDown;
    e.totalUp = job.TotalUp;
  }
  return e;
}

// The reader refuses a file whose header numbers are not finite; the
// writer refuses to make one, so that every file it writes reads back.
Status CheckStoredNumbersOf(const TJob& job, const SaveOptions& options,
                            const std::filesystem::path& targetPath) {
  // The extension is always judged as present because the writer always writes one.
  const Status stored = detail::CheckStoredNumbers(HeaderOf(job, options),
                                                   ExtensionOf(job, options, targetPath), true);
  if (stored) return {};
  return Inconsistent(stored.error().detail);
}

// Hands `values` to `emit` as little-endian bytes: straight from memory on a
// little-endian machine, through a small buffer on any other.
template <class T>
Status EmitArray(const std::vector<T>& values, const Emit& emit) {
  // Byte-sized elements and RawRecord are emitted as they lie in memory on any machine; only wider
  // numbers are converted on a big-endian one.
  if constexpr (std::endian::native == std::endian::little || sizeof(T) == 1 ||
                std::is_same_v<T, RawRecord>) {
    return emit(std::as_bytes(std::span(values)));
  } else {
    // The buffer holds 16384 elements at a time, so memory use does not grow with the array; a
    // final short chunk is emitted with only its own bytes.
    constexpr std::size_t kChunk = 16384;
    std::vector<std::byte> buffer(kChunk * sizeof(T));
    for (std::size_t first = 0; first < values.size(); first += kChunk) {
      const std::size_t count = std::min(kChunk, values.size() - first);
      for (std::size_t i = 0; i < count; ++i) {
        detail::StoreLittle(buffer.data() + i * sizeof(T), values[first + i]);
      }
      if (Status s = emit(std::span(buffer).first(count * sizeof(T))); !s) return s;
    }
    return {};
  }
}

Status EmitLines(const std::vector<LineResult>& lines, const Emit& emit) {
  // Each line takes 8 bytes: Distance at offset 0 and Tolerance at offset 4, both little-endian.
  std::vector<std::byte> bytes(lines.size() * 8);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    detail::StoreLittle(bytes.data() + i * 8, lines[i].Distance);
    detail::StoreLittle(bytes.data() + i * 8 + 4, lines[i].Tolerance);
  }
  return emit(bytes);
}

// The whole file, piece by piece, in file order.
Status EmitJob(const TJob& job, const SaveOptions& options,
               const std::filesystem::path& targetPath, const Emit& emit) {
  std::array<std::byte, kHeaderBytes + kExtensionBytes> fixed{};
  detail::EncodeHeader(HeaderOf(job, options), std::span(fixed).first<kHeaderBytes>());
  // With terminateMacroFileName the name is cut to 127 bytes, so the last byte of the zero-filled
  // field stays zero and ends the text.
  const std::size_t macroField =
      options.terminateMacroFileName ? detail::kMacroFileNameBytes - 1 : detail::kMacroFileNameBytes;
  detail::EncodeExtension(ExtensionOf(job, options, targetPath), macroField,
                          std::span(fixed).last<kExtensionBytes>());
  if (Status s = emit(fixed); !s) return s;

  const auto data = [&job](std::uint8_t flag) { return (job.DataFlags & flag) != 0; };
  const auto raw = [&job](std::uint8_t flag) { return (job.RawFlags & flag) != 0; };
  Status s;
  // The blocks follow the header in this fixed order: Z, Snr, Total, RawA, RawB, X, Y and lines.
  // Each present one is emitted whole, and the first failing emit ends the job with its status.
  if (data(kDataZ) && !(s = EmitArray(job.Z, emit))) return s;
  if (data(kDataSnr) && !(s = EmitArray(job.Snr, emit))) return s;
  if (data(kDataTotal) && !(s = EmitArray(job.Total, emit))) return s;
  if (raw(kRawA) && !(s = EmitArray(job.RawA, emit))) return s;
  if (raw(kRawB) && !(s = EmitArray(job.RawB, emit))) return s;
  if (data(kDataX) && !(s = EmitArray(job.X, emit))) return s;
  if (data(kDataY) && !(s = EmitArray(job.Y, emit))) return s;
  if (data(kDataLine) && !(s = EmitLines(job.LineData, emit))) return s;
  return {};
}

}  // namespace

SaveOptions ViewerSaveOptions() { return SaveOptions{}; }

// Scanner saves write the auto-power fields, leave the line-probe fields zero and end the macro
// file name with a zero byte.
SaveOptions ScannerSaveOptions() {
  SaveOptions options;
  options.writeAutoPower = true;
  options.writeLineProbeFields = false;
  options.terminateMacroFileName = true;
  return options;
}

Result<std::uint64_t> RequiredFileBytes(const TJob& job) {
  // The arrays are checked before planning, so the size returned is that of a file that can
  // actually be written.
  if (Status consistent = CheckArrays(job); !consistent) return consistent.error();
  Result<detail::BlockPlan> plan =
      detail::PlanBlocks(job.PointsX, job.PointsY, job.DataFlags, job.RawFlags,
                         kHeaderBytes + kExtensionBytes, UINT64_MAX);
  if (!plan) return plan.error();
  return plan->end;
}

Result<std::vector<std::byte>> EncodeJob(const TJob& job, const SaveOptions& options,
                                         const std::filesystem::path& targetPath) {
  Result<std::uint64_t> size = RequiredFileBytes(job);
  if (!size) return size.error();
  if (Status numbers = CheckStoredNumbersOf(job, options, targetPath); !numbers) return numbers.error();
  std::vector<std::byte> bytes;
  // The reserve makes the vector's single growth match the final size, so the appends below do not
  // reallocate.
  bytes.reserve(static_cast<std::size_t>(*size));
  const Status written = EmitJob(job, options, targetPath, [&bytes](std::span<const std::byte> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    return Status{};
  });
  if (!written) return written.error();
  return bytes;
}

Status SaveToFile(TJob& job, const std::filesystem::path& path, const SaveOptions& options) {
  Result<std::uint64_t> size = RequiredFileBytes(job);
  if (!size) return size.error();
  // Both checks run before any disk space is asked for or any file is created.
  if (Status numbers = CheckStoredNumbersOf(job, options, path); !numbers) return numbers;

  // A bare file name is measured in the current folder.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const std::optional<DiskSpace> space =
      options.diskSpace ? options.diskSpace(folder) : FreeDiskSpace(folder);
  // When the free space cannot be found no check is made; the write itself then decides.
  if (space && space->availableBytes < *size) {
    return Error{ErrorCode::DiskFull, DiskSpaceMessage(space->mountPoint.string()),
                 std::to_string(*size) + " bytes needed, " +
                     std::to_string(space->availableBytes) + " available",
                 {}};
  }

  Result<SafeFile> file = SafeFile::Create(path);
  if (!file) return file.error();
  const Status written = EmitJob(job, options, path, [&file](std::span<const std::byte> piece) {
    return file->Write(piece);
  });
  if (!written) return written;
  if (Status committed = file->Commit(); !committed) return committed;

  // The job's name, version and Saved flag change only after a successful commit; any earlier
  // failure leaves the job as it was.
  job.FileName = detail::FullPath(path);
  job.Version = VersionText(kCurrentVersion);
  job.VersionIndex = kCurrentVersion;
  job.Saved = true;
  return {};
}

}  // namespace jobfile
