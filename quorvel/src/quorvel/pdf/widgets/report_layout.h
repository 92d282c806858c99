// A small block layout for paged documents: every block measures its height for a width, the
// document is paginated in a first pass (so each footer knows the page count) and painted in a
// second. Pages break only between body blocks; a table row is one block.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "quorvel/shared/models/result.h"

class QPaintDevice;

namespace quorvel::report {

class Block {
 public:
  virtual ~Block() = default;
  virtual qreal height(QPaintDevice* device, qreal width) const = 0;
  virtual void paint(QPainter& painter, const QRectF& box) const = 0;
  // A flexible block takes the space its page leaves over.
  virtual bool flexible() const { return false; }
  // The narrowest width that breaks nothing inside a word, and the width that needs no wrapping
  // at all; 0 for blocks that take any width.
  virtual qreal minimumWidth(QPaintDevice*) const { return 0; }
  virtual qreal naturalWidth(QPaintDevice*) const { return 0; }
};
using BlockPtr = std::shared_ptr<const Block>;

// Text wrapped to its width, optionally limited to `maxLines` lines (the rest is cut off). A
// word longer than the width is broken unless `keepWords`, where it overhangs its box instead.
BlockPtr text(const QString& text, const QFont& font, QColor color = Qt::black,
              Qt::Alignment align = Qt::AlignLeft, int maxLines = 0, bool keepWords = false);
// Text that wraps only after a space, a hyphen or a slash, never inside the pieces between them
// ("1200-8M-20" may become "1200-" and "8M-20", never "1200-8M-2" and "0"); a piece wider than
// the width overhangs its box.
BlockPtr tokenText(const QString& text, const QFont& font, QColor color = Qt::black,
                   Qt::Alignment align = Qt::AlignLeft);
// The lines `tokenText` gives at that width.
QStringList tokenLines(const QString& text, const QFont& font, QPaintDevice* device, qreal width);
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
// The columns of one table, shared by its rows so that they line up: widths in proportion to
// their shares, but no column narrower than the text its rows put in it. A column registered
// `whole` first tries to hold each of its texts on one line, the others their longest words;
// where the page cannot give that much, whole texts break between words, and where it cannot
// even give that, the shares hold.
class TableColumns {
 public:
  TableColumns(std::vector<qreal> shares, qreal cellPadding);
  void add(std::size_t column, const BlockPtr& block, bool whole);
  std::vector<qreal> widths(QPaintDevice* device, qreal width) const;
  std::size_t count() const { return _shares.size(); }

 private:
  std::vector<qreal> _shares;
  qreal _padding;
  std::vector<std::vector<std::pair<BlockPtr, bool>>> _blocks;
  mutable QPaintDevice* _cachedDevice = nullptr;
  mutable qreal _cachedWidth = -1;
  mutable std::vector<qreal> _cached;
};
// One row of a table: the cells side by side in the table's column widths.
BlockPtr tableRow(std::shared_ptr<const TableColumns> columns, std::vector<BlockPtr> cells);
// Fits columns of `shares` into `width`: a column below its minimum keeps the minimum and the
// others share the rest; when the minimums alone exceed `width`, the result is empty.
std::vector<qreal> fitWidths(const std::vector<qreal>& shares, const std::vector<qreal>& minimums,
                             qreal width);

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
