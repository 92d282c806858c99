#pragma once

// Moves the pointer into and out of every control of a window, presses on each, clicks what
// toggles and types into what takes text, all through the window system's path (enter and leave
// events, the last receiver of the mouse, the focus chain), as a person's hand would. A screen
// that deletes a widget while one of these events is still being delivered to it fails here
// under the sanitizers instead of in a user's hands. Actions that would leave the page (a plain
// button's click, a link) are pressed and released outside the control, which fires nothing;
// a dialog or menu that a toggle opens is closed again.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <vector>

namespace quorvel::testing {

struct SweepReport {
  int visited = 0;  // controls the pointer went over
  int clicked = 0;  // toggles clicked
  int typedInto = 0;
  QString stoppedAt;  // the control after which the page was gone, if it went
};

namespace sweep_detail {

inline bool takesText(QWidget* w) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return !edit->isReadOnly();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) return !edit->isReadOnly();
  if (auto* edit = qobject_cast<QTextEdit*>(w)) return !edit->isReadOnly();
  return qobject_cast<QAbstractSpinBox*>(w) != nullptr;
}

inline bool toggles(QWidget* w) {
  auto* button = qobject_cast<QAbstractButton*>(w);
  return button && button->isCheckable();
}

// Closes what an action opened over `window`: a popup, a menu, a dialog.
inline void closeOpened(QWidget* window) {
  for (int i = 0; i < 5; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* opened = popup ? popup : (modal && modal != window ? modal : nullptr);
    if (!opened) return;
    if (auto* dialog = qobject_cast<QDialog*>(opened)) {
      dialog->reject();
    } else {
      opened->close();
    }
    QCoreApplication::processEvents();
  }
}

// Closes each menu or dialog that a control opens over `window` as soon as it shows, from the
// event loop: one run by its own loop (a tool button's menu, exec) returns to the sweep.
class OpenedCloser : public QObject {
 public:
  explicit OpenedCloser(QWidget* window) : _window(window) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* shown = qobject_cast<QWidget*>(watched);
    if (!shown || !shown->isWindow() || shown == _window) return false;
    const bool popup = shown->windowType() == Qt::Popup;
    auto* dialog = qobject_cast<QDialog*>(shown);
    if (!popup && !dialog) return false;
    QPointer<QWidget> opened(shown);
    QMetaObject::invokeMethod(
        this,
        [opened, dialog] {
          if (!opened) return;
          if (dialog) {
            dialog->reject();
          } else {
            opened->close();
          }
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  QWidget* _window;
};

inline QPoint inWindow(QWidget* window, QWidget* w) {
  return w->mapTo(window, w->rect().center());
}

// A point of the window outside `w` (and inside the window).
inline QPoint outside(QWidget* window, QWidget* w) {
  const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  const QPoint corners[] = {{1, 1},
                            {window->width() - 2, 1},
                            {1, window->height() - 2},
                            {window->width() - 2, window->height() - 2}};
  for (const QPoint& p : corners) {
    if (!r.contains(p)) return p;
  }
  return QPoint(r.right() + 1 < window->width() ? r.right() + 1 : 0, r.center().y());
}

}  // namespace sweep_detail

// The visible controls of `window`, in the order they were made (a page's order, top to bottom
// and left to right in the main).
inline std::vector<QWidget*> shownControls(QWidget* window) {
  std::vector<QWidget*> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isVisible() && !w->isWindow()) out.push_back(w);
  }
  return out;
}

// Sweeps every visible control of `window` (a top-level widget, shown) twice: first the pointer
// goes from each control straight into the next (leaving one and entering the other in one
// move), then each is pressed, clicked or typed into. The controls are looked up afresh at every
// step, so a page that makes a part anew is swept on in its new part. `stillHere` tells whether
// the page is still the one swept (a control may take it away); the sweep stops when it says
// no. `afterStep`, when given, runs after every step (an assistive client reading the window).
// Returns what was done, so a caller can see that the page was not empty.
inline SweepReport sweepEveryControl(QWidget* window,
                                     const std::function<bool()>& stillHere = nullptr,
                                     const std::function<void()>& afterStep = nullptr) {
  using namespace sweep_detail;
  SweepReport report;
  QWindow* handle = window->windowHandle();
  if (!handle) return report;
  const QRect area(QPoint(0, 0), window->size());
  auto settle = [&afterStep] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (afterStep) afterStep();
  };
  auto here = [&] { return window->isVisible() && (!stillHere || stillHere()); };
  OpenedCloser closer(window);

  for (std::size_t i = 0; here(); ++i) {
    closeOpened(window);
    const std::vector<QWidget*> controls = shownControls(window);
    if (i >= controls.size()) break;
    const QPoint centre = inWindow(window, controls[i]);
    if (!area.contains(centre)) continue;  // scrolled away
    ++report.visited;
    QTest::mouseMove(handle, centre);
    settle();
  }

  QString last;
  for (std::size_t i = 0;; ++i) {
    if (!here()) {
      report.stoppedAt = last;
      break;
    }
    closeOpened(window);
    const std::vector<QWidget*> controls = shownControls(window);
    if (i >= controls.size()) break;
    QPointer<QWidget> control = controls[i];
    last = QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') +
           control->objectName();
    const QPoint centre = inWindow(window, control);
    if (!area.contains(centre) || !control->isEnabled()) continue;
    QTest::mouseMove(handle, centre);
    if (!control) continue;
    if (toggles(control)) {
      // Twice: the page keeps its state for the next control.
      QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, centre);
      closeOpened(window);
      if (control && control->isVisible()) {
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, inWindow(window, control));
        closeOpened(window);
      }
      ++report.clicked;
    } else if (takesText(control)) {
      QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, centre);
      if (control && control->hasFocus()) {
        QTest::keyClick(handle, Qt::Key_7);
        if (control) QTest::keyClick(handle, Qt::Key_Backspace);
        ++report.typedInto;
      }
      closeOpened(window);
    } else {
      // Pressed here, let go elsewhere: the control sees the press and the pointer leaving, and
      // nothing is activated.
      const QPoint away = outside(window, control);
      QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, centre);
      QTest::mouseMove(handle, away);
      QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, away);
      closeOpened(window);
    }
    settle();
  }
  QCoreApplication::processEvents();
  return report;
}

}  // namespace quorvel::testing
