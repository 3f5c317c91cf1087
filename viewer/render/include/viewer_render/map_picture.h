#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "viewer/value_format.h"
#include "viewer_render/map_picture_layout.h"

namespace viewer {
class TZHolder;
}

namespace viewer_render {

// The whole map as a picture for reports and scripts: the holder's colours
// at the map's true aspect ratio with axes in the part's coordinates, a
// colour bar with height ticks, a scale bar and `title` on top (see
// LayOutMapPicture). White background, black text and lines; labels at
// 10 pt and the title at 12 pt for 96 dots per inch. Needs a
// QGuiApplication (for the fonts). A null image for an empty size.
QImage RenderMapPicture(const viewer::TZHolder& holder, const QString& title, QSize size,
                        const viewer::DisplayUnits& units);

// Where RenderMapPicture puts everything for this holder and size.
MapPictureLayout MapPictureLayoutOf(const viewer::TZHolder& holder, QSize size, const viewer::DisplayUnits& units);

}  // namespace viewer_render
