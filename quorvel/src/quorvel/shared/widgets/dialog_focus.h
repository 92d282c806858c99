// Where the keyboard goes on after a dialog: back to the control that had the focus when the
// dialog opened (the button or row that opened it), not to the top of the page.
#pragma once

class QDialog;

namespace quorvel {

// Call before `dialog` opens. When it closes, the control that has the focus now gets it back,
// with its focus ring if the dialog was closed from the keyboard.
void returnFocusOnClose(QDialog* dialog);

}  // namespace quorvel
