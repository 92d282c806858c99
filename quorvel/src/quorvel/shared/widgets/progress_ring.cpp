#include "quorvel/shared/widgets/progress_ring.h"

#include <QPainter>
#include <QTimerEvent>

namespace quorvel {

ProgressRing::ProgressRing(QWidget* parent) : QWidget(parent) {
  setFixedSize(24, 24);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(QRectF(3, 3, 18, 18), -_angle * 16, 270 * 16);
}

void ProgressRing::timerEvent(QTimerEvent* event) {
  if (event->timerId() != _timer) return;
  _angle = (_angle + 30) % 360;
  update();
}

void ProgressRing::showEvent(QShowEvent*) {
  if (_timer == 0) _timer = startTimer(80);
}

void ProgressRing::hideEvent(QHideEvent*) {
  if (_timer != 0) killTimer(_timer);
  _timer = 0;
}

}  // namespace quorvel
