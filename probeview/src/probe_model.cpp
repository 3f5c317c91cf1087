/*
 * Drives the live probe view. Each Tick reads a measurement from the ProbeSource, places it in the
 * lens's working range, fills the read-outs and statistics, then reads only the raw signals the
 * selected graph needs and builds the chart. The last good frame is kept without its graph in
 * lastShown_: a failed measurement repeats it marked stale, and out-of-range ticks keep its
 * read-outs. Setting edits are parsed as whole numbers and sent through the same source, and only
 * the scanner window receives failure texts.
 */
#include "probeview/probe_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "probeview/display_units.h"

namespace probeview {

namespace {

constexpr int kArrowChars = 3;
constexpr float kAoFullScaleVolts = 10.0F;

// Accepts surrounding spaces and one leading plus: " +42 " gives 42 and "-5" gives -5. "4.2",
// "42x" and an empty or all-space text give nothing, because from_chars must consume every
// remaining character.
std::optional<long long> WholeNumberOf(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  while (last > first && last[-1] == ' ') --last;
  if (first < last && *first == '+') ++first;
  long long value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc{} || end != last || first == last) return std::nullopt;
  return value;
}

// With the rough distance estimate on, the first four bytes of the record
// carry the estimate instead of the encoder pulses.
float RoughDistanceOf(const FifoMeasurement& record) {
  float rough = 0.0F;
  std::memcpy(&rough, &record, sizeof rough);
  return rough;
}

}  // namespace

ProbeModel::ProbeModel(ProbeSource& source, ProbeSetup setup)
    : source_(source), setup_(std::move(setup)), graph_(GraphTypeOf(static_cast<int>(setup_.InitialGraph))) {
  // Both buffers get their full capacity once, so every ReadRaw receives the whole span and the
  // returned counts decide how much is used.
  rawA_.resize(kRawSampleCapacity);
  rawB_.resize(kRawSampleCapacity);
}

RangeTitles ProbeModel::Titles() const {
  const std::int32_t units = setup_.Units;
  const std::string unit = DistanceUnitText(units);
  const auto& texts = setup_.Texts;
  const float min = setup_.Lens.RangeMinMm;
  const float max = setup_.Lens.RangeMaxMm;
  RangeTitles titles;
  titles.ZTitle = "Z (" + unit + ")";
  titles.DistanceTitle = texts.Distance + " (" + unit + ")";
  titles.AoTitle = texts.AnalogueOutput + " (" + unit + "/v)";
  titles.UnitText = unit;
  titles.ZMax = GeneralText(DistanceToDisplay(units, max - min));
  titles.DistanceMin = GeneralText(DistanceToDisplay(units, min));
  titles.DistanceMax = GeneralText(DistanceToDisplay(units, max));
  // With a 10 V full scale, the range per volt is a tenth of the range: a 10 mm range gives 1 mm
  // per volt.
  titles.AoUnitsPerVolt = GeneralText(DistanceToDisplay(units, max - min) * 0.1F);
  return titles;
}

int ProbeModel::StatisticsRowsShown() const { return setup_.ExtendedStatistics ? kStatisticsRows : 2; }

GraphAxes ProbeModel::SelectGraph(GraphType type) {
  // A number from a caller's record may name no graph type at all.
  graph_ = GraphTypeOf(static_cast<int>(type));
  return Axes();
}

GraphAxes ProbeModel::Axes() const { return AxesOf(graph_, setup_.ExtendedGraph, setup_.Lens); }

ProbeFrame ProbeModel::Tick() {
  FifoMeasurement record{};
  if (!source_.ReadMeasurement(record)) {
    // What is shown is the last good reading; the operator must not take it
    // for a live one.
    ProbeFrame frame = lastShown_.value_or(ProbeFrame{});
    frame.Outcome = TickOutcome::MeasurementFailed;
    frame.Stale = true;
    frame.GraphChanged = false;
    frame.Graph = {};
    frame.FailureQuestion =
        setup_.Host == ProbeHost::ScannerWindow ? FailureQuestion("ReadMeasurement failed, error: ") : "";
    return frame;
  }
  ProbeFrame frame;
  frame.Range = PlaceInRange(record);
  FillReadOuts(record, frame);
  if (ReadSignals(frame)) {
    frame.GraphChanged = true;
    if (graph_ == GraphType::Frequency) {
      const auto& statistics = spectrum_.Statistics;
      frame.StatisticsValues[4] = GeneralText(statistics.WLow);
      frame.StatisticsValues[5] = GeneralText(statistics.WHigh);
      // Ecp is shown as a truncated whole percentage: 0.873 becomes 87%.
      frame.StatisticsValues[6] = std::to_string(static_cast<int>(statistics.Ecp * 100.0F)) + "%";
    }
  }
  lastShown_ = frame;
  lastShown_->Graph = {};
  return frame;
}

RangeView ProbeModel::PlaceInRange(const FifoMeasurement& record) const {
  const LensWords& lens = setup_.Lens;
  const bool window = setup_.Host == ProbeHost::ScannerWindow;
  const bool rde = window && setup_.RoughDistanceOption;
  // A lens that cannot place a distance, or a record the probe rejected, is
  // never shown as a height, whatever the table.
  const bool usable = record.BitSet == 0 && lens.RangeValid() && lens.SignalScaleValid() &&
                      std::isfinite(record.Distance);
  RangeView range;
  // With the rough-distance option on, a measurement counts as in range only for tables that
  // follow the surface. Otherwise the bar stays hidden and the rough estimate below decides the
  // panel.
  range.InRange = usable && (!rde || (window && setup_.TableFollowsSurface));
  if (range.InRange) {
    // Clamped before the conversion: a wild distance must not overflow it.
    const float share =
        std::clamp((record.Distance - lens.RangeMinMm) / (lens.RangeMaxMm - lens.RangeMinMm), 0.0F, 1.0F);
    // Example: a 10..20 mm range and a distance of 12.5 give share 0.25 and a marker top of 104 px
    // (104.75 truncated).
    range.LevelTopPx = static_cast<int>(share * kLevelTravelPx);
  }
  range.BarShown = range.InRange;
  range.TitlesShown = range.InRange || !window;
  range.AoShown = range.InRange && setup_.UseAnalogueOutput;
  range.Panel = range.InRange ? StatePanel::None : StatePanel::OutOfRange;
  if (rde) {
    const float rough = RoughDistanceOf(record);
    if (rough > 0.0F) {
      const float min = lens.RangeMinMm;
      const float max = lens.RangeMaxMm;
      // Example: min 10 mm and rough 7 mm give an up arrow of 3, formatted to three characters. A
      // rough value exactly on min or max shows no arrow and leaves the panel OutOfRange.
      if (rough < min) range.UpArrow = GeneralText(DistanceToDisplay(setup_.Units, min - rough), kArrowChars);
      if (rough > max) range.DownArrow = GeneralText(DistanceToDisplay(setup_.Units, rough - max), kArrowChars);
      if (rough > min && rough < max) range.Panel = StatePanel::InRange;
    } else {
      range.Panel = StatePanel::OutOfRdeRange;
    }
  }
  if (range.InRange) range.Panel = StatePanel::None;
  range.Blinking = !range.InRange;
  return range;
}

void ProbeModel::FillReadOuts(const FifoMeasurement& record, ProbeFrame& frame) const {
  const LensWords& lens = setup_.Lens;
  const auto& texts = setup_.Texts;
  // Starts from the previous read-outs, so an out-of-range tick leaves Z, distance and AO showing
  // the last in-range values.
  if (lastShown_) {
    frame.ZText = lastShown_->ZText;
    frame.DistanceText = lastShown_->DistanceText;
    frame.AoVoltsText = lastShown_->AoVoltsText;
  }
  auto& row = frame.StatisticsValues;
  if (frame.Range.InRange) {
    const float distance = record.Distance;
    // Z is measured down from the far end of the range: a 10..20 mm range and a distance of 12.5
    // give Z 7.5, distance 12.5 and AO 2.5 V.
    frame.ZText = GeneralText(DistanceToDisplay(setup_.Units, lens.RangeMaxMm - distance));
    frame.DistanceText = GeneralText(DistanceToDisplay(setup_.Units, distance));
    frame.AoVoltsText = GeneralText((distance - lens.RangeMinMm) / (lens.RangeMaxMm - lens.RangeMinMm) *
                                    kAoFullScaleVolts);
    row[0] = frame.ZText + " " + DistanceUnitText(setup_.Units);
  } else if (frame.Range.Panel == StatePanel::OutOfRdeRange) {
    row[0] = texts.OutOfRdeRange;
  } else if (frame.Range.Panel == StatePanel::InRange) {
    row[0] = texts.InRange;
  } else {
    row[0] = texts.OutOfRange;
  }
  // Snr is scaled so that 1024 means 100%: 512 gives 50%.
  row[1] = std::to_string(record.Snr * 100 / 1024) + "%";
  row[2] = std::to_string(record.Total);
  row[3] = std::to_string(record.Sat);
}

bool ProbeModel::ReadSignals(ProbeFrame& frame) {
  std::size_t countA = 0;
  std::size_t countB = 0;
  const auto fail = [&] {
    frame.Outcome = TickOutcome::RawReadFailed;
    if (setup_.Host == ProbeHost::ScannerWindow) frame.FailureQuestion = FailureQuestion("ReadRawData failed, error: ");
    return false;
  };
  // A failed raw read leaves the graph empty and GraphChanged false, while the read-outs already
  // filled stay fresh.
  if (NeedsRawA(graph_) && !source_.ReadRaw(RawSignal::A, rawA_, countA)) return fail();
  if (NeedsRawB(graph_) && !source_.ReadRaw(RawSignal::B, rawB_, countB)) return fail();
  // The spans cover only the delivered samples; a signal the graph does not need keeps count 0 and
  // gives an empty span.
  std::span<const std::int16_t> a(rawA_.data(), std::min(countA, rawA_.size()));
  std::span<const std::int16_t> b(rawB_.data(), std::min(countB, rawB_.size()));
  contrast_.clear();
  // Contrast is computed only for the two types that show or transform it; otherwise contrast_
  // stays empty.
  if (graph_ == GraphType::Contrast || graph_ == GraphType::Frequency) contrast_ = ComputeContrast(setup_.Lens, a, b);
  GraphInput input{a, b, contrast_, {}};
  if (graph_ == GraphType::Frequency) {
    // Kept in spectrum_ so that Tick can copy its statistics into rows 4 to 6 and LastSpectrum can
    // return it.
    spectrum_ = transform_.Compute(contrast_);
    input.Spectrum = spectrum_.Power;
  }
  frame.Graph = BuildGraph(graph_, setup_.ExtendedGraph, setup_.Lens, input);
  return true;
}

std::string ProbeModel::FailureQuestion(const char* what) {
  return what + std::to_string(source_.ErrorCode()) + ", Error message :" + source_.ErrorText() +
         "\r\nDo you want to continue?";
}

SettingOutcome ProbeModel::ChangePower(PowerChannel channel, const std::string& text) {
  SettingOutcome outcome;
  const auto value = WholeNumberOf(text);
  // Text that is not a whole number, or lies outside 0..65535, is dropped without sending and
  // without a warning.
  if (!value || *value < 0 || *value > 0xFFFF) return outcome;
  outcome.Sent = source_.SetPower(channel, static_cast<std::uint16_t>(*value));
  if (!outcome.Sent && setup_.Host == ProbeHost::ScannerWindow) {
    const char* what =
        channel == PowerChannel::Coarse ? "Set Coarse Power failed, error: " : "Set Fine Power failed, error: ";
    outcome.Warning = what + std::to_string(source_.ErrorCode()) + ", Error message :" + source_.ErrorText();
  }
  return outcome;
}

FrequencyOutcome ProbeModel::LeaveFrequency(const std::string& text) {
  FrequencyOutcome outcome;
  const auto value = WholeNumberOf(text);
  // Limits are inclusive. A refused text puts back the last accepted frequency, which is 0 until
  // one is accepted or set through SetFrequencyShown.
  if (!value || *value < setup_.MinFrequencyHz || *value > setup_.MaxFrequencyHz) {
    outcome.Shown = std::to_string(frequencyHz_);
    return outcome;
  }
  // The new value is kept even if sending it fails, so the edit shows what was asked for.
  frequencyHz_ = static_cast<std::int32_t>(*value);
  outcome.Shown = std::to_string(frequencyHz_);
  outcome.Setting.Sent = source_.SetFrequency(frequencyHz_);
  if (!outcome.Setting.Sent && setup_.Host == ProbeHost::ScannerWindow)
    outcome.Setting.Warning = "Set Frequency failed, error: " + std::to_string(source_.ErrorCode()) +
                              ", Error message :" + source_.ErrorText();
  return outcome;
}

}  // namespace probeview
