#include "quorvel/shared/widgets/app_icons.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace quorvel {
namespace {

// Drawings on a 24 x 24 grid; COLOR is replaced by the wanted colour.
QString drawing(AppIcon icon) {
  switch (icon) {
    case AppIcon::infoOutlined:
      return R"(<circle cx="12" cy="12" r="9" fill="none" stroke="COLOR" stroke-width="2"/>
        <rect x="11" y="10.5" width="2" height="6.5" fill="COLOR"/>
        <circle cx="12" cy="7.8" r="1.2" fill="COLOR"/>)";
    case AppIcon::checkCircleOutlined:
      return R"(<circle cx="12" cy="12" r="9" fill="none" stroke="COLOR" stroke-width="2"/>
        <path d="M7.5 12.2 L10.6 15.3 L16.6 9.2" fill="none" stroke="COLOR" stroke-width="2"
          stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::warningAmberOutlined:
      return R"(<path d="M12 3.2 L21.5 19.8 H2.5 Z" fill="none" stroke="COLOR" stroke-width="2"
          stroke-linejoin="round"/>
        <rect x="11" y="9.5" width="2" height="5.5" fill="COLOR"/>
        <circle cx="12" cy="17.2" r="1.1" fill="COLOR"/>)";
    case AppIcon::errorOutlined:
      return R"(<circle cx="12" cy="12" r="9" fill="none" stroke="COLOR" stroke-width="2"/>
        <rect x="11" y="6.8" width="2" height="6.5" fill="COLOR"/>
        <circle cx="12" cy="16.4" r="1.2" fill="COLOR"/>)";
    case AppIcon::visibility:
      return R"(<path d="M1.8 12 C4.5 6.8 8 4.8 12 4.8 C16 4.8 19.5 6.8 22.2 12 C19.5 17.2 16 19.2 12
          19.2 C8 19.2 4.5 17.2 1.8 12 Z" fill="none" stroke="COLOR" stroke-width="2"/>
        <circle cx="12" cy="12" r="3.3" fill="COLOR"/>)";
    case AppIcon::visibilityOff:
      return R"(<path d="M1.8 12 C4.5 6.8 8 4.8 12 4.8 C16 4.8 19.5 6.8 22.2 12 C19.5 17.2 16 19.2 12
          19.2 C8 19.2 4.5 17.2 1.8 12 Z" fill="none" stroke="COLOR" stroke-width="2"/>
        <circle cx="12" cy="12" r="3.3" fill="COLOR"/>
        <line x1="3.5" y1="3.5" x2="20.5" y2="20.5" stroke="COLOR" stroke-width="2.2"
          stroke-linecap="round"/>)";
    case AppIcon::close:
      return R"(<path d="M6 6 L18 18 M18 6 L6 18" stroke="COLOR" stroke-width="2.2"
          stroke-linecap="round"/>)";
    case AppIcon::openInNew:
      return R"(<path d="M10 4.5 H5.5 A1 1 0 0 0 4.5 5.5 V18.5 A1 1 0 0 0 5.5 19.5 H18.5 A1 1 0 0 0
          19.5 18.5 V14" fill="none" stroke="COLOR" stroke-width="2" stroke-linecap="round"/>
        <path d="M13.5 4.5 H19.5 V10.5 M19.5 4.5 L11 13" fill="none" stroke="COLOR"
          stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppIcon::arrowDropDown:
      return R"(<path d="M7 10 L12 15 L17 10 Z" fill="COLOR"/>)";
    case AppIcon::editOutlined:
      return R"(<path d="M4.5 19.5 V16 L15.5 5 L19 8.5 L8 19.5 Z" fill="none" stroke="COLOR"
          stroke-width="2" stroke-linejoin="round"/>
        <path d="M13 7.5 L16.5 11" stroke="COLOR" stroke-width="2"/>)";
    case AppIcon::moreVert:
      return R"(<circle cx="12" cy="5.5" r="2" fill="COLOR"/>
        <circle cx="12" cy="12" r="2" fill="COLOR"/>
        <circle cx="12" cy="18.5" r="2" fill="COLOR"/>)";
    case AppIcon::deleteOutlined:
      return R"(<path d="M4.5 6.5 H19.5 M9.5 6.5 V4.5 H14.5 V6.5" fill="none" stroke="COLOR"
          stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>
        <path d="M6.5 6.5 L7.5 19.5 H16.5 L17.5 6.5" fill="none" stroke="COLOR" stroke-width="2"
          stroke-linejoin="round"/>
        <path d="M10.2 10 V16 M13.8 10 V16" stroke="COLOR" stroke-width="1.8"
          stroke-linecap="round"/>)";
  }
  return {};
}

}  // namespace

QPixmap appIconPixmap(AppIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  const QString svg =
      QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">%1</svg>)")
          .arg(drawing(icon))
          .replace(QStringLiteral("COLOR"), color.name(QColor::HexRgb));
  QSvgRenderer renderer(svg.toUtf8());
  const int pixels = qCeil(size * devicePixelRatio);
  QPixmap pixmap(pixels, pixels);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setOpacity(color.alphaF());
  renderer.render(&painter);
  painter.end();
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

QIcon appIcon(AppIcon icon, const QColor& color, int size) {
  QIcon result;
  result.addPixmap(appIconPixmap(icon, color, size, 1.0));
  result.addPixmap(appIconPixmap(icon, color, size, 2.0));
  return result;
}

}  // namespace quorvel
