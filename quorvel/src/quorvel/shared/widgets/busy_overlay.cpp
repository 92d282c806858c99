#include "quorvel/shared/widgets/busy_overlay.h"

#include <QEvent>
#include <QPainter>

#include "quorvel/shared/state/loader_manager.h"

namespace quorvel {

BusyOverlay::BusyOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("busy_overlay"));
  setFocusPolicy(Qt::StrongFocus);
  _spin.setStartValue(0.0);
  _spin.setEndValue(360.0);
  _spin.setDuration(1000);
  _spin.setLoopCount(-1);
  connect(&_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
  hide();
}

bool BusyOverlay::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

void BusyOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(0, 0, 0, 102));
  // Radius 10 drawn at twice its size.
  const qreal radius = 20;
  const QRectF ring(width() / 2.0 - radius, height() / 2.0 - radius, 2 * radius, 2 * radius);
  p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
  const int start = static_cast<int>(-_spin.currentValue().toDouble() * 16);
  p.drawArc(ring, start, 270 * 16);
}

void BusyOverlay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  raise();
  setFocus(Qt::OtherFocusReason);
  _spin.start();
}

void BusyOverlay::hideEvent(QHideEvent* event) {
  _spin.stop();
  QWidget::hideEvent(event);
}

BusyOverlayHost::BusyOverlayHost(QWidget* child, QWidget* parent)
    : QWidget(parent), _child(child), _overlay(nullptr) {
  if (_child) _child->setParent(this);
  _overlay = new BusyOverlay(this);
}

void BusyOverlayHost::showOverlay() {
  _overlay->setGeometry(rect());
  _overlay->show();
}

void BusyOverlayHost::hideOverlay() {
  _overlay->hide();
}

void BusyOverlayHost::attachTo(LoaderManager& manager) {
  manager.setContext(this, [this](bool shown) {
    if (shown) {
      showOverlay();
    } else {
      hideOverlay();
    }
  });
}

void BusyOverlayHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_child) _child->setGeometry(rect());
  _overlay->setGeometry(rect());
}

}  // namespace quorvel
