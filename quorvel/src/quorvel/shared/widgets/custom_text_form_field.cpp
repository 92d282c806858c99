#include "quorvel/shared/widgets/custom_text_form_field.h"

#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/keyboard_tool_button.h"
#include "quorvel/shared/widgets/theme_lookup.h"

namespace quorvel {

CustomTextFormField::CustomTextFormField(const QString& label, std::optional<bool> obscureText,
                                         QWidget* parent)
    : OutlinedTextField(parent), _labelText(label) {
  setLabel(label, true);
  setAutovalidate(true);
  lineEdit()->setMaxLength(kMaxLength);
  if (obscureText.has_value()) {
    _eye = new KeyboardToolButton;
    _eye->setObjectName(QStringLiteral("toggle_obscure_text"));
    _eye->setAutoRaise(true);
    _eye->setCursor(Qt::PointingHandCursor);
    _eye->setIconSize(QSize(24, 24));
    _eye->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(_eye, &QToolButton::clicked, this, [this] { setObscured(!_obscured); });
    setTrailing(_eye);
    setObscured(*obscureText);
  }
}

void CustomTextFormField::setObscured(bool obscured) {
  _obscured = obscured;
  lineEdit()->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  if (_eye) {
    const QColor grey = ControlTheme::of(this).scheme.outline;
    _eye->setIcon(appIcon(obscured ? AppIcon::visibility : AppIcon::visibilityOff, grey, 24));
    _eye->setToolTip(obscured ? tr("Show") : tr("Hide"));
  }
}

std::optional<QString> CustomTextFormField::defaultCheck(const QString& text) const {
  if (text.trimmed().isEmpty()) return QStringLiteral("Please enter ") + _labelText;
  return std::nullopt;
}

OutlineBorder CustomTextFormField::borderNow() const {
  const ControlTheme theme = ControlTheme::of(this);
  if (hasError()) return {errorColor(), hasFocusInside() ? 2.0 : 1.0, 4};
  if (hasFocusInside()) return {theme.scheme.primary, 3, 4};
  return {theme.scheme.outline, 1, 4};
}

velmora::TextStyle CustomTextFormField::restingLabelStyle() const {
  const ControlTheme theme = ControlTheme::of(this);
  return theme.style(&velmora::QvelTextStyles::nunitoRegular16)
      .copyWith(16.0, std::nullopt, theme.color(&velmora::QvelColors::fieldLabel, Qt::gray));
}

velmora::TextStyle CustomTextFormField::inputStyle() const {
  return OutlinedTextField::inputStyle().copyWith(std::nullopt, std::nullopt, QColor(0xF2F2F2));
}

velmora::TextStyle CustomTextFormField::floatingLabelStyle() const {
  const ControlTheme theme = ControlTheme::of(this);
  return theme.style(&velmora::QvelTextStyles::nunitoRegular12)
      .copyWith(12.0, std::nullopt, theme.color(&velmora::QvelColors::fieldLabel, Qt::gray));
}

}  // namespace quorvel
