#include "quorvel/shared/widgets/dashed_line_painter.h"

#include <QPen>

namespace quorvel {

std::vector<QLineF> DashedLinePainter::dashes(const QSizeF& size) {
  std::vector<QLineF> lines;
  for (double x = 0; x < size.width(); x += 4) lines.emplace_back(x, 0, x + 2, 0);
  return lines;
}

void DashedLinePainter::paint(QPainter& painter, const QSizeF& size) {
  QPen pen(Qt::black);
  pen.setWidthF(1);
  painter.setPen(pen);
  for (const QLineF& line : dashes(size)) painter.drawLine(line);
}

}  // namespace quorvel
