#include "shared/widgets/toast_overlay.h"

#include <QResizeEvent>

namespace quorvel {

ToastOverlay::ToastOverlay(QWidget* child, ToastOverlayKey& overlayKey, QWidget* parent)
    : QWidget(parent), _child(child) {
  setObjectName(QStringLiteral("toast_overlay"));
  if (_child) _child->setParent(this);
  overlayKey._overlay = this;
}

void ToastOverlay::insert(QWidget* entry) {
  entry->setParent(this);
  entry->adjustSize();
  entry->show();
  entry->raise();
}

void ToastOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_child) _child->setGeometry(rect());
  // Toasts keep their distance from the top-right corner.
  for (QWidget* entry : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (entry != _child) entry->move(width() - entry->width() - 16 + 6, entry->y());
  }
}

}  // namespace quorvel
