#include "quorvel/shared/widgets/custom_radio_button.h"

#include <QKeyEvent>
#include <QPainter>

#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shared/widgets/theme_lookup.h"

namespace quorvel {

namespace {

// The circle within its cell, the dot within the circle, and the ring's line round the circle
// with a gap between.
constexpr double kCircleInset = 4;
constexpr double kDotInset = 4;
constexpr double kCircleRingInset = 1;

}  // namespace

CustomRadioButton::CustomRadioButton(QWidget* parent) : CustomRadioButton(QString(), parent) {}

CustomRadioButton::CustomRadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent), _focusMark(new KeyboardFocusMark(this)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CustomRadioButton::sizeHint() const {
  if (text().isEmpty()) return {kCellSize, kCellSize};
  const QFontMetrics metrics = fontMetrics();
  return {kCellSize + kTextGap + metrics.horizontalAdvance(text()) + 1,
          std::max(kCellSize, metrics.height())};
}

bool CustomRadioButton::showsFocusRing() const {
  return _focusMark->shown();
}

bool CustomRadioButton::hitButton(const QPoint& pos) const {
  // The circle and its text, not the room a layout adds after them.
  return QRect(0, 0, std::min(width(), sizeHint().width()), height()).contains(pos);
}

void CustomRadioButton::keyPressEvent(QKeyEvent* event) {
  if (isPlainEnter(event)) {
    click();
    event->accept();
    return;
  }
  QRadioButton::keyPressEvent(event);
}

void CustomRadioButton::paintEvent(QPaintEvent*) {
  const ControlTheme theme = ControlTheme::of(this);
  const QColor primary =
      theme.scheme.primary.isValid() ? theme.scheme.primary : QColor(0xFF, 0xA5, 0x00);
  const QColor outline = theme.color(&velmora::QvelColors::hintGrey, QColor(0x9F, 0x9D, 0xA2));
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF cell(0, (height() - kCellSize) / 2.0, kCellSize, kCellSize);
  if (!isEnabled()) p.setOpacity(0.38);
  const QRectF circle = cell.adjusted(kCircleInset, kCircleInset, -kCircleInset, -kCircleInset);
  p.setBrush(Qt::white);
  if (isChecked()) {
    p.setPen(QPen(primary, 2));
    p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawEllipse(circle.adjusted(kDotInset, kDotInset, -kDotInset, -kDotInset));
  } else {
    p.setPen(QPen(outline, 1.5));
    p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
  }
  if (showsFocusRing()) {
    const QRectF ring =
        cell.adjusted(kCircleRingInset, kCircleRingInset, -kCircleRingInset, -kCircleRingInset);
    paintFocusRing(p, ring, ring.width() / 2);
  }
  if (!text().isEmpty()) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(kCellSize + kTextGap, 0, width() - kCellSize - kTextGap, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
  }
}

}  // namespace quorvel
