// The ring a button shows while the keyboard has brought the focus to it, so that a user who
// tabs through a form sees where Enter or Space will act. Focus given by a click or by a dialog
// opening shows no ring, as on the platforms' own buttons.
#pragma once

#include <Qt>

class QWidget;

namespace quorvel {

// Tab, Backtab and shortcuts bring the focus from the keyboard.
bool isKeyboardFocusReason(Qt::FocusReason reason);

// Draws the ring inside `widget`'s rectangle, rounded by `radius`.
void paintFocusRing(QWidget* widget, double radius);

}  // namespace quorvel
