// Colours the belt selection controls share.
#pragma once

#include <QColor>
#include <QWidget>

#include "quorvel/shared/widgets/theme_lookup.h"

namespace quorvel {

inline const QColor kSelectionBlack{0x00, 0x00, 0x00};
inline const QColor kSelectionDarkGrey{0x4D, 0x4D, 0x4D};
inline const QColor kSelectionLightGrey{0x9F, 0x9D, 0xA2};
inline const QColor kSelectionDivider{0xCA, 0xC4, 0xD0};

// The theme's primary colour as `widget` sees it now.
inline QColor primaryColorOf(const QWidget* widget) {
  const QColor primary = ControlTheme::of(widget).scheme.primary;
  return primary.isValid() ? primary : QColor(0xFF, 0xC1, 0x07);
}

}  // namespace quorvel
