#pragma once

#include <optional>

#include <QToolButton>

#include "quorvel/shared/widgets/outlined_text_field.h"

namespace quorvel {

// An outlined, required text field (its label carries a red "*") of at most 150 characters,
// checked on every edit. With `obscureText` given the text can be hidden and an eye at the
// right end flips that; without it the text is always shown.
class CustomTextFormField : public OutlinedTextField {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 150;

  CustomTextFormField(const QString& label, std::optional<bool> obscureText = std::nullopt,
                      QWidget* parent = nullptr);

  bool isObscured() const { return _obscured; }
  // The eye control; null when the field has none.
  QToolButton* visibilityToggle() const { return _eye; }

 protected:
  std::optional<QString> defaultCheck(const QString& text) const override;
  OutlineBorder borderNow() const override;
  velmora::TextStyle restingLabelStyle() const override;
  velmora::TextStyle floatingLabelStyle() const override;
  // These fields sit on the black account panels: the typed text is light.
  velmora::TextStyle inputStyle() const override;

 private:
  void setObscured(bool obscured);

  QString _labelText;
  bool _obscured = false;
  QToolButton* _eye = nullptr;
};

}  // namespace quorvel
