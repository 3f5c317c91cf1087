#pragma once

#include <string>
#include <string_view>

namespace jobfile {

// The operator's sentences for job files. Both programs show exactly these,
// so scripts and manuals can rely on the wording.
inline constexpr std::string_view kNotJobFileMessage = "This is not a valid job file.";
inline constexpr std::string_view kPreviousVersionMessage =
    "This job was created on previous version of Scanner.";
inline constexpr std::string_view kDifferentProbeTypeMessage =
    "This job was created using different Probe type.";
inline constexpr std::string_view kPasswordMessage = "Job password protection error.";
inline constexpr std::string_view kDifferentScanTableMessage =
    "This job was done on different ScanTable.";

// "There is not enough disk space available on drive <drive>." On this
// system the drive is named by the mount point of the file system that would
// hold the file.
std::string DiskSpaceMessage(std::string_view drive);

}  // namespace jobfile
