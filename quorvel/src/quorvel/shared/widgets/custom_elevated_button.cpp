#include "quorvel/shared/widgets/custom_elevated_button.h"

#include <QEvent>
#include <QFocusEvent>

#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

CustomElevatedButton::CustomElevatedButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
  setCursor(Qt::PointingHandCursor);
  setEnabled(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (_onPressed) _onPressed();
  });
  applyStyle();
}

void CustomElevatedButton::setOnPressed(std::function<void()> onPressed) {
  _onPressed = std::move(onPressed);
  setEnabled(static_cast<bool>(_onPressed));
  applyStyle();
}

void CustomElevatedButton::setIsEnabled(bool isEnabled) {
  _isEnabled = isEnabled;
  applyStyle();
}

void CustomElevatedButton::setDisabledColor(std::optional<QColor> color) {
  _disabledColor = std::move(color);
  applyStyle();
}

QColor CustomElevatedButton::fillColor() const {
  const ControlTheme theme = ControlTheme::of(this);
  if (_isEnabled) return theme.scheme.primary;
  if (_disabledColor) return *_disabledColor;
  // The theme's own disabled fill is 12 % of a pale grey and vanishes on the light pages; a
  // solid grey keeps the button's shape.
  return theme.color(&velmora::QvelColors::greyPanel, QColor(0, 0, 0, 31));
}

QColor CustomElevatedButton::textColor() const {
  const ControlTheme theme = ControlTheme::of(this);
  if (_isEnabled) return theme.scheme.onPrimary;
  // The theme's disabled text colour is all but transparent; the label stays legible.
  return theme.color(&velmora::QvelColors::secondaryText, Qt::darkGray);
}

void CustomElevatedButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::ParentChange) applyStyle();
}

void CustomElevatedButton::showEvent(QShowEvent* event) {
  applyStyle();
  QPushButton::showEvent(event);
}

void CustomElevatedButton::focusInEvent(QFocusEvent* event) {
  _keyboardFocus = isKeyboardFocusReason(event->reason());
  QPushButton::focusInEvent(event);
  update();
}

void CustomElevatedButton::focusOutEvent(QFocusEvent* event) {
  _keyboardFocus = false;
  QPushButton::focusOutEvent(event);
  update();
}

void CustomElevatedButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  if (showsFocusRing()) paintFocusRing(this, 20);
}

void CustomElevatedButton::applyStyle() {
  const ControlTheme theme = ControlTheme::of(this);
  const QColor text = textColor();
  // No focus rectangle of the style: the ring of focus_ring.h marks keyboard focus.
  const QString look =
      QStringLiteral(
          "padding: 0 24px; min-height: 40px; border: none; border-radius: 20px; outline: none; "
          "background-color: %1; color: %2; %3")
          .arg(velmora::cssColor(fillColor()), velmora::cssColor(text),
               theme.style(&velmora::QvelTextStyles::robotoMedium14).css());
  setStyleSheet(QStringLiteral("QPushButton { %1 }").arg(look));
}

}  // namespace quorvel
