#include "quorvel/shared/widgets/custom_check_box.h"

#include <QKeyEvent>
#include <QPainter>

#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shared/widgets/theme_lookup.h"

namespace quorvel {

namespace {

// The square within its cell, and the ring's line round it with a gap between.
constexpr double kBoxInset = 4;
constexpr double kBoxRingInset = 1;

}  // namespace

CustomCheckBox::CustomCheckBox(QWidget* parent) : CustomCheckBox(QString(), parent) {}

CustomCheckBox::CustomCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), _focusMark(new KeyboardFocusMark(this)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize CustomCheckBox::sizeHint() const {
  if (text().isEmpty()) return {kBoxSize, kBoxSize};
  const QFontMetrics metrics = fontMetrics();
  return {kBoxSize + kTextGap + metrics.horizontalAdvance(text()) + 1,
          std::max(kBoxSize, metrics.height())};
}

bool CustomCheckBox::showsFocusRing() const {
  return _focusMark->shown();
}

bool CustomCheckBox::hitButton(const QPoint& pos) const {
  // The box and its text, not the room a layout adds after them.
  return QRect(0, 0, std::min(width(), sizeHint().width()), height()).contains(pos);
}

void CustomCheckBox::keyPressEvent(QKeyEvent* event) {
  // Space ticks a check box of its own; Enter does the same here.
  if (isPlainEnter(event)) {
    click();
    event->accept();
    return;
  }
  QCheckBox::keyPressEvent(event);
}

void CustomCheckBox::paintEvent(QPaintEvent*) {
  const ControlTheme theme = ControlTheme::of(this);
  const QColor primary =
      theme.scheme.primary.isValid() ? theme.scheme.primary : QColor(0xFF, 0xA5, 0x00);
  const QColor outline = theme.color(&velmora::QvelColors::hintGrey, QColor(0x9F, 0x9D, 0xA2));
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF cell(0, (height() - kBoxSize) / 2.0, kBoxSize, kBoxSize);
  if (!isEnabled()) p.setOpacity(0.38);
  const QRectF box = cell.adjusted(kBoxInset, kBoxInset, -kBoxInset, -kBoxInset);
  if (checkState() != Qt::Unchecked) {
    p.setPen(QPen(primary, 1));
    p.setBrush(primary);
    p.drawRoundedRect(box, 3, 3);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPolygonF mark{{box.left() + box.width() * 0.22, box.top() + box.height() * 0.52},
                         {box.left() + box.width() * 0.42, box.top() + box.height() * 0.72},
                         {box.left() + box.width() * 0.78, box.top() + box.height() * 0.3}};
    p.drawPolyline(mark);
  } else {
    p.setPen(QPen(outline, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 3, 3);
  }
  if (showsFocusRing()) {
    paintFocusRing(p, cell.adjusted(kBoxRingInset, kBoxRingInset, -kBoxRingInset, -kBoxRingInset),
                   5);
  }
  if (!text().isEmpty()) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(kBoxSize + kTextGap, 0, width() - kBoxSize - kTextGap, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
  }
}

}  // namespace quorvel
