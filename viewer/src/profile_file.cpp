// The profile file: a fixed header, the abscissae and the blocks its flags
// name.
#include "viewer/profile_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "jobfile/job.h"
#include "jobfile/safe_write.h"

namespace viewer {

namespace {

// Written as a 32-bit integer right after the three magic bytes; ParseProfile skips these bytes.
constexpr std::int32_t kProfileVersion = 122;
// Only these flag bits name blocks; any other bit of DataFlags is dropped when writing.
constexpr std::uint8_t kBlockFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal | jobfile::kDataX |
                                     jobfile::kDataY | jobfile::kDataLine;

// --- little-endian writing -------------------------------------------------

class Writer {
 public:
  // Writes the characters without a terminator, so "Prf" takes three bytes.
  void Bytes(std::string_view text) {
    for (char c : text) out_.push_back(static_cast<std::byte>(c));
  }
  void U8(std::uint8_t v) { out_.push_back(std::byte{v}); }
  // Low byte first; U32 does the same for four bytes.
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(v >> shift));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // Writes the float's bit pattern unchanged.
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void Zeros(std::size_t count) { out_.insert(out_.end(), count, std::byte{0}); }
  // Moves the buffer out and so is meant to be called once, at the end.
  std::vector<std::byte> Take() { return std::move(out_); }
  std::size_t Size() const { return out_.size(); }

 private:
  std::vector<std::byte> out_;
};

// --- little-endian reading -------------------------------------------------

std::uint32_t U32At(std::span<const std::byte> bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Byte at + 0 is the least significant. The caller must ensure four bytes remain, since span
  // indexing is not checked.
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::to_integer<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}
float F32At(std::span<const std::byte> bytes, std::size_t at) { return std::bit_cast<float>(U32At(bytes, at)); }
std::uint16_t U16At(std::span<const std::byte> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(std::to_integer<std::uint16_t>(bytes[at]) |
                                    (std::to_integer<std::uint16_t>(bytes[at + 1]) << 8));
}

// Every damage report shares the fixed message; detail and the byte offset name the problem.
TProfileRead Damaged(std::string detail, std::optional<std::uint64_t> offset) {
  return {std::nullopt,
          ProfileFileError{ProfileFileProblem::Damaged, std::string(kNotProfileFileMessage), std::move(detail), offset}};
}

bool Whole(const auto& values, std::size_t n) { return values.size() >= n; }

}  // namespace

// Layout: "Prf" and the version, then start at byte 7, length at 11, across at 15, count at 19,
// DistanceMax at 23, DistanceMin at 27 and the flags at 31. Zeros pad the header to
// kProfileHeaderBytes, followed by count abscissae and then the flagged blocks in order: Z, SNR (1
// byte each), Total (2 bytes), X, Y, and one line result (8 bytes). For along-Y profiles, the Y
// start and width fill the first two slots.
std::vector<std::byte> EncodeProfile(const TProfile& profile) {
  const TZHolder& holder = profile.Holder();
  const bool alongY = profile.Direction() == kAlongY;
  const std::int32_t count = std::max(0, holder.Points);
  const auto n = static_cast<std::size_t>(count);
  const std::vector<float>& abscissae = profile.Abscissae();

  // A block's flag is cleared when its array is shorter than the count, so every flag written has
  // a whole block behind it.
  std::uint8_t flags = holder.DataFlags & kBlockFlags;
  if (!Whole(holder.Z(), n)) flags = static_cast<std::uint8_t>(flags & ~jobfile::kDataZ);
  if (!Whole(holder.Snr(), n)) flags = static_cast<std::uint8_t>(flags & ~jobfile::kDataSnr);
  if (!Whole(holder.Total(), n)) flags = static_cast<std::uint8_t>(flags & ~jobfile::kDataTotal);
  if (!Whole(holder.X(), n)) flags = static_cast<std::uint8_t>(flags & ~jobfile::kDataX);
  if (!Whole(holder.Y(), n)) flags = static_cast<std::uint8_t>(flags & ~jobfile::kDataY);
  if (holder.LineData().empty()) flags = static_cast<std::uint8_t>(flags & ~jobfile::kDataLine);

  Writer out;
  out.Bytes("Prf");
  out.I32(kProfileVersion);
  out.F32(alongY ? holder.StartY : holder.StartX);
  out.F32(alongY ? holder.WidthY : holder.LengthX);
  out.F32(alongY ? holder.StartX : holder.StartY);
  out.I32(count);
  out.F32(holder.DistanceMax);
  out.F32(holder.DistanceMin);
  out.U8(flags);
  out.Zeros(kProfileHeaderBytes - out.Size());
  // Missing abscissae are written as 0, keeping the abscissa block exactly count floats long.
  for (std::size_t i = 0; i < n; ++i) out.F32(i < abscissae.size() ? abscissae[i] : 0.0f);
  const auto floats = [&](const std::vector<float>& values) {
    for (std::size_t i = 0; i < n; ++i) out.F32(values[i]);
  };
  if ((flags & jobfile::kDataZ) != 0) floats(holder.Z());
  if ((flags & jobfile::kDataSnr) != 0) {
    for (std::size_t i = 0; i < n; ++i) out.U8(holder.Snr()[i]);
  }
  if ((flags & jobfile::kDataTotal) != 0) {
    for (std::size_t i = 0; i < n; ++i) out.U16(holder.Total()[i]);
  }
  if ((flags & jobfile::kDataX) != 0) floats(holder.X());
  if ((flags & jobfile::kDataY) != 0) floats(holder.Y());
  // Only the first line result is stored.
  if ((flags & jobfile::kDataLine) != 0) {
    out.F32(holder.LineData().front().Distance);
    out.F32(holder.LineData().front().Tolerance);
  }
  return out.Take();
}

TProfileRead ParseProfile(std::span<const std::byte> bytes, int direction) {
  if (bytes.size() < 3 || std::memcmp(bytes.data(), "Prf", 3) != 0) {
    return {std::nullopt, ProfileFileError{ProfileFileProblem::NotProfileFile, std::string(kNotProfileFileMessage),
                                           "it does not start with \"Prf\"", 0}};
  }
  if (bytes.size() < kProfileHeaderBytes) {
    return Damaged("the header ends after " + std::to_string(bytes.size()) + " of its 160 bytes", bytes.size());
  }
  const float start = F32At(bytes, 7);
  const float length = F32At(bytes, 11);
  const float across = F32At(bytes, 15);
  const auto count = static_cast<std::int32_t>(U32At(bytes, 19));
  const float distanceMax = F32At(bytes, 23);
  const float distanceMin = F32At(bytes, 27);
  const auto flags = std::to_integer<std::uint8_t>(bytes[31]);
  // All five header floats must be finite before any of them is used.
  for (const std::size_t at : {7u, 11u, 15u, 23u, 27u}) {
    if (!std::isfinite(F32At(bytes, at))) return Damaged("the header's number at offset " + std::to_string(at) + " is no number", at);
  }
  // The count is read as signed, so a value with the top bit set is refused here as negative.
  if (count < 1) return Damaged("the point count " + std::to_string(count) + " is below 1", 19);
  const auto n = static_cast<std::size_t>(count);
  // Before anything is allocated: the abscissae must be in the file.
  const std::size_t available = (bytes.size() - kProfileHeaderBytes) / 4;
  if (available < n) {
    return Damaged("the file holds " + std::to_string(available) + " of its " + std::to_string(n) + " abscissae",
                   bytes.size());
  }

  auto holder = std::make_unique<TZHolder>();
  const bool alongY = direction == kAlongY;
  // Maps the header back onto the axes. For along-Y profiles the start belongs to Y, and the
  // extent across the profile is set to 1.
  holder->StartX = alongY ? across : start;
  holder->StartY = alongY ? start : across;
  holder->LengthX = alongY ? 1.0f : length;
  holder->WidthY = alongY ? length : 1.0f;
  holder->PointsX = alongY ? 1 : count;
  holder->PointsY = alongY ? count : 1;
  holder->DistanceMax = distanceMax;
  holder->DistanceMin = distanceMin;
  holder->DataFlags = flags;
  THolderArrays& own = holder->Own();
  // The abscissae fill Y for along-Y profiles and X otherwise; the other axis repeats the across
  // value.
  std::vector<float>& abscissae = alongY ? own.Y : own.X;
  std::vector<float>& fixed = alongY ? own.X : own.Y;
  abscissae.resize(n);
  std::size_t at = kProfileHeaderBytes;
  for (std::size_t i = 0; i < n; ++i, at += 4) {
    abscissae[i] = F32At(bytes, at);
    if (!std::isfinite(abscissae[i])) return Damaged("abscissa " + std::to_string(i) + " is no number", at);
  }
  fixed.assign(n, across);

  // The blocks after the abscissae, each read as far as the file goes.
  const auto inFile = [&](std::size_t size) { return std::min(n, (bytes.size() - std::min(at, bytes.size())) / size); };
  // Z always exists. Heights missing from the file or not finite stay kBadZ.
  own.Z.assign(n, jobfile::kBadZ);
  if ((flags & jobfile::kDataZ) != 0) {
    const std::size_t whole = inFile(4);
    for (std::size_t i = 0; i < whole; ++i) {
      const float z = F32At(bytes, at + 4 * i);
      own.Z[i] = std::isfinite(z) ? z : jobfile::kBadZ;
    }
    // at advances by the full block even when the block was cut short, so the blocks after it read
    // as absent.
    at += 4 * n;
  }
  if ((flags & jobfile::kDataSnr) != 0) {
    own.Snr.assign(n, 0);
    const std::size_t whole = inFile(1);
    for (std::size_t i = 0; i < whole; ++i) own.Snr[i] = std::to_integer<std::uint8_t>(bytes[at + i]);
    at += n;
  }
  if ((flags & jobfile::kDataTotal) != 0) {
    own.Total.assign(n, 0);
    const std::size_t whole = inFile(2);
    for (std::size_t i = 0; i < whole; ++i) own.Total[i] = U16At(bytes, at + 2 * i);
    at += 2 * n;
  }
  // These blocks overwrite the coordinates filled in above, which are already n long. A non-finite
  // value here counts as damage, unlike in Z.
  for (const std::uint8_t flag : {jobfile::kDataX, jobfile::kDataY}) {
    if ((flags & flag) == 0) continue;
    std::vector<float>& values = flag == jobfile::kDataX ? own.X : own.Y;
    const std::size_t whole = inFile(4);
    for (std::size_t i = 0; i < whole; ++i) {
      const float v = F32At(bytes, at + 4 * i);
      if (!std::isfinite(v)) return Damaged("a coordinate of point " + std::to_string(i) + " is no number", at + 4 * i);
      values[i] = v;
    }
    at += 4 * n;
  }
  // The line result is read only when all 8 of its bytes are present.
  if ((flags & jobfile::kDataLine) != 0 && inFile(8) >= 1) {
    own.LineData.assign(1, jobfile::LineResult{F32At(bytes, at), F32At(bytes, at + 4)});
  }
  TProfile profile(std::move(holder), direction);
  profile.Rebuild();
  return {std::move(profile), std::nullopt};
}

// Open and read failures become ReadFailed with the path in the message; problems with the content
// come from ParseProfile.
TProfileRead LoadProfile(const std::filesystem::path& path, int direction) {
  const auto failed = [&path](const std::string& reason) {
    return TProfileRead{std::nullopt,
                        ProfileFileError{ProfileFileProblem::ReadFailed,
                                         "The profile file " + path.string() + " could not be read: " + reason,
                                         {}, std::nullopt}};
  };
  std::error_code error;
  // The error_code overload does not throw. If the check itself fails, the path is not treated as
  // a folder, and opening it below reports the failure.
  if (std::filesystem::is_directory(path, error)) return failed("it is a folder");
  std::ifstream file(path, std::ios::binary);
  if (!file) return failed(std::error_code(errno, std::generic_category()).message());
  // The whole file is read into memory before parsing.
  const std::vector<char> content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return failed(std::error_code(errno, std::generic_category()).message());
  return ParseProfile(std::as_bytes(std::span(content)), direction);
}

// Encodes the profile fully, then hands the bytes to WriteFileSafely; its message and detail pass
// through unchanged.
std::optional<ProfileFileError> SaveProfile(const TProfile& profile, const std::filesystem::path& path) {
  const std::vector<std::byte> bytes = EncodeProfile(profile);
  const jobfile::Status written = jobfile::WriteFileSafely(path, bytes);
  if (written) return std::nullopt;
  return ProfileFileError{ProfileFileProblem::WriteFailed, written.error().message, written.error().detail,
                          std::nullopt};
}

}  // namespace viewer
