// A small block layout for paged documents: every block measures its height for a width, the
// document is paginated in a first pass (so each footer knows the page count) and painted in a
// second. Pages break only between body blocks; a table row is one block.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "shared/models/result.h"

class QPaintDevice;

namespace quorvel::report {

class Block {
 public:
  virtual ~Block() = default;
  virtual qreal height(QPaintDevice* device, qreal width) const = 0;
  virtual void paint(QPainter& painter, const QRectF& box) const = 0;
  // A flexible block takes the space its page leaves over.
  virtual bool flexible() const { return false; }
};
using BlockPtr = std::shared_ptr<const Block>;

// Text wrapped to its width, optionally limited to `maxLines` lines (the rest is cut off). A
// word longer than the width is broken unless `keepWords`, where it overhangs its box instead.
BlockPtr text(const QString& text, const QFont& font, QColor color = Qt::black,
              Qt::Alignment align = Qt::AlignLeft, int maxLines = 0, bool keepWords = false);
// A filled bar of fixed height (rules, bands).
BlockPtr rule(QColor color, qreal height);
BlockPtr gap(qreal height);
BlockPtr flexibleSpace();
// A picture scaled to fit a box of the given height and the full width.
BlockPtr picture(const QImage& image, qreal height, Qt::Alignment align = Qt::AlignCenter);
// The child with padding (the same on all sides unless `horizontalPadding` is given), a
// background and a minimum height.
BlockPtr box(BlockPtr child, QColor background = Qt::transparent, qreal padding = 0,
             qreal minHeight = 0, Qt::Alignment verticalAlign = Qt::AlignTop,
             qreal horizontalPadding = -1);
BlockPtr column(std::vector<BlockPtr> children, qreal spacing = 0);

struct Cell {
  BlockPtr block;
  qreal share = 1;  // relative width
};
// Children side by side, widths in proportion to their shares; the row is as high as its
// highest child.
BlockPtr row(std::vector<Cell> cells, qreal spacing = 0,
             Qt::Alignment verticalAlign = Qt::AlignTop);
// Free-form block: its own height and painter.
BlockPtr custom(std::function<qreal(QPaintDevice*, qreal)> height,
                std::function<void(QPainter&, const QRectF&)> paint);

struct Document {
  // Blocks above the body on page `index` (0-based).
  std::function<std::vector<BlockPtr>(int index)> header;
  std::vector<BlockPtr> body;
  // The footer of page `number` of `count` (1-based); its height must not depend on the numbers.
  std::function<BlockPtr(int number, int count)> footer;
  qreal blockSpacing = 0;
};

// One laid-out page: where each body block goes.
struct PagePlan {
  std::vector<std::pair<BlockPtr, QRectF>> placed;
};

// A4 portrait, margins 24 pt left and right, 28 pt top, 12 pt bottom; coordinates in points.
// Fails when a block is taller than a page or the writer cannot paint.
Result<QByteArray> renderPdf(const Document& document, int* pageCount = nullptr);

}  // namespace quorvel::report
