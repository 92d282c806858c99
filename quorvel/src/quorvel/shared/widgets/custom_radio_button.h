#pragma once

#include <QRadioButton>

namespace quorvel {

class KeyboardFocusMark;

// The application's radio button, drawn as its check box is: a 16 px circle, a grey outline
// when not chosen, the theme's primary colour with a dot when chosen, and the optional text to
// its right. Space and Enter choose it from the keyboard, and the ring of keyboard focus
// (focus_ring.h) goes round the circle, in the room left about it.
class CustomRadioButton : public QRadioButton {
  Q_OBJECT

 public:
  // The circle's cell, the ring's room included.
  static constexpr int kCellSize = 24;
  static constexpr int kTextGap = 4;

  explicit CustomRadioButton(QWidget* parent = nullptr);
  explicit CustomRadioButton(const QString& text, QWidget* parent = nullptr);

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
