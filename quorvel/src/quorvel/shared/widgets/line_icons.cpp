#include "quorvel/shared/widgets/line_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace quorvel {

namespace {

const char* pathOf(LineIcon icon) {
  switch (icon) {
    case LineIcon::cart:
      return "<path d='M3 4h2l2.4 10.2a1 1 0 0 0 1 .8h8.8a1 1 0 0 0 1-.8L20 7H6.2'/>"
             "<circle cx='9' cy='19' r='1.5'/><circle cx='17' cy='19' r='1.5'/>";
    case LineIcon::location:
      return "<path d='M12 21s-6-5.6-6-11a6 6 0 0 1 12 0c0 5.4-6 11-6 11z'/>"
             "<circle cx='12' cy='10' r='2.2'/>";
    case LineIcon::info:
      return "<circle cx='12' cy='12' r='9'/><path d='M12 11v6M12 7.5v.5'/>";
    case LineIcon::bookmark:
      return "<path d='M6 3h12v18l-6-4-6 4z'/>";
    case LineIcon::download:
      return "<path d='M12 3v12M7 10l5 5 5-5M4 20h16'/>";
    case LineIcon::filter:
      return "<path d='M3 5h18l-7 8v6l-4 2v-8z'/>";
    case LineIcon::pdf:
      return "<path d='M6 2h9l5 5v15H6z'/><path d='M15 2v5h5'/>"
             "<path d='M8.5 16v-4h1.5a1.2 1.2 0 0 1 0 2.4H8.5M13 12v4h1a2 2 0 0 0 0-4zM18 "
             "12h-2v4M16 14h1.5'/>";
    case LineIcon::phone:
      return "<path d='M5 3h4l2 5-2.5 1.5a11 11 0 0 0 6 6L16 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 "
             "5a2 2 0 0 1 2-2z'/>";
    case LineIcon::mail:
      return "<rect x='3' y='5' width='18' height='14' rx='2'/><path d='M3 7l9 6 9-6'/>";
    case LineIcon::close:
      return "<path d='M6 6l12 12M18 6L6 18'/>";
    case LineIcon::check:
      return "<circle cx='12' cy='12' r='9'/><path d='M8 12.5l3 3 5-6'/>";
    case LineIcon::leaf:
      return "<path d='M5 19c0-9 6-14 15-14 0 9-5 15-14 15'/><path d='M5 19l8-8'/>";
    case LineIcon::search:
      return "<circle cx='10.5' cy='10.5' r='6.5'/><path d='M15.5 15.5L21 21'/>";
    case LineIcon::gear:
      return "<path d='M19.5 10.5L21.9 10.8L21.9 13.2L19.5 13.5L18.3 16.2L19.9 18.2L18.2 19.9L16.2 "
             "18.3L13.5 19.5L13.2 21.9L10.8 21.9L10.5 19.5L7.8 18.3L5.8 19.9L4.1 18.2L5.7 16.2L4.5 "
             "13.5L2.1 13.2L2.1 10.8L4.5 10.5L5.7 7.8L4.1 5.8L5.8 4.1L7.8 5.7L10.5 4.5L10.8 "
             "2.1L13.2 2.1L13.5 4.5L16.2 5.7L18.2 4.1L19.9 5.8L18.3 7.8z'/>"
             "<circle cx='12' cy='12' r='3'/>";
    case LineIcon::sortUpDown:
      return "<path d='M8 20V4M4 8l4-4 4 4M16 4v16M12 16l4 4 4-4'/>";
    case LineIcon::arrowBack:
      return "<path d='M20 12H4M10 6l-6 6 6 6'/>";
  }
  return "";
}

}  // namespace

QIcon lineIcon(LineIcon icon, const QColor& color, int size) {
  const QString svg = QStringLiteral(
                          "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' "
                          "stroke='%1' stroke-width='1.8' stroke-linecap='round' "
                          "stroke-linejoin='round'>%2</svg>")
                          .arg(color.name(), QString::fromLatin1(pathOf(icon)));
  QSvgRenderer renderer(svg.toUtf8());
  QIcon result;
  for (int scale : {1, 2}) {
    QPixmap pixmap(size * scale, size * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(scale);
    result.addPixmap(pixmap);
  }
  return result;
}

}  // namespace quorvel
