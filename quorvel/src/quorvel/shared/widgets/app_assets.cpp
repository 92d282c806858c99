#include "quorvel/shared/widgets/app_assets.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace quorvel {

namespace {
QString& folderSlot() {
  static QString folder;
  return folder;
}
}  // namespace

void setAssetFolder(const QString& folder) {
  folderSlot() = folder;
}
QString assetFolder() {
  return folderSlot();
}
QString assetPath(const QString& key) {
  return QDir(folderSlot()).filePath(key);
}

QPixmap assetPixmap(const QString& key, QSize size, qreal devicePixelRatio) {
  QPixmap pixmap(size * devicePixelRatio);
  pixmap.fill(Qt::transparent);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  const QString path = assetPath(key);
  if (!QFileInfo::exists(path)) return pixmap;
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  if (path.endsWith(".svg")) {
    QSvgRenderer renderer(path);
    QSizeF natural = renderer.defaultSize();
    natural.scale(size, Qt::KeepAspectRatio);
    const QRectF target((size.width() - natural.width()) / 2,
                        (size.height() - natural.height()) / 2, natural.width(), natural.height());
    renderer.render(&painter, target);
  } else {
    const QPixmap source(path);
    const QPixmap scaled =
        source.scaled(size * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QSizeF logical = QSizeF(scaled.size()) / devicePixelRatio;
    painter.drawPixmap(
        QRectF((size.width() - logical.width()) / 2, (size.height() - logical.height()) / 2,
               logical.width(), logical.height()),
        scaled, QRectF(scaled.rect()));
  }
  return pixmap;
}

}  // namespace quorvel
