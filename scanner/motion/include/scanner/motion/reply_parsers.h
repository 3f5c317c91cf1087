// Reading the controllers' replies. Each takes the text of one read of the
// line (at most 50 characters, any bytes) and never looks past its end.
// "Not found" means the query must be repeated; a number that does not
// read gives 0, as a controller's garbage always has.
#pragma once

#include <optional>
#include <string_view>

namespace scanner {

// The `count` characters after the first occurrence of marker, fewer at the
// end of the text; nothing when the marker is absent.
std::optional<std::string_view> AfterMarker(std::string_view text, std::string_view marker,
                                            std::size_t count);

// Leading and trailing blanks, line ends and control characters removed.
std::string_view TrimReply(std::string_view text);

// IMS position reply: the 11 characters after the first "Z", in steps.
std::optional<float> ParseImsPositionSteps(std::string_view text);

// IMS status reply. Present only when the text holds "^ ". The 4 characters
// after the first '^' are the status when the fourth is a digit (else the
// status is 0); a status whose four characters are not an integer is
// garbled. Moving while status & 3 is not zero.
struct ImsStatus {
  bool garbled = false;
  bool busy = false;
};
std::optional<ImsStatus> ParseImsStatus(std::string_view text);

// Position reply of the ACS SB controllers: the 10 characters after "CP:".
std::optional<float> ParseSb212PositionSteps(std::string_view text);

// Motion report of the ACS SB controllers ("EX" must be present): the axis
// is busy when the character two places after "E" + axis letter is '0'.
// Nothing (repeat) when the axis's entry is missing or cut short.
std::optional<bool> ParseSb212Busy(std::string_view text, char axisLetter);

// Motion report of the Nanomotion stage ("T0"): the axis is busy when the
// character after the first axis letter + blank is 'R'. Nothing when that
// entry is missing or cut short.
std::optional<bool> ParseSb214Busy(std::string_view text, char axisLetter);

// The end code of an ACSPL vector move ("AIRE0"): the six characters from
// the third on, a whole number (blanks around it allowed); nothing when they
// are not one.
std::optional<int> ParseAcsplEndCode(std::string_view text);

// A whole trimmed reply as a number (Faulhaber and piezo controllers).
// Nothing for an empty reply or one that does not start like a number
// (digit, sign or point): line noise, to be asked again rather than read as
// a position of 0.
std::optional<float> ParsePlainNumber(std::string_view text);

}  // namespace scanner
