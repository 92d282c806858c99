// Every dialog inside its screen's available area, with all of its text: a dialog whose text
// wraps is made as tall as that text needs, and one taller than the area scrolls instead of
// being cut.
#pragma once

#include <QObject>

class QDialog;

namespace quorvel {

// Applies the rule to `dialog` now: size, scrolling when needed, and a place inside the area.
void fitDialogToScreen(QDialog* dialog);

// Gives `dialog`, before its first show, its place centred over its parent's window, so that its
// native window is made where the dialog is drawn. A dialog's show would centre it only once its
// native window exists, made at the screen's corner, and a window manager that reports the place
// of a frameless window late (as openbox may) then leaves Qt holding the corner for the native
// window: assistive clients, magnifiers and the dialog's popups would find it there. Call it
// right before open(), show() or exec(); a dialog already shown or placed is left as it is.
void placeBeforeShowing(QDialog* dialog);

// Applies the rule to every dialog of the application as it is shown, while `owner` lives.
void installDialogScreenFit(QObject* owner);

}  // namespace quorvel
