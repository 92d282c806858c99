// A frameless window drawn as a rounded card. Where the window system composes windows, a
// see-through background gives smooth corners. An X11 server without a compositor shows the
// see-through corners black, and whether one runs is not known to the application; so on X11 the
// window is cut to the card's shape instead, which looks the same with or without one.
#pragma once

#include <optional>

class QColor;
class QWidget;

namespace quorvel {

enum class RoundedWindowMode { seeThrough, shaped };

// Shaped on X11 ("xcb"), see-through elsewhere.
RoundedWindowMode roundedWindowMode();
// Tests choose the mode; none returns to the platform's.
void setRoundedWindowModeForTesting(std::optional<RoundedWindowMode> mode);

// Makes the top-level `window` a card with corners of `radius`: see-through, or cut to that shape
// (kept as the window is resized) over a background of the card's colour `fill`. The window
// paints its own card.
void makeRoundedWindow(QWidget* window, int radius, const QColor& fill);

}  // namespace quorvel
