// The dialog's string table: every text that changes with the caller's
// language, looked up by identifier 1000 × (language + 1) + number.
#pragma once

#include <cstdint>
#include <string_view>

namespace fifo::dialog {

enum class TextNumber : int {
  kCaption = 0,
  kLens,
  kOutOfRange,
  kStatistics,
  kSettings,
  kPower,
  kFinePower,
  kFrequency,
  kHertz,
  kGraphType,
  kOk,
  kCancel,
  kSignalQuality,
  kTotal,
  kSaturatedPixels,
  kWLow,
  kWHigh,
  kEcp,
  kMillimetres,
  kMils,
  kMicrometres,
  kDistance,
  kAnalogueOutput,
};

inline constexpr int kTextCount = 23;
inline constexpr int kLanguageCount = 3;

// The identifier of `number` in `language` (0 English, 1 French, 2 German).
constexpr int TextIdentifier(int language, TextNumber number) {
  return 1000 * (language + 1) + static_cast<int>(number);
}

// The text of an identifier; empty for one the table does not hold.
std::string_view TextById(int identifier);

// The text of `number` in `language`; English for a language outside 0..2.
std::string_view Text(int language, TextNumber number);

// The unit text of Z and distances for unit system 0, 1, 2 (mm, mils, µm);
// millimetres for any other.
std::string_view UnitText(int language, uint8_t unitSystem);

}  // namespace fifo::dialog
