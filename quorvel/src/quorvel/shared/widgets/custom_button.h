#pragma once

#include <functional>

#include <QPushButton>
#include <memory>

#include "quorvel/shared/widgets/focus_ring.h"

namespace quorvel {

// What the application's own buttons share: the action a press runs (inert without one), the
// look the derived button gives for `isEnabled` and the theme, made again whenever the theme may
// have changed (another parent, shown), the ring of keyboard focus (focus_ring.h), and Enter
// pressing the focused button as Space does, inside a dialog or not.
class CustomButton : public QPushButton {
  Q_OBJECT

 public:
  // The keyboard brought the focus here: the ring is drawn.
  bool showsFocusRing() const;

  void setOnPressed(std::function<void()> onPressed);
  void setIsEnabled(bool isEnabled);
  bool isEnabledLook() const { return _isEnabled; }

 protected:
  // `ringRadius`: the corners of the focus ring.
  CustomButton(const QString& text, double ringRadius, QWidget* parent);

  // Sets the look for the current state; derived constructors call it once themselves.
  virtual void applyStyle() = 0;

  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> _onPressed;
  bool _isEnabled = true;
  double _ringRadius;
  std::unique_ptr<KeyboardFocusMark> _focusMark;
};

}  // namespace quorvel
