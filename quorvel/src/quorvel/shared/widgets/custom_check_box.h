#pragma once

#include <QCheckBox>

#include "quorvel/shared/widgets/marked_choice.h"

namespace quorvel {

// The application's one check box (marked_choice.h): a 16 px square, filled with the theme's
// primary colour and a check mark when ticked, an empty grey outline when not, and the optional
// text to its right.
class CustomCheckBox : public MarkedChoice<QCheckBox> {
  Q_OBJECT

 public:
  explicit CustomCheckBox(QWidget* parent = nullptr);
  explicit CustomCheckBox(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintMark(QPainter& p, const QRectF& cell, const MarkColors& colors) const override;
  double focusRingRadius(const QRectF&) const override { return 5; }
};

}  // namespace quorvel
