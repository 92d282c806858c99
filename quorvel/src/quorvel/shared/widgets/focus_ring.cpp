#include "quorvel/shared/widgets/focus_ring.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace quorvel {

namespace {

constexpr double kRingWidth = 2.0;

}  // namespace

bool isKeyboardFocusReason(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

bool isPlainEnter(const QKeyEvent* event) {
  return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
         !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void paintFocusRing(QWidget* widget, double radius) {
  QPainter painter(widget);
  const QRectF ring =
      QRectF(widget->rect())
          .adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2, -kRingWidth / 2);
  paintFocusRing(painter, ring, radius);
}

void paintFocusRing(QPainter& painter, const QRectF& ring, double radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(1.0);
  // Dark on the filled and on the outlined controls alike.
  painter.setPen(QPen(QColor(0x1A, 0x1A, 0x1A), kRingWidth));
  painter.setBrush(Qt::NoBrush);
  const double r = std::min({radius, ring.height() / 2, ring.width() / 2});
  painter.drawRoundedRect(ring, r, r);
  painter.restore();
}

KeyboardFocusMark::KeyboardFocusMark(QWidget* widget) : WidgetFilter(widget) {}

bool KeyboardFocusMark::shown() const {
  return _keyboard && widget()->hasFocus();
}

bool KeyboardFocusMark::widgetEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      set(isKeyboardFocusReason(static_cast<QFocusEvent*>(event)->reason()));
      break;
    case QEvent::FocusOut:
      set(false);
      break;
    case QEvent::KeyPress:
      set(true);
      break;
    default:
      break;
  }
  return false;
}

void KeyboardFocusMark::set(bool keyboard) {
  if (keyboard == _keyboard) return;
  _keyboard = keyboard;
  widget()->update();
}

}  // namespace quorvel
