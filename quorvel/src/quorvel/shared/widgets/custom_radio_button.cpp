#include "quorvel/shared/widgets/custom_radio_button.h"

#include <QPainter>

namespace quorvel {

namespace {

// The circle within its cell, and the dot within the circle.
constexpr double kCircleInset = 4;
constexpr double kDotInset = 4;

}  // namespace

CustomRadioButton::CustomRadioButton(QWidget* parent) : CustomRadioButton(QString(), parent) {}

CustomRadioButton::CustomRadioButton(const QString& text, QWidget* parent)
    : MarkedChoice(text, parent, QSizePolicy::Fixed) {}

void CustomRadioButton::paintMark(QPainter& p, const QRectF& cell, const MarkColors& colors) const {
  const QRectF circle = cell.adjusted(kCircleInset, kCircleInset, -kCircleInset, -kCircleInset);
  p.setBrush(Qt::white);
  if (isChecked()) {
    p.setPen(QPen(colors.primary, 2));
    p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    p.setPen(Qt::NoPen);
    p.setBrush(colors.primary);
    p.drawEllipse(circle.adjusted(kDotInset, kDotInset, -kDotInset, -kDotInset));
  } else {
    p.setPen(QPen(colors.outline, 1.5));
    p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
  }
}

}  // namespace quorvel
