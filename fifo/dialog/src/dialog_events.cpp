/*
 * Turns a Qt event into the pair of integers passed to the caller's handler, by casting it to the
 * concrete event class its type names.
 */
#include "dialog_events.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>

namespace fifo::dialog {

std::pair<intptr_t, intptr_t> EventParameters(const QEvent& event) {
  switch (event.type()) {
    case QEvent::Resize: {
      const QSize size = static_cast<const QResizeEvent&>(event).size();
      return {size.width(), size.height()};
    }
    case QEvent::Move: {
      const QPoint place = static_cast<const QMoveEvent&>(event).pos();
      return {place.x(), place.y()};
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      // The position is a floating-point point; toPoint rounds it to whole pixels.
      const QPoint place = static_cast<const QMouseEvent&>(event).position().toPoint();
      return {place.x(), place.y()};
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto& key = static_cast<const QKeyEvent&>(event);
      // The modifier flags travel as one integer, as combined by Qt.
      return {key.key(), static_cast<intptr_t>(key.modifiers().toInt())};
    }
    default:
      return {0, 0};
  }
}

}  // namespace fifo::dialog
