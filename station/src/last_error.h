// The text behind StationLastError(), shared by every C entry of the
// station library.
#pragma once

#include <string>

namespace station {

void SetLastError(std::string text);
// Stays valid until the next SetLastError.
const char* LastErrorText();

}  // namespace station
