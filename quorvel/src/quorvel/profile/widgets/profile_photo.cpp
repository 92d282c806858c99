#include "quorvel/profile/widgets/profile_photo.h"

#include <QPainter>
#include <QPainterPath>

#include "quorvel/shared/widgets/app_assets.h"

namespace quorvel {

ProfilePhoto::ProfilePhoto(int diameter, QWidget* parent)
    : QPushButton(parent), _diameter(diameter) {
  setFixedSize(diameter, diameter);
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setImage({});
}

void ProfilePhoto::setImage(const QByteArray& image) {
  QPixmap loaded;
  _default = image.isEmpty() || !loaded.loadFromData(image);
  _picture = _default ? assetPixmap("assets/images/profile.png", QSize(_diameter, _diameter),
                                    devicePixelRatioF())
                      : loaded;
  update();
}

void ProfilePhoto::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF circle(1, 1, _diameter - 2, _diameter - 2);
  QPainterPath clip;
  clip.addEllipse(circle);
  painter.save();
  painter.setClipPath(clip);
  painter.fillRect(circle, QColor(0xee, 0xee, 0xee));
  if (!_picture.isNull()) {
    const QPixmap scaled = _picture.scaled(
        size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap(circle.toRect(), scaled);
  }
  painter.restore();
  painter.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 1));
  painter.drawEllipse(circle);
  // The camera badge at the lower right.
  const qreal badge = _diameter * 0.28;
  const QRectF badgeRect(_diameter - badge - 2, _diameter - badge - 2, badge, badge);
  painter.setBrush(Qt::black);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(badgeRect);
  painter.setBrush(Qt::white);
  const QRectF body = badgeRect.adjusted(badge * 0.22, badge * 0.32, -badge * 0.22, -badge * 0.25);
  painter.drawRoundedRect(body, 2, 2);
  painter.setBrush(Qt::black);
  const qreal lens = body.height() * 0.55;
  painter.drawEllipse(
      QRectF(body.center().x() - lens / 2, body.center().y() - lens / 2, lens, lens));
}

}  // namespace quorvel
