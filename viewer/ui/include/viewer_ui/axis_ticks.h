#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Labelled ticks along the rulers, the histogram and the colour scale: where
// round values fall on a linear axis and which of their labels fit. Plain
// numbers so that the rules can be checked without widgets.
namespace viewer_ui {

struct AxisTick {
  double PositionPx = 0;  // from the axis' start
  double Value = 0;       // in display units
};

// Ticks at multiples of a round step (1, 2 or 5 times a power of ten) for an
// axis that reads valueAtStart at pixel 0 and valueAtEnd at pixel lengthPx.
// The values may fall along the axis (a ruler whose coordinates run from
// high to low): the ticks still come in pixel order. The step is the
// smallest round one that keeps neighbouring ticks minSpacingPx apart.
// No ticks for an empty axis, equal ends or a value that is not finite.
std::vector<AxisTick> RoundTicks(double valueAtStart, double valueAtEnd, double lengthPx, double minSpacingPx);

// RoundTicks with the finest step whose widest label, plus gapPx, fits
// between neighbouring ticks: round coordinates ("30") are short and can
// sit close, fine heights ("0.125") need more room. labelWidthPx measures
// the label of a value.
std::vector<AxisTick> ReadableTicks(double valueAtStart, double valueAtEnd, double lengthPx,
                                    const std::function<int(double value)>& labelWidthPx, int gapPx);

// The value at the two pixel edges of a row of `cells` equal cells whose
// centres read firstCentre (the first cell in pixel order) and lastCentre:
// half a cell beyond each centre. One cell has no spacing to extend by, so
// both ends read its centre.
struct AxisEnds {
  double AtStart = 0;
  double AtEnd = 0;
};
AxisEnds EndsOfCells(double firstCentre, double lastCentre, int cells);

// Where the labels of `ticks` go: each centred on its tick, slid inward
// where that would cross an end of the axis or the reserved title
// (titleWidthPx at the axis' end); dropped when its tick lies under the
// title or the label would come closer than gapPx to the one before it.
struct PlacedLabel {
  std::size_t Tick = 0;  // index into ticks
  int LeftPx = 0;
};
std::vector<PlacedLabel> PlaceLabels(const std::vector<AxisTick>& ticks, const std::vector<int>& widthsPx,
                                     int lengthPx, int titleWidthPx, int gapPx);

// The title at the end of a ruler: the coordinate's name, its unit and an
// arrow towards the end where the values grow, so that a ruler whose
// numbers run from high to low cannot be misread: "X mm →" or "← X mm".
std::string AxisTitle(std::string_view name, std::string_view unit, bool growsAlong);

}  // namespace viewer_ui
