#pragma once

#include "quorvel/shared/widgets/custom_button.h"

namespace quorvel {

// A transparent button with a pill-shaped outline: grey when `isEnabled`, the lighter disabled
// outline otherwise. Inert without an `onPressed`.
class CustomOutlinedButton : public CustomButton {
  Q_OBJECT

 public:
  explicit CustomOutlinedButton(const QString& text, QWidget* parent = nullptr);

  QColor outlineColor() const;

 protected:
  void applyStyle() override;
};

}  // namespace quorvel
