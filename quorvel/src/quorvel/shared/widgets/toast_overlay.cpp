#include "quorvel/shared/widgets/toast_overlay.h"

#include <QLabel>
#include <QLayout>
#include <QResizeEvent>

#include <algorithm>

namespace quorvel {

namespace {
constexpr const char* kHeaderProperty = "quorvelToastHeader";
}

void markToastHeader(QWidget* header) {
  header->setProperty(kHeaderProperty, true);
}

int ToastOverlay::headerBottom() const {
  int bottom = 0;
  if (!_child) return bottom;
  for (const QWidget* widget : _child->findChildren<QWidget*>()) {
    if (!widget->property(kHeaderProperty).toBool() || !widget->isVisible() ||
        widget->window() != window()) {
      continue;
    }
    bottom = std::max(bottom, widget->mapTo(this, QPoint(0, widget->height())).y());
  }
  return bottom;
}

ToastOverlay::ToastOverlay(QWidget* child, ToastOverlayKey& overlayKey, QWidget* parent)
    : QWidget(parent), _child(child) {
  setObjectName(QStringLiteral("toast_overlay"));
  if (_child) _child->setParent(this);
  overlayKey._overlay = this;
}

void ToastOverlay::insert(QWidget* entry) {
  entry->setParent(this);
  // As wide as its texts on one line, within the card's bounds; only longer texts wrap. (Measured
  // with the fonts of the style sheets, which polishing applies.)
  entry->ensurePolished();
  const auto labels = entry->findChildren<QLabel*>();
  // (Activating the layout drops the sizes its nested layouts keep.)
  const auto measure = [entry, &labels](bool wrap) {
    for (QLabel* label : labels) label->setWordWrap(wrap);
    if (entry->layout()) entry->layout()->activate();
  };
  measure(false);
  const int natural = entry->sizeHint().width();
  measure(true);
  const int width = std::clamp(natural, entry->minimumWidth(), entry->maximumWidth());
  const int height = entry->hasHeightForWidth() ? entry->heightForWidth(width) : -1;
  entry->resize(width, height > 0 ? height : entry->sizeHint().height());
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
