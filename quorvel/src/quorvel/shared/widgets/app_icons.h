#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace quorvel {

// The small line icons the shared controls draw (our own 24 x 24 drawings).
enum class AppIcon {
  infoOutlined,
  checkCircleOutlined,
  warningAmberOutlined,
  errorOutlined,
  visibility,
  visibilityOff,
  close,
  openInNew,
  arrowDropDown,
  editOutlined,
  deleteOutlined,
  moreVert,
};

QPixmap appIconPixmap(AppIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon appIcon(AppIcon icon, const QColor& color, int size);

}  // namespace quorvel
