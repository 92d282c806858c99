#include "quorvel/shared/widgets/custom_outlined_button.h"

#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

CustomOutlinedButton::CustomOutlinedButton(const QString& text, QWidget* parent)
    : CustomButton(text, 20, parent) {
  applyStyle();
}

QColor CustomOutlinedButton::outlineColor() const {
  const ControlTheme theme = ControlTheme::of(this);
  if (isEnabledLook()) return theme.color(&velmora::QvelColors::borderGrey, Qt::gray);
  return theme.color(&velmora::QvelColors::disabledOutline, Qt::gray);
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
