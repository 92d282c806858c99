#pragma once

#include <QColor>

namespace velmora {

// The colour roles of a theme. Roles a theme does not set keep the values derived from the
// others (see velmora_ui_theme.cpp).
struct ColorScheme {
  bool dark = false;
  QColor primary;
  QColor onPrimary;
  QColor primaryContainer;
  QColor onPrimaryContainer;
  QColor primaryFixed;
  QColor primaryFixedDim;
  QColor onPrimaryFixed;
  QColor onPrimaryFixedVariant;
  QColor secondary;
  QColor onSecondary;
  QColor secondaryContainer;
  QColor onSecondaryContainer;
  QColor secondaryFixed;
  QColor secondaryFixedDim;
  QColor onSecondaryFixed;
  QColor onSecondaryFixedVariant;
  QColor tertiary;
  QColor onTertiary;
  QColor error;
  QColor onError;
  QColor errorContainer;
  QColor onErrorContainer;
  QColor surface;
  QColor onSurface;
  QColor surfaceDim;
  QColor surfaceBright;
  QColor surfaceContainerLowest;
  QColor surfaceContainerLow;
  QColor surfaceContainer;
  QColor surfaceContainerHigh;
  QColor surfaceContainerHighest;
  QColor onSurfaceVariant;
  QColor outline;
  QColor outlineVariant;
  QColor shadow;
  QColor scrim;
  QColor inverseSurface;
  QColor onInverseSurface;
  QColor inversePrimary;
  QColor background;
  QColor onBackground;
};

}  // namespace velmora
