#pragma once

// Where each dialog's native window was made, for checking that it stands where the dialog is
// drawn. Qt takes a window's place from its native window (for assistive clients, magnifiers and
// the dialog's own popups), and a native window made at the screen's corner and moved as the
// dialog shows may be left there in Qt's eyes by a window manager that reports late; a dialog
// whose native window is made at its place has nothing to be reported back. A dialog may still
// move once shown (kept inside the screen after its show settles its size, or re-centred as its
// page changes): its native window is moved with it then, so the made place is held against
// where the dialog first showed after the native window was made.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <map>
#include <string>

namespace quorvel::testing {

class DialogPlaces : public QObject {
 public:
  DialogPlaces() { qApp->installEventFilter(this); }
  ~DialogPlaces() override { qApp->removeEventFilter(this); }
  DialogPlaces(const DialogPlaces&) = delete;
  DialogPlaces& operator=(const DialogPlaces&) = delete;

  // Every dialog that shows: its native window stands at its place and was made where the dialog
  // first showed.
  void expectEveryShownDialogInPlace() const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(top);
      if (dialog == nullptr || !dialog->isVisible() || dialog->windowHandle() == nullptr) continue;
      const std::string name = dialog->objectName().toStdString();
      const QPoint drawn = dialog->geometry().topLeft();
      EXPECT_EQ(dialog->windowHandle()->position(), drawn) << name;
      const auto made = _madeAt.find(dialog);
      const auto shown = _shownAt.find(dialog);
      if (made != _madeAt.end() && shown != _shownAt.end()) {
        EXPECT_EQ(made->second, shown->second)
            << name << ": its native window was made elsewhere than the dialog showed";
      }
    }
  }

  // Where the dialog first showed after its native window was made; (-1, -1) when not seen.
  QPoint shownAt(QDialog* dialog) const {
    const auto shown = _shownAt.find(dialog);
    return shown == _shownAt.end() ? QPoint(-1, -1) : shown->second;
  }

  // Where the dialog's native window was made; (-1, -1) when none was seen made.
  QPoint madeAt(QDialog* dialog) const {
    const auto made = _madeAt.find(dialog);
    return made == _madeAt.end() ? QPoint(-1, -1) : made->second;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      // The place its show gave it, before anything moves it on (a Show of a child is not its).
      auto* dialog = qobject_cast<QDialog*>(watched);
      if (dialog != nullptr && dialog->isWindow() && _madeAt.count(dialog) &&
          !_shownAt.count(dialog)) {
        _shownAt[dialog] = dialog->geometry().topLeft();
      }
      return false;
    }
    if (event->type() != QEvent::PlatformSurface ||
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() !=
            QPlatformSurfaceEvent::SurfaceCreated) {
      return false;
    }
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow() || dialog->windowHandle() == nullptr) return false;
    if (!_madeAt.count(dialog)) {
      connect(dialog, &QObject::destroyed, this, [this, dialog] {
        _madeAt.erase(dialog);
        _shownAt.erase(dialog);
      });
    }
    _madeAt[dialog] = dialog->windowHandle()->position();
    _shownAt.erase(dialog);
    return false;
  }

 private:
  std::map<QDialog*, QPoint> _madeAt;
  std::map<QDialog*, QPoint> _shownAt;
};

}  // namespace quorvel::testing
