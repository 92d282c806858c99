#include "quorvel/shared/widgets/marked_choice.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>

#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shared/widgets/theme_lookup.h"

namespace quorvel {

namespace {

// The ring's line round the mark's cell, with a gap between.
constexpr double kMarkRingInset = 1;

}  // namespace

template <class Base>
MarkedChoice<Base>::MarkedChoice(const QString& text, QWidget* parent,
                                 QSizePolicy::Policy horizontalPolicy)
    : Base(text, parent), _focusMark(new KeyboardFocusMark(this)) {
  this->setCursor(Qt::PointingHandCursor);
  this->setSizePolicy(horizontalPolicy, QSizePolicy::Fixed);
}

template <class Base>
QSize MarkedChoice<Base>::sizeHint() const {
  if (this->text().isEmpty()) return {kCellSize, kCellSize};
  const QFontMetrics metrics = this->fontMetrics();
  return {kCellSize + kTextGap + metrics.horizontalAdvance(this->text()) + 1,
          std::max(kCellSize, metrics.height())};
}

template <class Base>
bool MarkedChoice<Base>::showsFocusRing() const {
  return _focusMark->shown();
}

template <class Base>
bool MarkedChoice<Base>::hitButton(const QPoint& pos) const {
  // The mark and its text, not the room a layout adds after them.
  return QRect(0, 0, std::min(this->width(), sizeHint().width()), this->height()).contains(pos);
}

template <class Base>
void MarkedChoice<Base>::keyPressEvent(QKeyEvent* event) {
  // Space works the control of its own; Enter does the same here.
  if (isPlainEnter(event)) {
    this->click();
    event->accept();
    return;
  }
  Base::keyPressEvent(event);
}

template <class Base>
void MarkedChoice<Base>::paintEvent(QPaintEvent*) {
  const ControlTheme theme = ControlTheme::of(this);
  const MarkColors colors{
      theme.scheme.primary.isValid() ? theme.scheme.primary : QColor(0xFF, 0xA5, 0x00),
      theme.color(&velmora::QvelColors::hintGrey, QColor(0x9F, 0x9D, 0xA2))};
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF cell(0, (this->height() - kCellSize) / 2.0, kCellSize, kCellSize);
  if (!this->isEnabled()) p.setOpacity(0.38);
  paintMark(p, cell, colors);
  if (showsFocusRing()) {
    const QRectF ring =
        cell.adjusted(kMarkRingInset, kMarkRingInset, -kMarkRingInset, -kMarkRingInset);
    paintFocusRing(p, ring, focusRingRadius(ring));
  }
  if (!this->text().isEmpty()) {
    p.setPen(this->palette().color(QPalette::WindowText));
    p.drawText(QRect(kCellSize + kTextGap, 0, this->width() - kCellSize - kTextGap, this->height()),
               Qt::AlignLeft | Qt::AlignVCenter, this->text());
  }
}

template class MarkedChoice<QCheckBox>;
template class MarkedChoice<QRadioButton>;

}  // namespace quorvel
