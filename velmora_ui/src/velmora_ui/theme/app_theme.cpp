#include "velmora_ui/theme/app_theme.h"

#include "velmora_ui/theme/theme_style.h"

namespace velmora {

std::shared_ptr<const ThemeData> makeAppTheme(const std::function<double(double)>& scaledFontSize) {
  return std::make_shared<const ThemeData>(velmoraUIThemeDark().withExtensions(
      {QvelColors::standard(), QvelTextStyles::factory(scaledFontSize)}));
}

void applyTheme(QWidget* root, std::shared_ptr<const ThemeData> theme) {
  const auto colors = theme->extension<QvelColors>();
  root->setPalette(paletteFor(theme->colorScheme, colors.get()));
  root->setAutoFillBackground(true);
  installTheme(root, std::move(theme));
}

}  // namespace velmora
