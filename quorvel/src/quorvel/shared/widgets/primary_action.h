#pragma once

class QPushButton;

namespace quorvel {

// Makes `button` the primary action of its dialog: Enter presses it whenever it is shown, and
// the dialog opens with it focused unless a field comes first; shown while the focus sits on a
// hidden or disabled widget, it takes the focus. A dialog with pages names one per page; the page
// on show takes the role.
void setPrimaryAction(QPushButton* button);

}  // namespace quorvel
