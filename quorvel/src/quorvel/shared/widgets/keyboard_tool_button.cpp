#include "quorvel/shared/widgets/keyboard_tool_button.h"

#include <QKeyEvent>

#include "quorvel/shared/widgets/focus_ring.h"

namespace quorvel {

KeyboardToolButton::KeyboardToolButton(QWidget* parent)
    : QToolButton(parent), _mark(new KeyboardFocusMark(this)) {
  setFocusPolicy(Qt::StrongFocus);
}

bool KeyboardToolButton::showsFocusRing() const {
  return _mark->shown();
}

void KeyboardToolButton::keyPressEvent(QKeyEvent* event) {
  if (isPlainEnter(event)) {
    if (popupMode() == QToolButton::InstantPopup && menu()) {
      showMenu();
    } else {
      click();
    }
    event->accept();
    return;
  }
  QToolButton::keyPressEvent(event);
}

void KeyboardToolButton::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  if (showsFocusRing()) paintFocusRing(this, height() / 2.0);
}

}  // namespace quorvel
