#include "quorvel/shared/widgets/custom_elevated_button.h"

#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

CustomElevatedButton::CustomElevatedButton(const QString& text, QWidget* parent)
    : CustomButton(text, 20, parent) {
  applyStyle();
}

void CustomElevatedButton::setDisabledColor(std::optional<QColor> color) {
  _disabledColor = std::move(color);
  applyStyle();
}

QColor CustomElevatedButton::fillColor() const {
  const ControlTheme theme = ControlTheme::of(this);
  if (isEnabledLook()) return theme.scheme.primary;
  if (_disabledColor) return *_disabledColor;
  // The theme's own disabled fill is 12 % of a pale grey and vanishes on the light pages; a
  // solid grey keeps the button's shape.
  return theme.color(&velmora::QvelColors::greyPanel, QColor(0, 0, 0, 31));
}

QColor CustomElevatedButton::textColor() const {
  const ControlTheme theme = ControlTheme::of(this);
  if (isEnabledLook()) return theme.scheme.onPrimary;
  // The theme's disabled text colour is all but transparent; the label stays legible.
  return theme.color(&velmora::QvelColors::secondaryText, Qt::darkGray);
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
