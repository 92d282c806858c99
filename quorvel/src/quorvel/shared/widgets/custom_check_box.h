#pragma once

#include <QCheckBox>

namespace quorvel {

class KeyboardFocusMark;

// The application's one check box: a 16 px square, filled with the theme's primary colour and
// a check mark when ticked, an empty grey outline when not, and the optional text to its right.
// The box and the text both take the tap; Space and Enter tick it from the keyboard, and the
// ring of keyboard focus (focus_ring.h) goes round the square, in the room left about it.
class CustomCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  // The square's cell, the ring's room included.
  static constexpr int kBoxSize = 24;
  static constexpr int kTextGap = 4;

  explicit CustomCheckBox(QWidget* parent = nullptr);
  explicit CustomCheckBox(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The keyboard brought the focus here: the ring is drawn.
  bool showsFocusRing() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  KeyboardFocusMark* _focusMark;
};

}  // namespace quorvel
