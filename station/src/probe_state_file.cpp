#include "station/probe_state_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace station {
namespace {

constexpr std::array<uint8_t, 4> kMagic{'K', 'S', 'P', 'S'};
constexpr std::size_t kChecksumBytes = 4;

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

ProbeStateDecode Failure(ProbeStateError error, std::string message) {
  ProbeStateDecode result;
  result.error = error;
  result.message = std::move(message);
  return result;
}

std::string ErrnoText() { return std::strerror(errno); }

// write() until all is written or it fails.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeProbeState(const ProbeHead& head) {
  const std::size_t lensCount = std::min(head.lenses.size(), kMaxLenses);
  std::vector<uint8_t> bytes(kProbeStateHeaderBytes + kLensRecordBytes * lensCount + kChecksumBytes);
  std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
  PutU16(bytes, 4, kProbeStateVersion);
  PutU16(bytes, 6, static_cast<uint16_t>(lensCount));
  PutU16(bytes, 8, static_cast<uint16_t>(std::clamp<int32_t>(head.activeLens, 1, static_cast<int32_t>(std::max<std::size_t>(lensCount, 1)))));
  PutU16(bytes, 10, 0);
  std::copy(head.headEeprom.begin(), head.headEeprom.end(), bytes.begin() + 12);
  std::copy(head.instrumentEeprom.begin(), head.instrumentEeprom.end(), bytes.begin() + 24);
  for (std::size_t i = 0; i < lensCount; ++i) {
    std::copy(head.lenses[i].begin(), head.lenses[i].end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(kProbeStateHeaderBytes + kLensRecordBytes * i));
  }
  const std::size_t covered = bytes.size() - kChecksumBytes;
  PutU32(bytes, covered, Adler32(std::span<const uint8_t>(bytes).first(covered)));
  return bytes;
}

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
  const std::size_t expected = kProbeStateHeaderBytes + kLensRecordBytes * lensCount + kChecksumBytes;
  if (!have(expected)) {
    return Failure(ProbeStateError::Truncated, "the file has " + std::to_string(bytes.size()) + " bytes, its header calls for " +
                                                   std::to_string(expected));
  }
  if (bytes.size() > expected) {
    return Failure(ProbeStateError::TrailingBytes, "the file has " + std::to_string(bytes.size() - expected) +
                                                       " bytes more than its header calls for, from offset " +
                                                       std::to_string(expected));
  }
  const std::size_t covered = expected - kChecksumBytes;
  if (GetU32(bytes, covered) != Adler32(bytes.first(covered))) {
    return Failure(ProbeStateError::ChecksumMismatch, "the checksum at offset " + std::to_string(covered) + " does not match");
  }

  ProbeStateDecode result;
  result.head.activeLens = activeLens;
  std::copy_n(bytes.begin() + 12, kHeadEepromBytes, result.head.headEeprom.begin());
  std::copy_n(bytes.begin() + 24, kInstrumentEepromBytes, result.head.instrumentEeprom.begin());
  result.head.lenses.assign(lensCount, LensRecord{});
  for (std::size_t i = 0; i < lensCount; ++i) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(kProbeStateHeaderBytes + kLensRecordBytes * i),
                kLensRecordBytes, result.head.lenses[i].begin());
  }
  return result;
}

std::string DefaultProbeStatePath() {
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  if (stateHome != nullptr && *stateHome == '/') return std::string(stateHome) + "/kestra-station/probe-state.bin";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.local/state/kestra-station/probe-state.bin";
  return {};
}

std::string LoadProbeState(const std::string& path, ProbeHead& head) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  if (!std::filesystem::is_regular_file(path, error)) {
    return "The probe state file " + path + " is not a file; the demo lenses and EEPROMs stand in.";
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "The probe state file " + path + " cannot be read (" + ErrnoText() + "); the demo lenses and EEPROMs stand in.";
  // A state file is a few kilobytes; one far larger is not ours.
  constexpr std::uintmax_t kMaxStateBytes = kProbeStateHeaderBytes + kLensRecordBytes * kMaxLenses + kChecksumBytes;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxStateBytes) {
    return "The probe state file " + path + " is damaged (it is larger than any probe state); the demo lenses and EEPROMs stand in.";
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const ProbeStateDecode decoded = DecodeProbeState(bytes);
  if (decoded.error != ProbeStateError::None) {
    return "The probe state file " + path + " is damaged (" + decoded.message + "); the demo lenses and EEPROMs stand in.";
  }
  const auto powerCodes = head.powerCodes;
  head = decoded.head;
  head.powerCodes = powerCodes;
  return {};
}

std::string SaveProbeState(const std::string& path, const ProbeHead& head) {
  const std::filesystem::path target(path);
  std::error_code error;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  if (error) return "Cannot make the folder of the probe state file " + path + ": " + error.message();

  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "Cannot write the probe state file " + temporary + ": " + ErrnoText();
  const std::vector<uint8_t> bytes = EncodeProbeState(head);
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const std::string writeError = written ? std::string() : ErrnoText();
  if (::close(fd) != 0 || !written) {
    ::unlink(temporary.c_str());
    return "Cannot write the probe state file " + temporary + ": " + (written ? ErrnoText() : writeError);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string renameError = ErrnoText();
    ::unlink(temporary.c_str());
    return "Cannot replace the probe state file " + path + ": " + renameError;
  }
  // The rename itself must reach the disk too.
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return {};
}

}  // namespace station
