#pragma once

#include <optional>

#include "quorvel/shared/widgets/custom_button.h"

namespace quorvel {

// A filled button: the scheme's primary colour when `isEnabled`, else `disabledColor` (or the
// theme's grey panel colour) with a grey label that stays legible. `isEnabled` only chooses the
// colour; the button reacts whenever it has an `onPressed`, and one without is inert.
class CustomElevatedButton : public CustomButton {
  Q_OBJECT

 public:
  explicit CustomElevatedButton(const QString& text, QWidget* parent = nullptr);

  void setDisabledColor(std::optional<QColor> color);
  // The colour the button is filled with now.
  QColor fillColor() const;
  // The colour of its label now.
  QColor textColor() const;

 protected:
  void applyStyle() override;

 private:
  std::optional<QColor> _disabledColor;
};

}  // namespace quorvel
