#include "quorvel/shared/widgets/theme_lookup.h"

#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {

ControlTheme ControlTheme::of(const QWidget* widget) {
  return ControlTheme{velmora::colorSchemeOf(widget), velmora::QvelColors::of(widget),
                      velmora::QvelTextStyles::of(widget)};
}

velmora::TextStyle ControlTheme::style(velmora::TextStyle velmora::QvelTextStyles::*field) const {
  if (textStyles) return (*textStyles).*field;
  static const auto design = velmora::QvelTextStyles::factory();
  return (*design).*field;
}

}  // namespace quorvel
