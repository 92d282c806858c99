#pragma once

#include <QCheckBox>

namespace quorvel {

// The application's one check box: a 20 px square, filled with the theme's primary colour and
// a check mark when ticked, an empty grey outline when not, and the optional text to its right.
// The box and the text both take the tap.
class CustomCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  static constexpr int kBoxSize = 20;
  static constexpr int kTextGap = 6;

  explicit CustomCheckBox(QWidget* parent = nullptr);
  explicit CustomCheckBox(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
};

}  // namespace quorvel
