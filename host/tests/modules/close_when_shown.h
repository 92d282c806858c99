// For the test modules: closes the host window from the event loop once it has been shown, as a
// user closing it at once would.
#pragma once

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

namespace quorvel_test_modules {

class CloseWhenShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* window = static_cast<QWidget*>(watched);
      QMetaObject::invokeMethod(
          window, [window]() { window->close(); }, Qt::QueuedConnection);
    }
    return false;
  }
};

// Watches `root`'s window; the watcher goes with `root`.
inline void closeWhenShown(QWidget* root) {
  root->window()->installEventFilter(new CloseWhenShown(root));
}

}  // namespace quorvel_test_modules
