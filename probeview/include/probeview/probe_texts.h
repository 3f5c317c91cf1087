// Every text the measurement view shows that a language changes.  English
// by default; the library's dialog fills its other languages.
#pragma once

#include <array>
#include <string>

namespace probeview {

struct ProbeTexts {
  std::string Caption = "Probe";
  std::string Lens = "Lens";
  std::string OutOfRange = "Out of range";
  std::string OutOfRdeRange = "Out of RDE range";
  std::string InRange = "In range";
  std::string Statistics = "Statistics";
  std::string Settings = "Settings";
  std::string Power = "Power";
  std::string FinePower = "Fine power";
  std::string Frequency = "Frequency";
  std::string Hertz = "Hz";
  std::string GraphType = "Graph Type";
  std::string Distance = "Dist";
  std::string AnalogueOutput = "AO";
  // Tool tip of the read-outs while they show an earlier reading.
  std::string Stale = "Not live: the last reading failed";
  // Rows 0..6 of the statistics grid's title column.
  std::array<std::string, 7> StatisticsRows = {
      "Z", "Signal quality (Snr)", "Total", "Saturated pixels", "W Low", "W High", "Ecp"};
  std::array<std::string, 8> GraphTypes = {
      "None", "Raw A", "Raw B", "Raw A & B", "Raw A - B", "Raw A + B", "Contrast", "Frequency"};
};

}  // namespace probeview
