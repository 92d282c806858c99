#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

#include "velmora_ui/theme/color_scheme.h"
#include "velmora_ui/theme/qvel_colors.h"
#include "velmora_ui/theme/qvel_text_styles.h"
#include "velmora_ui/theme/text_style.h"

namespace quorvel {

// What a shared control reads of its theme, with the fallbacks the controls use when an
// extension is missing.
struct ControlTheme {
  velmora::ColorScheme scheme;
  std::shared_ptr<const velmora::QvelColors> colors;          // may be null
  std::shared_ptr<const velmora::QvelTextStyles> textStyles;  // null: design sizes

  static ControlTheme of(const QWidget* widget);

  // The colour `field` of the extension, or `fallback` when the extension is missing.
  QColor color(QColor velmora::QvelColors::*field, const QColor& fallback) const {
    return colors ? (*colors).*field : fallback;
  }
  // The style `field` of the extension, or the design set's.
  velmora::TextStyle style(velmora::TextStyle velmora::QvelTextStyles::*field) const;
};

}  // namespace quorvel
