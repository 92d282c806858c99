#include "quorvel/shared/widgets/floating_label_text_form_field.h"

#include <QEvent>
#include <QRegularExpression>
#include <QValidator>

#include "quorvel/shared/widgets/theme_lookup.h"

namespace quorvel {
namespace {

// Lets through only the characters matching `allowed`, dropping the others from whatever is
// typed or pasted.
class CharacterFilter : public QValidator {
 public:
  CharacterFilter(QRegularExpression allowed, QObject* parent, bool leadingPlus = false)
      : QValidator(parent), _allowed(std::move(allowed)), _leadingPlus(leadingPlus) {}

  State validate(QString& input, int& position) const override {
    QString kept;
    int keptBeforeCursor = 0;
    for (int i = 0; i < input.size(); ++i) {
      const bool prefix = _leadingPlus && i == 0 && input[i] == QLatin1Char('+');
      if (prefix || _allowed.match(QString(input[i])).hasMatch()) {
        kept += input[i];
        if (i < position) ++keptBeforeCursor;
      }
    }
    input = kept;
    position = keptBeforeCursor;
    return Acceptable;
  }

 private:
  QRegularExpression _allowed;
  bool _leadingPlus;
};

}  // namespace

FloatingLabelTextFormField::FloatingLabelTextFormField(Options options, QWidget* parent)
    : OutlinedTextField(parent), _options(std::move(options)) {
  setLabel(_options.labelText, false);
  setAutovalidate(_options.autovalidate);
  if (_options.padding) {
    setOuterPadding(_options.padding->top(), _options.padding->bottom());
  }
  QLineEdit* edit = lineEdit();
  edit->setMaxLength(_options.maxLength.value_or(kDefaultMaxLength));
  if (_options.keyboardType == KeyboardType::phone) {
    edit->setValidator(new CharacterFilter(QRegularExpression(QStringLiteral("^[0-9]$")), edit,
                                           _options.allowLeadingPlus));
  } else if (_options.keyboardType == KeyboardType::name) {
    edit->setValidator(
        new CharacterFilter(QRegularExpression(QStringLiteral("^[a-zA-Z\\s]$")), edit));
  }
  edit->setEchoMode(_options.obscureText ? QLineEdit::Password : QLineEdit::Normal);
  edit->setText(_options.initialValue);
  setEnabled(_options.enabled);
  if (_options.suffixIcon) setTrailing(_options.suffixIcon);
}

std::optional<QString> FloatingLabelTextFormField::defaultCheck(const QString& text) const {
  if (text.trimmed().isEmpty()) return QStringLiteral("Please enter ") + _options.labelText;
  return std::nullopt;
}

OutlineBorder FloatingLabelTextFormField::borderNow() const {
  const ControlTheme theme = ControlTheme::of(this);
  if (hasError()) return {errorColor(), hasFocusInside() ? 2.0 : 1.0, 4};
  if (!isEnabled())
    return _options.disabledBorder.value_or(OutlineBorder{theme.scheme.outline.darker(150), 1, 4});
  if (hasFocusInside())
    return _options.focusedBorder.value_or(OutlineBorder{theme.scheme.primary, 2, 4});
  return _options.border.value_or(OutlineBorder{theme.scheme.outline, 1, 4});
}

velmora::TextStyle FloatingLabelTextFormField::restingLabelStyle() const {
  const ControlTheme theme = ControlTheme::of(this);
  return theme.style(&velmora::QvelTextStyles::nunitoRegular16)
      .copyWith(16.0, std::nullopt, theme.color(&velmora::QvelColors::fieldLabel, Qt::gray));
}

velmora::TextStyle FloatingLabelTextFormField::floatingLabelStyle() const {
  if (_options.floatingLabelStyle) return *_options.floatingLabelStyle;
  const ControlTheme theme = ControlTheme::of(this);
  return theme.style(&velmora::QvelTextStyles::nunitoRegular12)
      .copyWith(12.0, std::nullopt, theme.color(&velmora::QvelColors::fieldLabel, Qt::gray));
}

velmora::TextStyle FloatingLabelTextFormField::inputStyle() const {
  return _options.style ? *_options.style : OutlinedTextField::inputStyle();
}

bool FloatingLabelTextFormField::eventFilter(QObject* watched, QEvent* event) {
  // The hint shows only while the label floats on an empty, focused field.
  if (watched == lineEdit() && event->type() == QEvent::FocusIn) {
    lineEdit()->setPlaceholderText(_options.hintText);
  } else if (watched == lineEdit() && event->type() == QEvent::FocusOut) {
    lineEdit()->setPlaceholderText(QString());
  }
  return OutlinedTextField::eventFilter(watched, event);
}

}  // namespace quorvel
