#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace viewer {

class TZHolder;

// Filters that change a holder's heights in place. Bad points never enter a
// computation; the gates turn points into bad points. After a filter the
// caller rebuilds the holder (and takes an undo copy before, if wanted).
class TCustomFilter {
 public:
  enum class FilterKind : std::uint8_t { Average = 1, Median = 2, Snr = 3, Total = 4 };

  explicit TCustomFilter(FilterKind kind, TZHolder& holder) : Kind(kind), Holder(&holder) {}
  virtual ~TCustomFilter() = default;

  // Runs all passes (the gates run once). A recording macro is handed the
  // filter's kind and MacroParameters() by its own caller.
  virtual void Execute() = 0;
  // The parameters as a recorded macro command stores them.
  virtual std::vector<std::uint8_t> MacroParameters() const = 0;

  const FilterKind Kind;
  std::uint8_t Passes = 1;
  TZHolder* Holder;
  std::function<void(TCustomFilter&)> OnDone;                    // after every pass
  std::function<void(TCustomFilter&, int percent)> OnProgress;  // 0 first, 100 last

 protected:
  void Progress(int percent) {
    if (OnProgress) OnProgress(*this, percent);
  }
  void Done() {
    if (OnDone) OnDone(*this);
  }
};

// Average and median of the good heights in a (2 Radius + 1)² window that is
// cut off at the map's edges. With BadPointsOnly only bad points are filled.
// A point whose window holds no good height keeps its value.
class TWindowFilter : public TCustomFilter {
 public:
  using TCustomFilter::TCustomFilter;
  void Execute() override;
  std::vector<std::uint8_t> MacroParameters() const override;

  bool BadPointsOnly = false;
  std::int32_t Radius = 1;  // 1..4: windows 3, 5, 7, 9

 protected:
  // The work buffers live as long as Execute: fresh pages cost more than a
  // pass. lines holds each band's copies of lines, sums the average's
  // running column sums.
  void RunPass(std::vector<float>& lines, std::vector<double>& sums);
};

class TAverageFilter : public TWindowFilter {
 public:
  explicit TAverageFilter(TZHolder& holder) : TWindowFilter(FilterKind::Average, holder) {}
};

// The upper of the two middle values for an even count.
class TMedianFilter : public TWindowFilter {
 public:
  explicit TMedianFilter(TZHolder& holder) : TWindowFilter(FilterKind::Median, holder) {}
};

// Points whose SNR byte is outside MinSnr..MaxSnr become bad. A holder
// without SNR data is left alone.
class TSnrFilter : public TCustomFilter {
 public:
  explicit TSnrFilter(TZHolder& holder) : TCustomFilter(FilterKind::Snr, holder) {}
  void Execute() override;
  std::vector<std::uint8_t> MacroParameters() const override;

  std::uint8_t MaxSnr = 100;
  std::uint8_t MinSnr = 1;
};

// Points whose total signal is outside MinTotal..MaxTotal become bad.
class TTotalFilter : public TCustomFilter {
 public:
  explicit TTotalFilter(TZHolder& holder) : TCustomFilter(FilterKind::Total, holder) {}
  void Execute() override;
  std::vector<std::uint8_t> MacroParameters() const override;

  std::uint16_t MaxTotal = 20000;
  std::uint16_t MinTotal = 0;
};

}  // namespace viewer
