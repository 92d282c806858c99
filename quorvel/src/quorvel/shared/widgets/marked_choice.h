// What the application's check box and radio button share: a 24 px cell holding the mark that
// each draws, the optional text to its right, the tap on the mark and its text only, Enter
// working it as Space does, and the ring of keyboard focus (focus_ring.h) round the mark, in the
// room left about it.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QRadioButton>
#include <QRectF>
#include <memory>

#include "quorvel/shared/widgets/focus_ring.h"

class QPainter;

namespace quorvel {

template <class Base>
class MarkedChoice : public Base {
 public:
  // The mark's cell, the ring's room included.
  static constexpr int kCellSize = 24;
  static constexpr int kTextGap = 4;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The keyboard brought the focus here: the ring is drawn.
  bool showsFocusRing() const;

 protected:
  // The theme's colours of the mark.
  struct MarkColors {
    QColor primary;
    QColor outline;
  };

  MarkedChoice(const QString& text, QWidget* parent, QSizePolicy::Policy horizontalPolicy);

  // Draws the mark into its cell (the painter antialiased, faded when disabled).
  virtual void paintMark(QPainter& p, const QRectF& cell, const MarkColors& colors) const = 0;
  // The rounding of the focus ring along `ring`, the cell less the ring's inset.
  virtual double focusRingRadius(const QRectF& ring) const = 0;

  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<KeyboardFocusMark> _focusMark;
};

extern template class MarkedChoice<QCheckBox>;
extern template class MarkedChoice<QRadioButton>;

}  // namespace quorvel
