/*
 * Holds the dialog's texts in three columns, English, French and German, each indexed by
 * TextNumber. TextById splits an identifier into language and number and checks both before
 * indexing; Text and UnitText build the identifier from a language and a number, replacing an
 * unknown language with English.
 */
#include "dialog_strings.h"

#include <array>

namespace fifo::dialog {
namespace {

using Column = std::array<std::string_view, kTextCount>;

// Entries must stay in TextNumber's order and number kTextCount; the array type enforces the count
// but not the order.
constexpr Column kEnglish{
    "Probe",  "Lens",  "Out of range", "Statistics", "Settings",
    "Power",  "Fine Power", "Frequency", "Hz", "Graph Type",
    "OK",     "Cancel", "Signal quality (Snr)", "Total", "Saturated pixels",
    "W Low",  "W High", "Ecp", "mm", "mils",
    "\u00b5m", "Dist", "AO",
};

constexpr Column kFrench{
    "Sonde",  "Lentille", "Hors du champ", "Statistique", "Settings",
    "Puissance", "Puissance fine", "Frequence", "Hertz", "Type de graphe",
    "OK",     "Annule", "Qualite de signal", "Total", "Pixel satures",
    "W bas",  "W haut", "ECP", "mm", "mils",
    "\u00b5m", "Distance", "Sortie analogique",
};

constexpr Column kGerman{
    "Sonde",  "Linse", "Ausserhalb des Bereiches", "Statistik", "Einstellungen",
    "Leistung", "Feinleistung", "Frequenz", "Hertz", "Graf Typ",
    "OK",     "Abbrechen", "Signal Qualitaet", "Gesamt", "Saettigung der Pixel",
    "W niedrig", "W hoch", "Ecp", "mm", "mils",
    "\u00b5m", "Abstand", "Analog Ausgang",
};

// Index 0, 1, 2 is the language part of an identifier.
constexpr std::array<const Column*, kLanguageCount> kColumns{&kEnglish, &kFrench, &kGerman};

}  // namespace

std::string_view TextById(int identifier) {
  // For example, 2005 gives language 1 (French) and number 5, "Puissance"; 999 gives language -1
  // and so an empty view.
  const int language = identifier / 1000 - 1;
  const int number = identifier % 1000;
  if (identifier < 0 || language < 0 || language >= kLanguageCount || number >= kTextCount) {
    return {};
  }
  return (*kColumns[static_cast<size_t>(language)])[static_cast<size_t>(number)];
}

std::string_view Text(int language, TextNumber number) {
  // Clamping here means Text never returns an empty view for a known number.
  const int chosen = language >= 0 && language < kLanguageCount ? language : 0;
  return TextById(TextIdentifier(chosen, number));
}

std::string_view UnitText(int language, uint8_t unitSystem) {
  switch (unitSystem) {
    // Unit system 0 and any value other than 1 and 2 fall to millimetres below.
    case 1: return Text(language, TextNumber::kMils);
    case 2: return Text(language, TextNumber::kMicrometres);
    default: return Text(language, TextNumber::kMillimetres);
  }
}

}  // namespace fifo::dialog
