#pragma once

#include <functional>
#include <optional>

#include <QPushButton>

namespace quorvel {

// A filled button: the scheme's primary colour when `isEnabled`, else `disabledColor` (or the
// theme's grey panel colour) with a grey label that stays legible. `isEnabled` only chooses the
// colour; the button reacts whenever it has an `onPressed`, and one without is inert.
class CustomElevatedButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CustomElevatedButton(const QString& text, QWidget* parent = nullptr);

  // The keyboard brought the focus here: the ring is drawn (focus_ring.h).
  bool showsFocusRing() const { return _keyboardFocus && hasFocus(); }

  void setOnPressed(std::function<void()> onPressed);
  void setIsEnabled(bool isEnabled);
  bool isEnabledLook() const { return _isEnabled; }
  void setDisabledColor(std::optional<QColor> color);
  // The colour the button is filled with now.
  QColor fillColor() const;
  // The colour of its label now.
  QColor textColor() const;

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
  std::optional<QColor> _disabledColor;
};

}  // namespace quorvel
