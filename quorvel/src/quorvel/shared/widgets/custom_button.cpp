#include "quorvel/shared/widgets/custom_button.h"

#include <QEvent>
#include <QKeyEvent>

#include "quorvel/shared/widgets/focus_ring.h"

namespace quorvel {

CustomButton::CustomButton(const QString& text, double ringRadius, QWidget* parent)
    : QPushButton(text, parent), _ringRadius(ringRadius), _focusMark(new KeyboardFocusMark(this)) {
  setCursor(Qt::PointingHandCursor);
  setEnabled(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (_onPressed) _onPressed();
  });
}

bool CustomButton::showsFocusRing() const {
  return _focusMark->shown();
}

void CustomButton::setOnPressed(std::function<void()> onPressed) {
  _onPressed = std::move(onPressed);
  setEnabled(static_cast<bool>(_onPressed));
  applyStyle();
}

void CustomButton::setIsEnabled(bool isEnabled) {
  _isEnabled = isEnabled;
  applyStyle();
}

void CustomButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::ParentChange) applyStyle();
}

void CustomButton::showEvent(QShowEvent* event) {
  applyStyle();
  QPushButton::showEvent(event);
}

void CustomButton::keyPressEvent(QKeyEvent* event) {
  // A push button takes Enter only as a dialog's default; on a page it would do nothing.
  if (isPlainEnter(event)) {
    click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void CustomButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  if (showsFocusRing()) paintFocusRing(this, _ringRadius);
}

}  // namespace quorvel
