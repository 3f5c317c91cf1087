// Names shared by every part of the scanner; never changed at run time.
#pragma once

#include <string_view>

namespace scanner {

inline constexpr std::string_view kLineVersionString = "1.0.7";
inline constexpr std::string_view kVersionString = "2.1.5.2";
inline constexpr std::string_view kScannerIni = "scanner.ini";
inline constexpr std::string_view kJobsDir = "Jobs";
inline constexpr std::string_view kMacrosDir = "Macros";
inline constexpr std::string_view kImportsDir = "Import";
inline constexpr std::string_view kExportsDir = "Export";
inline constexpr std::string_view kProfilesDir = "Profiles";

}  // namespace scanner
