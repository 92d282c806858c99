// Every dialog inside its screen's available area, with all of its text: a dialog whose text
// wraps is made as tall as that text needs, and one taller than the area scrolls instead of
// being cut.
#pragma once

#include <QObject>

class QDialog;

namespace quorvel {

// Applies the rule to `dialog` now: size, scrolling when needed, and a place inside the area.
void fitDialogToScreen(QDialog* dialog);

// Applies the rule to every dialog of the application as it is shown, while `owner` lives.
void installDialogScreenFit(QObject* owner);

}  // namespace quorvel
