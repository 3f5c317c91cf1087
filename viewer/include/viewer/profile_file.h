#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/profile.h"

namespace viewer {

// The operator's sentence for a file that is no profile or a damaged one.
inline constexpr std::string_view kNotProfileFileMessage = "This is not a valid profile file.";

// Size of the fixed header of a profile file.
inline constexpr std::size_t kProfileHeaderBytes = 160;

enum class ProfileFileProblem {
  NotProfileFile,  // the file does not start with "Prf"
  Damaged,         // too short for its header or its abscissae, a count below 1, a non-number
  ReadFailed,      // the file could not be opened or read
  WriteFailed,     // the new file could not be written; the old one is unchanged
};

struct ProfileFileError {
  ProfileFileProblem Problem = ProfileFileProblem::ReadFailed;
  // kNotProfileFileMessage for what lies in the file, the system's reason
  // for reading and writing failures.
  std::string Message;
  std::string Detail;                   // what exactly was wrong; may be empty
  std::optional<std::uint64_t> Offset;  // where in the file, when known
  // Message, followed by " (Detail)" when there is one.
  std::string Describe() const { return Detail.empty() ? Message : Message + " (" + Detail + ")"; }
};

struct TProfileRead {
  std::optional<TProfile> Profile;
  std::optional<ProfileFileError> Error;
};

// The file's bytes: little-endian, a 160-byte header ("Prf", 122, the start
// along the profile, its length, the start across it, the point count N,
// the lens range, the data flags, zeros), then the abscissae (N float32),
// and by the flags: Z (N float32), SNR (N bytes), total (N uint16), X and
// Y (N float32 each), the line record (two float32). A flag is stored only
// when its array is whole; the line flag only with the line record.
std::vector<std::byte> EncodeProfile(const TProfile& profile);

// Reads a profile in `direction` (the file does not say): along Y the
// abscissae are Y and the header's starts swap roles. Never reads outside
// `bytes` and allocates no more than they hold: the point count is checked
// against the size before anything is made. The header and the abscissae
// must be whole; a block after them cut short by the end of the file is
// read as far as it goes (missing heights are bad, missing SNR and totals
// 0, missing X and Y keep the values the header gives, a missing line
// record is left out). A height that is no number is a bad point; any
// other number that is none refuses the file. The profile comes built.
TProfileRead ParseProfile(std::span<const std::byte> bytes, int direction);
TProfileRead LoadProfile(const std::filesystem::path& path, int direction);

// Writes the profile through the safe writer: `path` holds the previous
// file or the complete new one, never a part.
std::optional<ProfileFileError> SaveProfile(const TProfile& profile, const std::filesystem::path& path);

}  // namespace viewer
