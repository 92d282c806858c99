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
constexpr double kHaloWidth = 1.5;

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
  painter.setBrush(Qt::NoBrush);
  // A light line along the outside and a dark one inside it: the light one stands out from a dark
  // background (the black sign-in panel), the dark one from a light background and from the
  // control's own fill.
  const double r = std::min({radius, ring.height() / 2, ring.width() / 2});
  const double out = kRingWidth / 2 - kHaloWidth / 2;
  const QRectF halo = ring.adjusted(-out, -out, out, out);
  painter.setPen(QPen(Qt::white, kHaloWidth));
  painter.drawRoundedRect(halo, r + out, r + out);
  const double in = kHaloWidth / 2 + 0.5;
  const QRectF dark = ring.adjusted(in, in, -in, -in);
  if (dark.width() > 0 && dark.height() > 0) {
    const double dr = std::max(0.0, r - in);
    painter.setPen(QPen(QColor(0x1A, 0x1A, 0x1A), kRingWidth));
    painter.drawRoundedRect(dark, dr, dr);
  }
  painter.restore();
}

KeyboardFocusMark::KeyboardFocusMark(QWidget* widget) : WidgetFilter(widget) {}

bool KeyboardFocusMark::shown() const {
  return _keyboard && widget()->hasFocus();
}

bool KeyboardFocusMark::widgetEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        widget()->update();  // the ring follows the window's activation
      } else {
        set(event->type() == QEvent::FocusIn && isKeyboardFocusReason(reason));
      }
      break;
    }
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
