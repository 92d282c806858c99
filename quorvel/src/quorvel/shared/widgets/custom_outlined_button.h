#pragma once

#include <functional>

#include <QPushButton>

namespace quorvel {

// A transparent button with a pill-shaped outline: grey when `isEnabled`, the lighter disabled
// outline otherwise. Inert without an `onPressed`.
class CustomOutlinedButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CustomOutlinedButton(const QString& text, QWidget* parent = nullptr);

  // The keyboard brought the focus here: the ring is drawn (focus_ring.h).
  bool showsFocusRing() const { return _keyboardFocus && hasFocus(); }

  void setOnPressed(std::function<void()> onPressed);
  void setIsEnabled(bool isEnabled);
  QColor outlineColor() const;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyStyle();

  std::function<void()> _onPressed;
  bool _isEnabled = true;
  bool _keyboardFocus = false;
};

}  // namespace quorvel
