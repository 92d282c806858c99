#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include "velmora_ui/theme/color_scheme.h"

namespace velmora {

class QvelColors;

// Per-channel blend of two colours at t (0 gives a, 1 gives b), rounded to whole channels.
QColor lerpColor(const QColor& a, const QColor& b, double t);

// The contrast ratio of two opaque colours (1 to 21), by their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);

// A focus mark's colour on `background`: `accent` where it stands out from it by 4.5:1 or more
// (3:1 at its antialiased edges),
// else the accent darkened (on a light background) or lightened (on a dark one) until it does, so
// that a mark keeps the accent's hue and can always be seen.
QColor focusMarkColor(const QColor& accent, const QColor& background);

// "rgba(r, g, b, a)" with alpha as 0-255, the form style sheets take.
QString cssColor(const QColor& color);

// The style sheet of every scroll bar: a slim track in the scheme's light surface tone and a
// rounded thumb in its outline tone, darker under the pointer and while dragged, so that the
// thumb never reads as the empty part. No arrow buttons.
QString scrollBarStyleSheet(const ColorScheme& scheme);

// The palette of the application theme: the scheme's accents and, where the extension is
// present, its light page, field and text colours.
QPalette paletteFor(const ColorScheme& scheme, const QvelColors* colors);

}  // namespace velmora
