#pragma once

// Where each dialog's native window was made, for checking that it stands where the dialog is
// drawn. Qt takes a window's place from its native window (for assistive clients, magnifiers and
// the dialog's own popups), and a native window made at the screen's corner and moved as the
// dialog shows may be left there in Qt's eyes by a window manager that reports late; a dialog
// whose native window is made at its place has nothing to be reported back.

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

  // Every dialog that shows: its native window stands at its place and was made there.
  void expectEveryShownDialogInPlace() const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(top);
      if (dialog == nullptr || !dialog->isVisible() || dialog->windowHandle() == nullptr) continue;
      const std::string name = dialog->objectName().toStdString();
      const QPoint drawn = dialog->geometry().topLeft();
      EXPECT_EQ(dialog->windowHandle()->position(), drawn) << name;
      if (const auto made = _madeAt.find(dialog); made != _madeAt.end()) {
        EXPECT_EQ(made->second, drawn) << name << ": its native window was made elsewhere";
      }
    }
  }

  // Where the dialog's native window was made; (-1, -1) when none was seen made.
  QPoint madeAt(QDialog* dialog) const {
    const auto made = _madeAt.find(dialog);
    return made == _madeAt.end() ? QPoint(-1, -1) : made->second;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::PlatformSurface ||
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() !=
            QPlatformSurfaceEvent::SurfaceCreated) {
      return false;
    }
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow() || dialog->windowHandle() == nullptr) return false;
    if (!_madeAt.count(dialog)) {
      connect(dialog, &QObject::destroyed, this, [this, dialog] { _madeAt.erase(dialog); });
    }
    _madeAt[dialog] = dialog->windowHandle()->position();
    return false;
  }

 private:
  std::map<QDialog*, QPoint> _madeAt;
};

}  // namespace quorvel::testing
