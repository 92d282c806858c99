#pragma once

#include <QColor>

#include "quorvel/shared/widgets/custom_button.h"

namespace quorvel {

// A link in running text: underlined text in the link colour, no frame. Reached by Tab like the
// other buttons, with their focus ring, and pressed with Enter or Space. Inert without an
// `onPressed`.
class CustomLinkButton : public CustomButton {
  Q_OBJECT

 public:
  explicit CustomLinkButton(const QString& text, QWidget* parent = nullptr);

  // Draws the text in `color` instead of the theme's link colour (an invalid colour goes back).
  void setLinkColor(const QColor& color);

 protected:
  void applyStyle() override;

 private:
  QColor _color;
};

}  // namespace quorvel
