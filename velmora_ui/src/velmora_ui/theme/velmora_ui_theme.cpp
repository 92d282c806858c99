#include "velmora_ui/theme/velmora_ui_theme.h"

#include <QPointer>
#include <typeinfo>

namespace velmora {
namespace {

QColor argb(quint32 value) {
  return QColor::fromRgba(value);
}

ColorScheme darkScheme() {
  ColorScheme s;
  s.dark = true;
  s.primary = argb(0xFFFFA500);
  s.onPrimary = argb(0xFF000000);
  s.primaryContainer = argb(0xFFFFA500);
  s.onPrimaryContainer = argb(0xFF000000);
  s.primaryFixed = argb(0xFFE8E8E8);
  s.primaryFixedDim = argb(0xFFCECECE);
  s.onPrimaryFixed = argb(0xFFFFA500);
  s.onPrimaryFixedVariant = argb(0xFFFFA500);
  s.secondary = argb(0xFFD4D4D4);
  s.onSecondary = argb(0xFF3D3C3F);
  s.secondaryContainer = argb(0xFF545454);
  s.onSecondaryContainer = argb(0xFFECECEC);
  s.secondaryFixed = argb(0xFFEDEDED);
  s.secondaryFixedDim = argb(0xFFD1CED7);
  s.onSecondaryFixed = argb(0xFF000000);
  s.onSecondaryFixedVariant = argb(0xFF525254);
  s.error = argb(0xFFF2B8B5);
  s.onError = argb(0xFF601410);
  s.errorContainer = argb(0xFFFF2D37);
  s.onErrorContainer = argb(0xFFF9DEDC);
  s.surface = argb(0xFF141218);
  s.onSurface = argb(0xFFE6E0E9);
  s.surfaceDim = argb(0xFF141218);
  s.surfaceBright = argb(0xFF3F3E40);
  s.surfaceContainerLowest = argb(0xFF0F0D13);
  s.surfaceContainerLow = argb(0xFF1D1B20);
  s.surfaceContainer = argb(0xFF211F26);
  s.surfaceContainerHigh = argb(0xFF2B2930);
  s.surfaceContainerHighest = argb(0xFF3B3A3D);
  s.onSurfaceVariant = argb(0xFFCAC4D0);
  s.outline = argb(0xFF938F99);
  s.outlineVariant = argb(0xFF4B4A4D);
  s.shadow = argb(0xFF000000);
  s.scrim = argb(0xFF000000);
  s.inverseSurface = argb(0xFFE6E0E9);
  s.onInverseSurface = argb(0xFF322F35);
  s.inversePrimary = argb(0xFFA4A4A4);
  s.background = argb(0xFF121212);
  s.onBackground = argb(0xFFFFFFFF);
  // Not given by the theme: the secondary pair stands in for the tertiary one.
  s.tertiary = s.secondary;
  s.onTertiary = s.onSecondary;
  return s;
}

ColorScheme lightScheme() {
  ColorScheme s;
  s.dark = false;
  s.primary = argb(0xFFFFA500);
  s.onPrimary = argb(0xFF000000);
  s.primaryContainer = argb(0xFFFFEDCC);
  s.onPrimaryContainer = argb(0xFF000000);
  s.primaryFixed = argb(0xFFFFEDCC);
  s.primaryFixedDim = argb(0xFFFFEDCC);
  s.onPrimaryFixed = argb(0xFFFFA500);
  s.onPrimaryFixedVariant = argb(0xFFFFB733);
  s.secondary = argb(0xFF5C5C5C);
  s.onSecondary = argb(0xFFFFFFFF);
  s.secondaryContainer = argb(0xFFCFCFCF);
  s.onSecondaryContainer = argb(0xFF1D192B);
  s.secondaryFixed = argb(0xFFCFCFCF);
  s.secondaryFixedDim = argb(0xFFB8B8B8);
  s.onSecondaryFixed = argb(0xFF1D192B);
  s.onSecondaryFixedVariant = argb(0xFF525252);
  s.error = argb(0xFFFF525A);
  s.onError = argb(0xFFFFFFFF);
  s.errorContainer = argb(0xFFF9DEDC);
  s.onErrorContainer = argb(0xFFFF2D37);
  s.surface = argb(0xFFF7F7F7);
  s.onSurface = argb(0xFF1D1B20);
  s.surfaceDim = argb(0xFFE0E0E0);
  s.surfaceBright = argb(0xFFF8F8F8);
  s.surfaceContainerLowest = argb(0xFFFFFFFF);
  s.surfaceContainerLow = argb(0xFFF5F5F5);
  s.surfaceContainer = argb(0xFFF6F6F6);
  s.surfaceContainerHigh = argb(0xFFECECEC);
  s.surfaceContainerHighest = argb(0xFFEAEAEA);
  s.onSurfaceVariant = argb(0xFF4D4D4D);
  s.outline = argb(0xFF777777);
  s.outlineVariant = argb(0xFF777777);
  s.shadow = argb(0xFF000000);
  s.scrim = argb(0xFF000000);
  s.inverseSurface = argb(0xFF313031);
  s.onInverseSurface = argb(0xFFF3F3F3);
  s.inversePrimary = argb(0xFFFFE4B2);
  s.background = argb(0xFFFFFFFF);
  s.onBackground = argb(0xFF000000);
  s.tertiary = s.secondary;
  s.onTertiary = s.onSecondary;
  return s;
}

// Carries a theme on the widget it was installed on.
class ThemeHolder : public QObject {
 public:
  ThemeHolder(QWidget* owner, std::shared_ptr<const ThemeData> theme)
      : QObject(owner), _theme(std::move(theme)) {
    setObjectName(QStringLiteral("velmora_theme_holder"));
  }
  std::shared_ptr<const ThemeData> theme() const { return _theme; }
  void setTheme(std::shared_ptr<const ThemeData> theme) { _theme = std::move(theme); }

 private:
  std::shared_ptr<const ThemeData> _theme;
};

ThemeHolder* holderOf(const QWidget* widget) {
  for (QObject* child : widget->children()) {
    if (auto* holder = dynamic_cast<ThemeHolder*>(child)) return holder;
  }
  return nullptr;
}

}  // namespace

ThemeData ThemeData::withExtensions(
    std::vector<std::shared_ptr<const ThemeExtension>> added) const {
  ThemeData copy = *this;
  for (auto& extension : added) {
    std::erase_if(copy.extensions,
                  [&](const auto& existing) { return typeid(*existing) == typeid(*extension); });
    copy.extensions.push_back(std::move(extension));
  }
  return copy;
}

const ThemeData& velmoraUIThemeDark() {
  static const ThemeData theme{darkScheme(), VisualDensity::compact, {}};
  return theme;
}

const ThemeData& velmoraUIThemeLight() {
  static const ThemeData theme{lightScheme(), VisualDensity::compact, {}};
  return theme;
}

void installTheme(QWidget* root, std::shared_ptr<const ThemeData> theme) {
  if (auto* holder = holderOf(root)) {
    holder->setTheme(std::move(theme));
  } else {
    new ThemeHolder(root, std::move(theme));
  }
}

std::shared_ptr<const ThemeData> themeOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* holder = holderOf(w)) return holder->theme();
  }
  return nullptr;
}

ColorScheme colorSchemeOf(const QWidget* widget) {
  if (auto theme = themeOf(widget)) return theme->colorScheme;
  return velmoraUIThemeDark().colorScheme;
}

}  // namespace velmora
