#pragma once

#include <optional>

#include <QMargins>

#include "quorvel/shared/text_limits.h"
#include "quorvel/shared/widgets/outlined_text_field.h"

namespace quorvel {

// The outlined field with a floating label that most forms use.
class FloatingLabelTextFormField : public OutlinedTextField {
  Q_OBJECT

 public:
  static constexpr int kDefaultMaxLength = kTextFieldMaxLength;

  enum class KeyboardType { text, emailAddress, number, phone, name };

  struct Options {
    QString hintText{};
    QString labelText{};
    QString initialValue{};
    bool obscureText = false;
    bool enabled = true;
    std::optional<OutlineBorder> border{};
    std::optional<OutlineBorder> focusedBorder{};
    std::optional<OutlineBorder> disabledBorder{};
    std::optional<QMargins> padding{};  // 16 above and below when none
    std::optional<velmora::TextStyle> floatingLabelStyle{};
    std::optional<velmora::TextStyle> style{};
    KeyboardType keyboardType = KeyboardType::text;
    bool autovalidate = false;
    std::optional<int> maxLength{};  // kDefaultMaxLength when none
    QWidget* suffixIcon = nullptr;   // taken over by the field
    // With the phone keyboard: a "+" typed or loaded as the first character is kept (the
    // international prefix); every other non-digit is dropped.
    bool allowLeadingPlus = false;
  };

  explicit FloatingLabelTextFormField(Options options, QWidget* parent = nullptr);

 protected:
  std::optional<QString> defaultCheck(const QString& text) const override;
  OutlineBorder borderNow() const override;
  velmora::TextStyle restingLabelStyle() const override;
  velmora::TextStyle floatingLabelStyle() const override;
  velmora::TextStyle inputStyle() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Options _options;
};

}  // namespace quorvel
