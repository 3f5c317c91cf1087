/*
 * Stores a ProbeHead as a versioned binary file and reads it back. The file holds a signature, a
 * small header, the head and instrument EEPROM images, the lens records, and an Adler-32 trailer
 * that covers all the bytes before it. DecodeProbeState checks the fields in file order and
 * returns the first failure with its offset. It fills a head only once every check has passed.
 * LoadProbeState and SaveProbeState add the file handling: Save creates the state folder only
 * under an anchor that already exists, and Load replaces the caller's head only when decoding
 * succeeds.
 */
#include "station/probe_state_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "safeio/file_replacement.h"
#include "safeio/input_file.h"

namespace station {
namespace {

// Signature stored at offset 0 and compared byte for byte on decode.
constexpr std::array<uint8_t, 4> kMagic{'K', 'S', 'P', 'S'};
// The Adler-32 trailer is the last four bytes of the file.
constexpr std::size_t kChecksumBytes = 4;

// Starts from zlib's initial Adler value and feeds the bytes in chunks of at most 1 MiB, so each
// length fits zlib's uInt.
uint32_t Adler32(std::span<const uint8_t> bytes) {
  uLong sum = adler32(0L, Z_NULL, 0);
  // zlib takes uInt lengths; a state file is far below that, but stay exact.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1U << 20U);
    sum = adler32(sum, bytes.data() + done, static_cast<uInt>(chunk));
    done += chunk;
  }
  return static_cast<uint32_t>(sum);
}

// The returned head is left default-constructed; callers must check error before using it.
ProbeStateDecode Failure(ProbeStateError error, std::string message) {
  ProbeStateDecode result;
  result.error = error;
  result.message = std::move(message);
  return result;
}

// The folder below which the state folder's missing levels may be made:
// the per-user state or home folder it lies in, else its own parent. Such a
// folder that is not there is never made: a HOME that does not exist means
// a misconfigured account, not a place to create.
std::filesystem::path StateFolderAnchor(const std::filesystem::path& folder) {
  const auto within = [&](const char* variable) -> std::optional<std::filesystem::path> {
    const char* value = std::getenv(variable);
    // Only absolute values count; an unset, empty or relative variable gives no anchor.
    if (value == nullptr || *value != '/') return std::nullopt;
    const std::filesystem::path base = std::filesystem::path(value).lexically_normal();
    const std::filesystem::path relative = folder.lexically_normal().lexically_relative(base);
    // An empty result or one that begins with ".." means the folder does not lie under base.
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return base;
  };
  if (auto base = within("XDG_STATE_HOME")) return *base;
  if (auto base = within("HOME")) return *base;
  // With the parent as anchor, only the folder's own last level can be created.
  return folder.parent_path();
}

// Returns an empty string when the folder already exists, when there is no folder to make, or when
// creation succeeds; otherwise it returns a message. The anchor check comes first so that
// create_directories never builds the anchor itself.
std::string MakeStateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return {};
  const std::filesystem::path anchor = StateFolderAnchor(folder);
  if (!anchor.empty() && !std::filesystem::is_directory(anchor, error)) {
    return "the folder " + anchor.string() + " does not exist";
  }
  std::filesystem::create_directories(folder, error);
  return error ? "cannot make the folder " + folder.string() + " (" + error.message() + ")" : std::string();
}

}  // namespace

// Layout: signature at 0, version at 4, lens count at 6, active lens at 8, zero at 10, head EEPROM
// at 12, instrument EEPROM at 24, then lens records from kProbeStateHeaderBytes. Lenses past
// kMaxLenses are dropped.
std::vector<uint8_t> EncodeProbeState(const ProbeHead& head) {
  const std::size_t lensCount = std::min(head.lenses.size(), kMaxLenses);
  std::vector<uint8_t> bytes(kProbeStateHeaderBytes + kLensRecordBytes * lensCount + kChecksumBytes);
  std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
  PutU16(bytes, 4, kProbeStateVersion);
  PutU16(bytes, 6, static_cast<uint16_t>(lensCount));
  // Keeps the active lens in 1..count; with 3 lenses, an activeLens of 7 is written as 3 and 0 is
  // written as 1.
  PutU16(bytes, 8, static_cast<uint16_t>(std::clamp<int32_t>(head.activeLens, 1, static_cast<int32_t>(std::max<std::size_t>(lensCount, 1)))));
  PutU16(bytes, 10, 0);
  std::copy(head.headEeprom.begin(), head.headEeprom.end(), bytes.begin() + 12);
  std::copy(head.instrumentEeprom.begin(), head.instrumentEeprom.end(), bytes.begin() + 24);
  for (std::size_t i = 0; i < lensCount; ++i) {
    std::copy(head.lenses[i].begin(), head.lenses[i].end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(kProbeStateHeaderBytes + kLensRecordBytes * i));
  }
  // The checksum is computed over every byte before it and placed right after them.
  const std::size_t covered = bytes.size() - kChecksumBytes;
  PutU32(bytes, covered, Adler32(std::span<const uint8_t>(bytes).first(covered)));
  return bytes;
}

// Each check reads only bytes that the one before it has already shown to be present, so GetU16
// and GetU32 never throw here.
ProbeStateDecode DecodeProbeState(std::span<const uint8_t> bytes) {
  // The fixed fields first, each only once the bytes reach it.
  const auto have = [&](std::size_t end) { return bytes.size() >= end; };
  if (!have(kMagic.size())) return Failure(ProbeStateError::Truncated, "the file ends inside its signature");
  if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return Failure(ProbeStateError::BadMagic, "it does not start with the probe state signature");
  }
  if (!have(12)) return Failure(ProbeStateError::Truncated, "the file ends inside its header");
  const uint16_t version = GetU16(bytes, 4);
  if (version != kProbeStateVersion) {
    return Failure(ProbeStateError::UnsupportedVersion, "format version " + std::to_string(version) +
                                                            " at offset 4 is not version " +
                                                            std::to_string(kProbeStateVersion));
  }
  const uint16_t lensCount = GetU16(bytes, 6);
  if (lensCount < 1 || lensCount > kMaxLenses) {
    return Failure(ProbeStateError::BadLensCount, "lens count " + std::to_string(lensCount) + " at offset 6 is not 1..32");
  }
  const uint16_t activeLens = GetU16(bytes, 8);
  if (activeLens < 1 || activeLens > lensCount) {
    return Failure(ProbeStateError::BadActiveLens,
                   "active lens " + std::to_string(activeLens) + " at offset 8 is not 1.." + std::to_string(lensCount));
  }
  // The size follows from the lens count; for example, 2 lenses need the header, two records and 4
  // checksum bytes.
  const std::size_t expected = kProbeStateHeaderBytes + kLensRecordBytes * lensCount + kChecksumBytes;
  if (!have(expected)) {
    return Failure(ProbeStateError::Truncated, "the file has " + std::to_string(bytes.size()) + " bytes, its header calls for " +
                                                   std::to_string(expected));
  }
  // The size must match exactly; extra bytes are an error, not something to ignore.
  if (bytes.size() > expected) {
    return Failure(ProbeStateError::TrailingBytes, "the file has " + std::to_string(bytes.size() - expected) +
                                                       " bytes more than its header calls for, from offset " +
                                                       std::to_string(expected));
  }
  const std::size_t covered = expected - kChecksumBytes;
  // The checksum is tested only after the size is known to be exact, so its offset is the real
  // trailer.
  if (GetU32(bytes, covered) != Adler32(bytes.first(covered))) {
    return Failure(ProbeStateError::ChecksumMismatch, "the checksum at offset " + std::to_string(covered) + " does not match");
  }

  ProbeStateDecode result;
  result.head.activeLens = activeLens;
  std::copy_n(bytes.begin() + 12, kHeadEepromBytes, result.head.headEeprom.begin());
  std::copy_n(bytes.begin() + 24, kInstrumentEepromBytes, result.head.instrumentEeprom.begin());
  // Records are copied in file order, so lens i in the file becomes head.lenses[i].
  result.head.lenses.assign(lensCount, LensRecord{});
  for (std::size_t i = 0; i < lensCount; ++i) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(kProbeStateHeaderBytes + kLensRecordBytes * i),
                kLensRecordBytes, result.head.lenses[i].begin());
  }
  return result;
}

// XDG_STATE_HOME counts only when it is absolute, while HOME counts whenever it is non-empty. When
// neither applies, the path is empty.
std::string DefaultProbeStatePath() {
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  if (stateHome != nullptr && *stateHome == '/') return std::string(stateHome) + "/kestra-station/probe-state.bin";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.local/state/kestra-station/probe-state.bin";
  return {};
}

// Returns an empty string when the file does not exist or loads cleanly; otherwise it returns a
// message and leaves head exactly as it was.
std::string LoadProbeState(const std::string& path, ProbeHead& head) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  // A state file is a few kilobytes; one far larger is not ours.
  constexpr std::uint64_t kMaxStateBytes = kProbeStateHeaderBytes + kLensRecordBytes * kMaxLenses + kChecksumBytes;
  std::string content;
  if (const safeio::Outcome read = safeio::ReadWholeFile(path, content, kMaxStateBytes); !read) {
    return "The probe state file " + path + " cannot be read (" + read.Reason() +
           "); the demo lenses and EEPROMs stand in.";
  }
  const std::vector<uint8_t> bytes(content.begin(), content.end());
  const ProbeStateDecode decoded = DecodeProbeState(bytes);
  if (decoded.error != ProbeStateError::None) {
    return "The probe state file " + path + " is damaged (" + decoded.message + "); the demo lenses and EEPROMs stand in.";
  }
  // powerCodes is not part of the file, so the running head's value is kept across the assignment.
  const auto powerCodes = head.powerCodes;
  head = decoded.head;
  head.powerCodes = powerCodes;
  return {};
}

// Creates the folder first, then writes the whole encoded image through safeio::ReplaceFile. It
// returns an empty string on success and a message on the first failure.
std::string SaveProbeState(const std::string& path, const ProbeHead& head) {
  const std::filesystem::path target(path);
  if (std::string problem = MakeStateFolder(target.parent_path()); !problem.empty()) {
    return "Cannot keep the probe state in " + path + ": " + problem;
  }
  const std::vector<uint8_t> bytes = EncodeProbeState(head);
  if (const safeio::Outcome saved = safeio::ReplaceFile(target, std::as_bytes(std::span(bytes))); !saved) {
    return "Cannot keep the probe state in " + path + ": " + saved.Reason();
  }
  return {};
}

}  // namespace station
