#include "quorvel/shared/widgets/custom_outlined_button.h"

#include <QEvent>
#include <QFocusEvent>

#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

CustomOutlinedButton::CustomOutlinedButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
  setCursor(Qt::PointingHandCursor);
  setEnabled(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (_onPressed) _onPressed();
  });
  applyStyle();
}

void CustomOutlinedButton::setOnPressed(std::function<void()> onPressed) {
  _onPressed = std::move(onPressed);
  setEnabled(static_cast<bool>(_onPressed));
  applyStyle();
}

void CustomOutlinedButton::setIsEnabled(bool isEnabled) {
  _isEnabled = isEnabled;
  applyStyle();
}

QColor CustomOutlinedButton::outlineColor() const {
  const ControlTheme theme = ControlTheme::of(this);
  if (_isEnabled) return theme.color(&velmora::QvelColors::borderGrey, Qt::gray);
  return theme.color(&velmora::QvelColors::disabledOutline, Qt::gray);
}

void CustomOutlinedButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::ParentChange) applyStyle();
}

void CustomOutlinedButton::showEvent(QShowEvent* event) {
  applyStyle();
  QPushButton::showEvent(event);
}

void CustomOutlinedButton::focusInEvent(QFocusEvent* event) {
  _keyboardFocus = isKeyboardFocusReason(event->reason());
  QPushButton::focusInEvent(event);
  update();
}

void CustomOutlinedButton::focusOutEvent(QFocusEvent* event) {
  _keyboardFocus = false;
  QPushButton::focusOutEvent(event);
  update();
}

void CustomOutlinedButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  if (showsFocusRing()) paintFocusRing(this, 20);
}

void CustomOutlinedButton::applyStyle() {
  const ControlTheme theme = ControlTheme::of(this);
  const QColor text = theme.color(&velmora::QvelColors::bodyText, Qt::black);
  // No focus rectangle of the style: the ring of focus_ring.h marks keyboard focus.
  setStyleSheet(QStringLiteral("QPushButton { padding: 0 24px; min-height: 40px; outline: none; "
                               "background: transparent; border: 1px solid %1; "
                               "border-radius: 20px; color: %2; %3 }")
                    .arg(velmora::cssColor(outlineColor()), velmora::cssColor(text),
                         theme.style(&velmora::QvelTextStyles::robotoMedium14).css()));
}

}  // namespace quorvel
