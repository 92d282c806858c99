#include "velmora_ui/theme/text_style.h"

#include <cmath>

#include "velmora_ui/theme/theme_style.h"

namespace velmora {

TextStyle TextStyle::copyWith(std::optional<double> newSize, std::optional<int> newWeight,
                              std::optional<QColor> newColor) const {
  TextStyle copy = *this;
  if (newSize) copy.size = *newSize;
  if (newWeight) copy.weight = *newWeight;
  if (newColor) copy.color = *newColor;
  return copy;
}

QFont TextStyle::font() const {
  QFont f(family);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  return f;
}

QString TextStyle::css() const {
  QString text = QStringLiteral("font-family: '%1'; font-weight: %2; font-size: %3px;")
                     .arg(family)
                     .arg(weight)
                     .arg(std::max(1L, std::lround(size)));
  if (color) text += QStringLiteral(" color: %1;").arg(cssColor(*color));
  return text;
}

TextStyle TextStyle::lerp(const TextStyle& a, const TextStyle& b, double t) {
  TextStyle out = t < 0.5 ? a : b;
  out.size = a.size + (b.size - a.size) * t;
  if (a.color && b.color) {
    out.color = lerpColor(*a.color, *b.color, t);
  }
  return out;
}

}  // namespace velmora
