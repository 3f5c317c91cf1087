// The live probe's measurement model shared by the scanner's probe window and
// the library's probe dialog: what one polling tick reads and what the view
// then shows.  No widgets: the view only copies a ProbeFrame onto itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "probeview/graph_data.h"
#include "probeview/lens_words.h"
#include "probeview/probe_source.h"
#include "probeview/probe_texts.h"
#include "probeview/signal_analysis.h"

namespace probeview {

// The two windows differ in a few rules: the scanner's window knows the
// rough-distance option and the scan table, hides the range titles out of
// range and asks what to do after a failed read; the dialog reports nothing.
enum class ProbeHost : std::uint8_t { ScannerWindow, LibraryDialog };

inline constexpr int kLevelTravelPx = 419;  // height of the range bar's picture
inline constexpr int kStatisticsRows = 7;

struct ProbeSetup {
  ProbeHost Host = ProbeHost::ScannerWindow;
  LensWords Lens;
  std::int32_t Units = 0;
  bool ExtendedStatistics = false;
  bool ExtendedGraph = false;
  bool UseAnalogueOutput = false;
  bool RoughDistanceOption = false;  // the probe's RDE option (scanner window only)
  // Tables that follow the surface themselves keep the bar shown for every
  // valid record (scanner window only).
  bool TableFollowsSurface = false;
  std::int32_t MinFrequencyHz = 20;
  std::int32_t MaxFrequencyHz = 0;
  GraphType InitialGraph = GraphType::RawAAndB;
  ProbeTexts Texts;
};

// The fixed texts beside the range bar, set once when the view is shown.
struct RangeTitles {
  std::string ZTitle;         // "Z (mm)"
  std::string DistanceTitle;  // "Dist (mm)"
  std::string AoTitle;        // "AO (mm/v)"
  std::string UnitText;       // beside the arrows
  std::string ZMax;           // D(max - min)
  std::string ZMin = "0.0000";
  std::string DistanceMin;    // D(min)
  std::string DistanceMax;    // D(max)
  std::string AoUnitsPerVolt; // D(max - min) * 0.1
};

enum class StatePanel : std::uint8_t { None, OutOfRange, OutOfRdeRange, InRange };

struct RangeView {
  bool InRange = false;
  bool BarShown = false;       // the bar with its level marker
  // The Z and distance column titles and the four range edits at the bar's
  // ends: the scanner window hides them out of range, the dialog never.
  bool TitlesShown = false;
  bool AoShown = false;
  int LevelTopPx = 0;          // the marker's top inside the bar, 0..419
  StatePanel Panel = StatePanel::None;
  bool Blinking = false;       // the blink timer runs
  std::optional<std::string> UpArrow;    // the distance up to the range, when shown
  std::optional<std::string> DownArrow;  // the distance down to the range, when shown
};

enum class TickOutcome : std::uint8_t {
  Shown,              // a fresh measurement is shown
  MeasurementFailed,  // nothing new; values are stale
  RawReadFailed,      // the read-outs are fresh, the graph is not
};

struct ProbeFrame {
  TickOutcome Outcome = TickOutcome::Shown;
  // The scanner window's question after a failed read (empty otherwise).
  std::string FailureQuestion;
  // True when the read-outs and statistics still show an earlier reading.
  bool Stale = false;
  RangeView Range;
  std::string ZText;
  std::string DistanceText;
  std::string AoVoltsText;
  std::array<std::string, kStatisticsRows> StatisticsValues;
  bool GraphChanged = false;  // false: leave the chart as it is
  GraphData Graph;
};

// A setting change the probe refused: the warning the scanner window shows.
struct SettingOutcome {
  bool Sent = false;
  std::string Warning;  // empty when nothing is to be reported
};

struct FrequencyOutcome {
  std::string Shown;  // the text the frequency edit shows afterwards
  SettingOutcome Setting;
};

class ProbeModel {
 public:
  ProbeModel(ProbeSource& source, ProbeSetup setup);

  const ProbeSetup& Setup() const { return setup_; }
  // The language's texts for the frames that follow.
  void SetTexts(const ProbeTexts& texts) { setup_.Texts = texts; }
  RangeTitles Titles() const;
  int StatisticsRowsShown() const;  // 7 in the extended view, else 2

  // Stores the type and gives its axes; the next frame redraws the chart.
  GraphAxes SelectGraph(GraphType type);
  GraphType Graph() const { return graph_; }
  GraphAxes Axes() const;

  // One polling tick: the measurement, the raw reads the graph needs, the
  // contrast and spectrum, and everything the view shows.
  ProbeFrame Tick();

  // The edits' texts; a text that is not a whole number is ignored.
  SettingOutcome ChangePower(PowerChannel channel, const std::string& text);
  // Accepts a whole number within the frequency limits, else puts back the
  // last accepted frequency.
  FrequencyOutcome LeaveFrequency(const std::string& text);
  std::int32_t FrequencyHz() const { return frequencyHz_; }
  void SetFrequencyShown(std::int32_t hertz) { frequencyHz_ = hertz; }

  // The last contrast and spectrum, as drawn.
  const std::vector<float>& Contrast() const { return contrast_; }
  const Spectrum& LastSpectrum() const { return spectrum_; }

 private:
  RangeView PlaceInRange(const FifoMeasurement& record) const;
  void FillReadOuts(const FifoMeasurement& record, ProbeFrame& frame) const;
  bool ReadSignals(ProbeFrame& frame);
  std::string FailureQuestion(const char* what);

  ProbeSource& source_;
  ProbeSetup setup_;
  GraphType graph_;
  std::int32_t frequencyHz_ = 0;
  std::vector<std::int16_t> rawA_;
  std::vector<std::int16_t> rawB_;
  std::vector<float> contrast_;
  Spectrum spectrum_;
  SpectrumTransform transform_;
  std::optional<ProbeFrame> lastShown_;
};

}  // namespace probeview
