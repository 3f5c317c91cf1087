/*
 * Turns the caller's settings record, the active lens and the probe's maximum frequency into the
 * setup the shared measurement model takes. DialogTexts fills every text of the view from the
 * string table in the caller's language, and DialogSetup places those texts in the setup along
 * with the host, lens, units, flags and the 20-to-maximum frequency range.
 */
#include "dialog_setup.h"

#include <string>

#include "dialog_rules.h"
#include "dialog_strings.h"

namespace fifo::dialog {

probeview::ProbeTexts DialogTexts(int language) {
  // Text returns a view into the static table; copying it into a std::string gives the setup texts
  // of its own.
  const auto text = [language](TextNumber number) { return std::string(Text(language, number)); };
  probeview::ProbeTexts texts;
  texts.Caption = text(TextNumber::kCaption);
  texts.Lens = text(TextNumber::kLens);
  texts.OutOfRange = text(TextNumber::kOutOfRange);
  texts.Statistics = text(TextNumber::kStatistics);
  texts.Settings = text(TextNumber::kSettings);
  texts.Power = text(TextNumber::kPower);
  texts.FinePower = text(TextNumber::kFinePower);
  texts.Frequency = text(TextNumber::kFrequency);
  texts.Hertz = text(TextNumber::kHertz);
  texts.GraphType = text(TextNumber::kGraphType);
  texts.Distance = text(TextNumber::kDistance);
  texts.AnalogueOutput = text(TextNumber::kAnalogueOutput);
  // Row 0 is "Z" in every language; the other rows follow the table.
  texts.StatisticsRows = {"Z",
                          text(TextNumber::kSignalQuality),
                          text(TextNumber::kTotal),
                          text(TextNumber::kSaturatedPixels),
                          text(TextNumber::kWLow),
                          text(TextNumber::kWHigh),
                          text(TextNumber::kEcp)};
  return texts;
}

probeview::ProbeSetup DialogSetup(const FifoProbeDialogSettings& settings, const FifoLens& lens,
                                  int32_t maximumFrequencyHz) {
  probeview::ProbeSetup setup;
  setup.Host = probeview::ProbeHost::LibraryDialog;
  setup.Lens = probeview::LensWords::Of(lens);
  setup.Units = settings.UnitSystem;
  // Any nonzero flag in the caller's record counts as set.
  setup.ExtendedStatistics = settings.ExtendedStatistics != 0;
  setup.ExtendedGraph = settings.ExtendedGraph != 0;
  setup.UseAnalogueOutput = settings.ShowAnalogueOutput != 0;
  setup.MinFrequencyHz = kLowestFrequencyHz;
  setup.MaxFrequencyHz = maximumFrequencyHz;
  setup.InitialGraph = static_cast<probeview::GraphType>(settings.GraphType);
  // A language outside 0..2 falls back to English inside Text.
  setup.Texts = DialogTexts(settings.Language);
  return setup;
}

}  // namespace fifo::dialog
