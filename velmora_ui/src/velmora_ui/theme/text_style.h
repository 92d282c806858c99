#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QString>

namespace velmora {

// A font family, a weight (100-900) and a size in logical pixels; the colour stays unset
// until a screen adds one.
struct TextStyle {
  QString family;
  int weight = 400;
  double size = 14;
  std::optional<QColor> color;

  TextStyle copyWith(std::optional<double> newSize = std::nullopt,
                     std::optional<int> newWeight = std::nullopt,
                     std::optional<QColor> newColor = std::nullopt) const;
  QFont font() const;
  // Style-sheet declarations for this style (family, weight, size, colour when set).
  QString css() const;

  // Sizes and colours blend; family and weight switch at the middle, as a discrete value does.
  static TextStyle lerp(const TextStyle& a, const TextStyle& b, double t);

  bool operator==(const TextStyle&) const = default;
};

}  // namespace velmora
