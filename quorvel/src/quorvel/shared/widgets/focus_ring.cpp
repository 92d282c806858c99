#include "quorvel/shared/widgets/focus_ring.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace quorvel {

bool isKeyboardFocusReason(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

void paintFocusRing(QWidget* widget, double radius) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  constexpr double kWidth = 2.0;
  // Dark on the filled and on the outlined buttons alike.
  painter.setPen(QPen(QColor(0x1A, 0x1A, 0x1A), kWidth));
  painter.setBrush(Qt::NoBrush);
  const QRectF ring =
      QRectF(widget->rect()).adjusted(kWidth / 2, kWidth / 2, -kWidth / 2, -kWidth / 2);
  const double r = std::min({radius, ring.height() / 2, ring.width() / 2});
  painter.drawRoundedRect(ring, r, r);
}

}  // namespace quorvel
