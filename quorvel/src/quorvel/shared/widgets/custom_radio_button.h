#pragma once

#include <QRadioButton>

#include "quorvel/shared/widgets/marked_choice.h"

namespace quorvel {

// The application's radio button, drawn as its check box is (marked_choice.h): a 16 px circle, a
// grey outline when not chosen, the theme's primary colour with a dot when chosen, and the
// optional text to its right.
class CustomRadioButton : public MarkedChoice<QRadioButton> {
  Q_OBJECT

 public:
  explicit CustomRadioButton(QWidget* parent = nullptr);
  explicit CustomRadioButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintMark(QPainter& p, const QRectF& cell, const MarkColors& colors) const override;
  double focusRingRadius(const QRectF& ring) const override { return ring.width() / 2; }
};

}  // namespace quorvel
