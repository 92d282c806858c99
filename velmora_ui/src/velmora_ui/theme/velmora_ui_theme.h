#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "velmora_ui/theme/color_scheme.h"
#include "velmora_ui/theme/theme_extension.h"

namespace velmora {

enum class VisualDensity { compact, standard, comfortable };

// One complete theme: its colour scheme and the application's extensions.
struct ThemeData {
  ColorScheme colorScheme;
  VisualDensity visualDensity = VisualDensity::compact;
  std::vector<std::shared_ptr<const ThemeExtension>> extensions;

  // The extension of type T, or null when the theme has none.
  template <typename T>
  std::shared_ptr<const T> extension() const {
    for (const auto& candidate : extensions) {
      if (auto typed = std::dynamic_pointer_cast<const T>(candidate)) return typed;
    }
    return nullptr;
  }
  // A copy with `added` replacing any extension of the same type.
  ThemeData withExtensions(std::vector<std::shared_ptr<const ThemeExtension>> added) const;
};

// The package's two themes, built on first use and kept for the life of the process.
const ThemeData& velmoraUIThemeDark();
const ThemeData& velmoraUIThemeLight();

// Hands `theme` to `root` and everything below it (dialogs parented to it included).
void installTheme(QWidget* root, std::shared_ptr<const ThemeData> theme);
// The theme of the nearest widget at or above `widget` that has one; null when none has.
std::shared_ptr<const ThemeData> themeOf(const QWidget* widget);
// The colour scheme `widget` draws with: its theme's, else the dark theme's.
ColorScheme colorSchemeOf(const QWidget* widget);

}  // namespace velmora
