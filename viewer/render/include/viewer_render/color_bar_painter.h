#pragma once

#include <QPainter>
#include <QRect>

#include "viewer/color_bar.h"
#include "viewer/value_format.h"

namespace viewer_render {

// Paints a colour bar into `area`: the unit caption, the strip of colour
// cells (lowest height at the bottom), ticks and height labels (see
// LayOutColorBar). Text and ticks use the painter's font and pen, so the
// caller decides their size and colour; the painter's state is restored.
// Paints nothing for an empty bar.
void PaintColorBar(QPainter& painter, QRect area, const viewer::ColorBar& bar, const viewer::DisplayUnits& units);

}  // namespace viewer_render
