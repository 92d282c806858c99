// A list of radio buttons as the desktop has it: one Tab stop for the whole list (the chosen
// button, or the first while none is chosen), and the arrow keys moving to the previous or next
// button and choosing it. The buttons may sit in different rows or cards.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QAbstractButton;

namespace quorvel {

class RadioGroupKeys : public QObject {
 public:
  explicit RadioGroupKeys(QObject* parent = nullptr);

  // The buttons of the list, in order; replaces the earlier ones.
  void setButtons(const std::vector<QAbstractButton*>& buttons);
  // Makes the chosen button (or the first) the list's Tab stop again, after a choice made
  // elsewhere (the pointer, the holder's state).
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void makeStop(QAbstractButton* stop);

  std::vector<QPointer<QAbstractButton>> _buttons;
};

}  // namespace quorvel
