// The dashed connector between two steps of the step header: dashes of 2 with gaps of 2 along
// the top edge of its area, in black.
#pragma once

#include <vector>

#include <QLineF>
#include <QPainter>
#include <QSizeF>

namespace quorvel {

class DashedLinePainter {
 public:
  // The dashes for an area of `size`: from x = 0, 4, 8 ... while x is left of the right edge,
  // each 2 long (the last may run past the edge).
  static std::vector<QLineF> dashes(const QSizeF& size);
  static void paint(QPainter& painter, const QSizeF& size);
};

}  // namespace quorvel
