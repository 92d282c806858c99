#include "quorvel/shared/widgets/custom_link_button.h"

#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

CustomLinkButton::CustomLinkButton(const QString& text, QWidget* parent)
    : CustomButton(text, 4, parent) {
  setFlat(true);
  applyStyle();
}

void CustomLinkButton::setLinkColor(const QColor& color) {
  _color = color;
  applyStyle();
}

void CustomLinkButton::applyStyle() {
  const ControlTheme theme = ControlTheme::of(this);
  const QColor link = _color.isValid() ? _color
                                       : theme.color(&velmora::QvelColors::linkText,
                                                     palette().color(QPalette::Link));
  // Room about the text for the focus ring; no focus rectangle of the style.
  setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                               "padding: 3px 5px; outline: none; color: %1; "
                               "text-decoration: underline; }")
                    .arg(velmora::cssColor(link)));
}

}  // namespace quorvel
