#include "quorvel/shared/widgets/dialog_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvel {

namespace {

constexpr const char* kScrollsProperty = "qv_dialog_scrolls";
// A window manager's frame, before it has drawn one: a title bar and thin borders.
const QMargins kFrameNotYetDrawn(8, 32, 8, 8);

// Moves the dialog's layout into a scroll area. A dialog that paints its own card on a see-through
// window keeps its look: the area and its content are see-through as well.
void makeScrollable(QDialog* dialog) {
  if (dialog->property(kScrollsProperty).toBool() || !dialog->layout()) return;
  dialog->setProperty(kScrollsProperty, true);
  const bool seeThrough = dialog->testAttribute(Qt::WA_TranslucentBackground);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("dialog_fit_content"));
  if (seeThrough) content->setAttribute(Qt::WA_TranslucentBackground);
  content->setLayout(dialog->layout());  // takes it, with its widgets, from the dialog
  auto* scroll = new QScrollArea(dialog);
  scroll->setObjectName(QStringLiteral("dialog_fit_scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // The dialog's own background shows under its content.
  scroll->setStyleSheet(QStringLiteral("QScrollArea#dialog_fit_scroll{background:transparent;}"));
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setWidget(content);
  content->setAutoFillBackground(false);  // which setWidget turned on
  auto* outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  scroll->show();
}

// The room for the dialog's own rectangle: the screen's available area less the window's frame
// (a title bar's worth while the window manager has not drawn one yet).
QRect availableArea(QDialog* dialog) {
  QScreen* screen = nullptr;
  if (QWidget* owner = dialog->parentWidget()) screen = owner->window()->screen();
  if (!screen) screen = dialog->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return QRect();
  QRect area = screen->availableGeometry();
  const QRect frame = dialog->frameGeometry();
  const QRect inner = dialog->geometry();
  const bool framed = !dialog->windowFlags().testFlag(Qt::FramelessWindowHint);
  if (framed && frame == inner) {
    area -= kFrameNotYetDrawn;
  } else {
    area -= QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                     frame.right() - inner.right(), frame.bottom() - inner.bottom());
  }
  return area;
}

class DialogScreenFit : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
        fitDialogToScreen(dialog);
      }
    }
    return false;
  }
};

}  // namespace

void fitDialogToScreen(QDialog* dialog) {
  const QRect area = availableArea(dialog);
  if (area.isEmpty()) return;
  QLayout* layout = dialog->layout();
  if (layout) layout->activate();
  const QSize minimum = dialog->minimumSize();
  const QSize maximum = dialog->maximumSize();
  const int width = std::clamp(std::max(dialog->width(), minimum.width()), 1,
                               std::min(maximum.width(), area.width()));
  int needed = std::max(dialog->height(), dialog->minimumSizeHint().height());
  if (layout && layout->hasHeightForWidth()) {
    needed = std::max(needed, layout->totalHeightForWidth(width));
  }
  needed = std::min(std::max(needed, minimum.height()), maximum.height());
  if (needed > area.height() || width < dialog->minimumSizeHint().width()) {
    makeScrollable(dialog);
  }
  // The area bounds the dialog; a fixed size larger than the area gives way to it. Limits within
  // the area are left to the dialog's layout, which may still change them.
  if (minimum.width() > area.width() || minimum.height() > area.height()) {
    dialog->setMinimumSize(std::min(minimum.width(), area.width()),
                           std::min(minimum.height(), area.height()));
  }
  if (maximum.width() > area.width() || maximum.height() > area.height()) {
    dialog->setMaximumSize(std::min(maximum.width(), area.width()),
                           std::min(maximum.height(), area.height()));
  }
  const QSize size(width, std::min(needed, area.height()));
  if (size != dialog->size()) dialog->resize(size);
  // Placed inside the area once its own show has placed it (over its window).
  QPointer<QDialog> shown(dialog);
  QMetaObject::invokeMethod(
      dialog,
      [shown] {
        if (!shown || !shown->isVisible()) return;
        const QRect room = availableArea(shown);
        QRect placed = shown->geometry();
        if (room.isEmpty() || room.contains(placed)) return;
        placed.moveLeft(std::clamp(placed.left(), room.left(),
                                   std::max(room.left(), room.right() - placed.width() + 1)));
        placed.moveTop(std::clamp(placed.top(), room.top(),
                                  std::max(room.top(), room.bottom() - placed.height() + 1)));
        // move() places the window's frame.
        shown->move(placed.topLeft() -
                    (shown->geometry().topLeft() - shown->frameGeometry().topLeft()));
      },
      Qt::QueuedConnection);
}

void placeBeforeShowing(QDialog* dialog) {
  // Once made, the native window stays where it was made.
  if (dialog->testAttribute(Qt::WA_WState_Created) || dialog->testAttribute(Qt::WA_Moved)) return;
  QWidget* over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (over == nullptr) return;
  dialog->ensurePolished();
  if (!dialog->testAttribute(Qt::WA_Resized)) dialog->adjustSize();
  // Centred over the window, and inside the screen's room.
  const QPoint middle = over->frameGeometry().center();
  QRect placed(middle - QPoint(dialog->width() / 2, dialog->height() / 2), dialog->size());
  const QRect room = availableArea(dialog);
  if (!room.isEmpty()) {
    placed.moveLeft(std::clamp(placed.left(), room.left(),
                               std::max(room.left(), room.right() - placed.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), room.top(),
                              std::max(room.top(), room.bottom() - placed.height() + 1)));
  }
  // An explicit place: the dialog's show keeps it, and its native window is made there.
  dialog->move(placed.topLeft());
}

void installDialogScreenFit(QObject* owner) {
  qApp->installEventFilter(new DialogScreenFit(owner));
}

}  // namespace quorvel
