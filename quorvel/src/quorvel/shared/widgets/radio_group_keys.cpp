#include "quorvel/shared/widgets/radio_group_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <algorithm>

namespace quorvel {

RadioGroupKeys::RadioGroupKeys(QObject* parent) : QObject(parent) {}

void RadioGroupKeys::setButtons(const std::vector<QAbstractButton*>& buttons) {
  for (const auto& old : _buttons) {
    if (old) old->removeEventFilter(this);
  }
  _buttons.assign(buttons.begin(), buttons.end());
  for (QAbstractButton* button : buttons) button->installEventFilter(this);
  refresh();
}

void RadioGroupKeys::refresh() {
  QAbstractButton* stop = nullptr;
  for (const auto& button : _buttons) {
    if (!button) continue;
    if (button->hasFocus()) {
      stop = button;  // the keyboard is in the list: it stays where it is
      break;
    }
    if (!stop || (button->isChecked() && !stop->isChecked())) stop = button;
  }
  makeStop(stop);
}

void RadioGroupKeys::makeStop(QAbstractButton* stop) {
  for (const auto& button : _buttons) {
    if (button) button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

bool RadioGroupKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  int step = 0;
  if (key == Qt::Key_Up || key == Qt::Key_Left) step = -1;
  if (key == Qt::Key_Down || key == Qt::Key_Right) step = 1;
  if (step == 0) return false;
  const auto at = std::find(_buttons.begin(), _buttons.end(), watched);
  if (at == _buttons.end()) return false;
  auto next = at;
  do {
    if (step < 0 && next == _buttons.begin()) return true;  // the list's ends stop the arrows
    next += step;
    if (next == _buttons.end()) return true;
  } while (!*next || !(*next)->isEnabled() || !(*next)->isVisible());
  QPointer<QAbstractButton> target = *next;
  makeStop(target);
  target->setFocus(Qt::TabFocusReason);
  if (!target->isChecked()) target->click();
  if (target) makeStop(target);
  return true;
}

}  // namespace quorvel
