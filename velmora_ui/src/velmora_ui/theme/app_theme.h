#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "velmora_ui/theme/qvel_colors.h"
#include "velmora_ui/theme/qvel_text_styles.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace velmora {

// The application theme: the package's dark theme with both extensions, the text styles
// made by `QvelTextStyles::factory` with `scaledFontSize`.
std::shared_ptr<const ThemeData> makeAppTheme(
    const std::function<double(double)>& scaledFontSize = {});

// Installs `theme` on `root` and gives `root` the matching palette.
void applyTheme(QWidget* root, std::shared_ptr<const ThemeData> theme);

}  // namespace velmora
