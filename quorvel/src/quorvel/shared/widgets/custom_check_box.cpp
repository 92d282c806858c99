#include "quorvel/shared/widgets/custom_check_box.h"

#include <QPainter>

namespace quorvel {

namespace {

// The square within its cell.
constexpr double kBoxInset = 4;

}  // namespace

CustomCheckBox::CustomCheckBox(QWidget* parent) : CustomCheckBox(QString(), parent) {}

CustomCheckBox::CustomCheckBox(const QString& text, QWidget* parent)
    : MarkedChoice(text, parent, QSizePolicy::Preferred) {}

void CustomCheckBox::paintMark(QPainter& p, const QRectF& cell, const MarkColors& colors) const {
  const QRectF box = cell.adjusted(kBoxInset, kBoxInset, -kBoxInset, -kBoxInset);
  if (checkState() != Qt::Unchecked) {
    p.setPen(QPen(colors.primary, 1));
    p.setBrush(colors.primary);
    p.drawRoundedRect(box, 3, 3);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPolygonF mark{{box.left() + box.width() * 0.22, box.top() + box.height() * 0.52},
                         {box.left() + box.width() * 0.42, box.top() + box.height() * 0.72},
                         {box.left() + box.width() * 0.78, box.top() + box.height() * 0.3}};
    p.drawPolyline(mark);
  } else {
    p.setPen(QPen(colors.outline, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 3, 3);
  }
}

}  // namespace quorvel
