#include "quorvel/shared/widgets/dialog_focus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace quorvel {

namespace {

// Notes whether the last input that reached the dialog came from the keyboard.
class LastInput : public QObject {
 public:
  explicit LastInput(QDialog* dialog) : QObject(dialog), _dialog(dialog) {
    qApp->installEventFilter(this);
  }
  bool keyboard() const { return _keyboard; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == _dialog) _keyboard = type == QEvent::KeyPress;
    return false;
  }

 private:
  QDialog* _dialog;
  bool _keyboard = false;
};

}  // namespace

void returnFocusOnClose(QDialog* dialog) {
  QPointer<QWidget> opener = QApplication::focusWidget();
  if (!opener || opener->window() == dialog) return;
  auto* input = new LastInput(dialog);
  QObject::connect(dialog, &QDialog::finished, opener, [opener, input] {
    if (!opener || !opener->isVisible() || !opener->isEnabled()) return;
    opener->activateWindow();
    opener->setFocus(input->keyboard() ? Qt::TabFocusReason : Qt::OtherFocusReason);
  });
}

}  // namespace quorvel
