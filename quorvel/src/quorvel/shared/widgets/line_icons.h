// Small line icons of the results and help pages (our own 24 x 24 drawings), tinted.
#pragma once

#include <QColor>
#include <QIcon>

namespace quorvel {

enum class LineIcon {
  cart,
  location,
  info,
  bookmark,
  download,
  filter,
  pdf,
  phone,
  mail,
  close,
  check,
  leaf,
  search,
  gear,
  sortUpDown,
  arrowBack
};

QIcon lineIcon(LineIcon icon, const QColor& color, int size = 20);

}  // namespace quorvel
