/*
 * Builds report pages from nested blocks and renders them to an A4 PDF in memory. A block states
 * its height for a given width and is later painted into a rectangle; containers measure their
 * children again while painting, so both steps must use the same width and device metrics. The
 * small factory functions create the blocks, and renderPdf first assigns the body blocks to pages
 * and then paints them with headers and footers. The split is needed because a footer is given the
 * total page count.
 */
#include "pdf/widgets/report_layout.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <utility>

namespace quorvel::report {
namespace {

// Wrapped text with an optional line limit. Measuring and painting both go through lay, so the
// height reserved matches the lines drawn.
class TextBlock : public Block {
 public:
  TextBlock(QString text, QFont font, QColor color, Qt::Alignment align, int maxLines,
            bool keepWords)
      : _text(std::move(text)),
        _font(std::move(font)),
        _color(color),
        _align(align),
        _maxLines(maxLines),
        _keepWords(keepWords) {
    // QTextLayout breaks a line at the Unicode line separator, not at a newline character.
    _text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  }

  qreal height(QPaintDevice* device, qreal width) const override {
    qreal h = 0;
    lay(device, width, &h);
    return h;
  }

  void paint(QPainter& painter, const QRectF& box) const override {
    qreal h = 0;
    const auto layout = lay(painter.device(), box.width(), &h);
    painter.save();
    painter.setPen(_color);
    for (int i = 0; i < visibleLines(*layout); ++i) {
      QTextLine line = layout->lineAt(i);
      qreal x = 0;
      // The lines are laid out from the left, so right and centred alignment shift each line by
      // its unused width: a 60 point line in a 100 point box moves by 40 or by 20.
      if (_align & Qt::AlignRight) x = box.width() - line.naturalTextWidth();
      if (_align & Qt::AlignHCenter) x = (box.width() - line.naturalTextWidth()) / 2;
      // QTextLine::draw adds the line's own position, which already holds its vertical offset;
      // that is why box.top() is the same for each line.
      line.draw(&painter, QPointF(box.left() + x - line.x(), box.top()));
    }
    painter.restore();
  }

 private:
  // A limit of zero or less means no limit.
  int visibleLines(const QTextLayout& layout) const {
    return _maxLines > 0 ? std::min(_maxLines, layout.lineCount()) : layout.lineCount();
  }

  std::unique_ptr<QTextLayout> lay(QPaintDevice* device, qreal width, qreal* height) const {
    auto layout = std::make_unique<QTextLayout>(_text, _font, device);
    QTextOption option;
    // With keepWords a word wider than the box sticks out of it; otherwise such a word is broken
    // at any character.
    option.setWrapMode(_keepWords ? QTextOption::WordWrap
                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(12);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    for (;;) {
      QTextLine line = layout->createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout->endLayout();
    *height = 0;
    // Lines beyond the limit are laid out but not counted, so cut text takes no space.
    for (int i = 0; i < visibleLines(*layout); ++i) *height += layout->lineAt(i).height();
    return layout;
  }

  QString _text;
  QFont _font;
  QColor _color;
  Qt::Alignment _align;
  int _maxLines;
  bool _keepWords;
};

class RuleBlock : public Block {
 public:
  RuleBlock(QColor color, qreal height) : _color(color), _height(height) {}
  qreal height(QPaintDevice*, qreal) const override { return _height; }
  void paint(QPainter& painter, const QRectF& box) const override {
    // A fully transparent rule draws nothing, which lets gap and FlexBlock use this class as plain
    // empty space.
    if (_color.alpha() > 0) painter.fillRect(box, _color);
  }

 private:
  QColor _color;
  qreal _height;
};

// Starts with no height and is stretched by renderPdf, which looks only at top-level body blocks.
// Inside a column, row, box or header it stays at zero.
class FlexBlock : public RuleBlock {
 public:
  FlexBlock() : RuleBlock(Qt::transparent, 0) {}
  bool flexible() const override { return true; }
};

class PictureBlock : public Block {
 public:
  PictureBlock(QImage image, qreal height, Qt::Alignment align)
      : _image(std::move(image)), _height(height), _align(align) {}
  qreal height(QPaintDevice*, qreal) const override { return _height; }
  void paint(QPainter& painter, const QRectF& box) const override {
    // A missing image still keeps its reserved height, so the blocks below do not move.
    if (_image.isNull()) return;
    // Fits the image inside the box without distortion: 400 by 200 in a 100 by 100 box becomes 100
    // by 50 and is then centred vertically, 25 below the top.
    QSizeF size = QSizeF(_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    qreal x = box.left() + (box.width() - size.width()) / 2;
    if (_align & Qt::AlignLeft) x = box.left();
    if (_align & Qt::AlignRight) x = box.right() - size.width();
    const qreal y = box.top() + (box.height() - size.height()) / 2;
    painter.drawImage(QRectF(QPointF(x, y), size), _image);
  }

 private:
  QImage _image;
  qreal _height;
  Qt::Alignment _align;
};

class BoxBlock : public Block {
 public:
  BoxBlock(BlockPtr child, QColor background, qreal padding, qreal minHeight, Qt::Alignment valign,
           qreal horizontalPadding)
      : _child(std::move(child)),
        _background(background),
        _padding(padding),
        _hpadding(horizontalPadding < 0 ? padding : horizontalPadding),
        _minHeight(minHeight),
        _valign(valign) {}
  qreal height(QPaintDevice* device, qreal width) const override {
    const qreal inner = _child ? _child->height(device, width - 2 * _hpadding) : 0;
    // The minimum covers the padding too: a child of 10 with padding 4 needs 18, so a minimum of
    // 30 wins and leaves 12 spare for the vertical alignment.
    return std::max(_minHeight, inner + 2 * _padding);
  }
  void paint(QPainter& painter, const QRectF& box) const override {
    if (_background.alpha() > 0) painter.fillRect(box, _background);
    if (!_child) return;
    const QRectF inner = box.adjusted(_hpadding, _padding, -_hpadding, -_padding);
    // Measured at the width that height() used, box width less both side paddings, so the wrapping
    // is the same in both.
    const qreal h = _child->height(painter.device(), inner.width());
    qreal top = inner.top();
    if (_valign & Qt::AlignVCenter) top += (inner.height() - h) / 2;
    if (_valign & Qt::AlignBottom) top = inner.bottom() - h;
    _child->paint(painter, QRectF(inner.left(), top, inner.width(), h));
  }

 private:
  BlockPtr _child;
  QColor _background;
  qreal _padding;
  qreal _hpadding;
  qreal _minHeight;
  Qt::Alignment _valign;
};

class ColumnBlock : public Block {
 public:
  ColumnBlock(std::vector<BlockPtr> children, qreal spacing)
      : _children(std::move(children)), _spacing(spacing) {}
  qreal height(QPaintDevice* device, qreal width) const override {
    qreal h = 0;
    for (const auto& child : _children) h += child->height(device, width);
    // Spacing lies only between children. The empty check is needed because size() - 1 is unsigned
    // and would wrap round to a huge number.
    if (!_children.empty()) h += _spacing * qreal(_children.size() - 1);
    return h;
  }
  void paint(QPainter& painter, const QRectF& box) const override {
    qreal y = box.top();
    for (const auto& child : _children) {
      const qreal h = child->height(painter.device(), box.width());
      child->paint(painter, QRectF(box.left(), y, box.width(), h));
      y += h + _spacing;
    }
  }

 private:
  std::vector<BlockPtr> _children;
  qreal _spacing;
};

class RowBlock : public Block {
 public:
  RowBlock(std::vector<Cell> cells, qreal spacing, Qt::Alignment valign)
      : _cells(std::move(cells)), _spacing(spacing), _valign(valign) {}
  qreal height(QPaintDevice* device, qreal width) const override {
    qreal h = 0;
    const auto widths = cellWidths(width);
    // The tallest cell sets the row height. A cell without a block adds no height but still takes
    // up its width in paint.
    for (std::size_t i = 0; i < _cells.size(); ++i)
      if (_cells[i].block) h = std::max(h, _cells[i].block->height(device, widths[i]));
    return h;
  }
  void paint(QPainter& painter, const QRectF& box) const override {
    const auto widths = cellWidths(box.width());
    qreal x = box.left();
    for (std::size_t i = 0; i < _cells.size(); ++i) {
      if (_cells[i].block) {
        const qreal h = _cells[i].block->height(painter.device(), widths[i]);
        qreal top = box.top();
        if (_valign & Qt::AlignBottom) top = box.bottom() - h;
        if (_valign & Qt::AlignVCenter) top += (box.height() - h) / 2;
        _cells[i].block->paint(painter, QRectF(x, top, widths[i], h));
      }
      x += widths[i] + _spacing;
    }
  }

 private:
  // Divides what is left after the gaps in proportion to the shares: a width of 310 with spacing
  // 10 and shares 1 and 2 gives 100 and 200. If the shares add up to zero, the widths are zero,
  // which avoids a division by zero.
  std::vector<qreal> cellWidths(qreal width) const {
    qreal shares = 0;
    for (const auto& cell : _cells) shares += cell.share;
    // The lower bound of 1 keeps the unsigned subtraction from wrapping when the row has no cells.
    const qreal free = width - _spacing * qreal(std::max<std::size_t>(_cells.size(), 1) - 1);
    std::vector<qreal> widths;
    for (const auto& cell : _cells) widths.push_back(shares > 0 ? free * cell.share / shares : 0);
    return widths;
  }

  std::vector<Cell> _cells;
  qreal _spacing;
  Qt::Alignment _valign;
};

// Delegates both steps to the caller's functions; the painting function should stay within the
// height that the other one returned.
class CustomBlock : public Block {
 public:
  CustomBlock(std::function<qreal(QPaintDevice*, qreal)> height,
              std::function<void(QPainter&, const QRectF&)> paint)
      : _height(std::move(height)), _paint(std::move(paint)) {}
  qreal height(QPaintDevice* device, qreal width) const override { return _height(device, width); }
  void paint(QPainter& painter, const QRectF& box) const override { _paint(painter, box); }

 private:
  std::function<qreal(QPaintDevice*, qreal)> _height;
  std::function<void(QPainter&, const QRectF&)> _paint;
};

// Page margins in points.
constexpr qreal kLeft = 24, kTop = 28, kRight = 24, kBottom = 12;

// Counts spacing after the last block too, so the body starts one gap below the header, just as
// the painting pass advances.
qreal stackHeight(const std::vector<BlockPtr>& blocks, QPaintDevice* device, qreal width,
                  qreal spacing) {
  qreal h = 0;
  for (const auto& block : blocks) h += block->height(device, width) + spacing;
  return h;
}

}  // namespace

BlockPtr text(const QString& value, const QFont& font, QColor color, Qt::Alignment align,
              int maxLines, bool keepWords) {
  return std::make_shared<TextBlock>(value, font, color, align, maxLines, keepWords);
}
BlockPtr rule(QColor color, qreal height) {
  return std::make_shared<RuleBlock>(color, height);
}
BlockPtr gap(qreal height) {
  return std::make_shared<RuleBlock>(Qt::transparent, height);
}
BlockPtr flexibleSpace() {
  return std::make_shared<FlexBlock>();
}
BlockPtr picture(const QImage& image, qreal height, Qt::Alignment align) {
  return std::make_shared<PictureBlock>(image, height, align);
}
BlockPtr box(BlockPtr child, QColor background, qreal padding, qreal minHeight,
             Qt::Alignment verticalAlign, qreal horizontalPadding) {
  return std::make_shared<BoxBlock>(std::move(child), background, padding, minHeight, verticalAlign,
                                    horizontalPadding);
}
BlockPtr column(std::vector<BlockPtr> children, qreal spacing) {
  return std::make_shared<ColumnBlock>(std::move(children), spacing);
}
BlockPtr row(std::vector<Cell> cells, qreal spacing, Qt::Alignment verticalAlign) {
  return std::make_shared<RowBlock>(std::move(cells), spacing, verticalAlign);
}
BlockPtr custom(std::function<qreal(QPaintDevice*, qreal)> height,
                std::function<void(QPainter&, const QRectF&)> paint) {
  return std::make_shared<CustomBlock>(std::move(height), std::move(paint));
}

// Returns either the complete document or a failure. The page count is written only on success,
// and pageCount may be null.
Result<QByteArray> renderPdf(const Document& document, int* pageCount) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);  // one unit is one point
  writer.setCreator(QString());
  writer.setTitle(QString());
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(kLeft, kTop, kRight, kBottom), QPageLayout::Point));
  // The area inside the margins; the painter's origin is its top left corner, so the coordinates
  // below start at 0.
  const QRectF area = writer.pageLayout().paintRect(QPageLayout::Point);
  const qreal width = area.width();
  const qreal height = area.height();
  // The real numbers are not known yet, so the footer is measured with two-digit ones and that
  // height is reserved on each page.
  const BlockPtr probeFooter = document.footer ? document.footer(99, 99) : nullptr;
  const qreal footerHeight = probeFooter ? probeFooter->height(&writer, width) : 0;
  const qreal spacing = document.blockSpacing;

  // First pass: place the body blocks page by page.
  std::vector<PagePlan> pages;
  std::size_t next = 0;
  // Runs at least once, so an empty body still gives one page with header and footer. Each further
  // round places at least one block or fails, so the loop ends.
  do {
    const int index = int(pages.size());
    const auto header = document.header ? document.header(index) : std::vector<BlockPtr>{};
    const qreal top = stackHeight(header, &writer, width, spacing);
    const qreal available = height - footerHeight - top;
    PagePlan plan;
    qreal y = top;
    std::vector<std::size_t> flexible;
    while (next < document.body.size()) {
      const BlockPtr& block = document.body[next];
      const qreal h = block->height(&writer, width);
      const bool first = plan.placed.empty();
      // A block that does not fit moves whole to the next page; blocks are not split. The first
      // block on a page is exempt, as a new page would offer it no more room unless the header
      // differs.
      if (y + h > top + available && !first) break;
      if (first && h > available)
        return Result<QByteArray>::fail(FailureKind::unexpected,
                                        "A report block does not fit on one page");
      if (block->flexible()) flexible.push_back(plan.placed.size());
      plan.placed.emplace_back(block, QRectF(0, y, width, h));
      y += h + spacing;
      ++next;
    }
    // The space left over goes to the page's flexible blocks, moving what follows them down.
    if (!flexible.empty()) {
      // y already includes the gap after the last block, so that is taken off again. With 700
      // available, no header, spacing 10 and heights 100, 0 and 100, y ends at 230 and 480 is
      // spare; the last block moves from 120 to 600 and ends at 700.
      const qreal spare = std::max<qreal>(0, top + available - (y - spacing));
      const qreal each = spare / qreal(flexible.size());
      qreal shift = 0;
      std::size_t f = 0;
      for (std::size_t i = 0; i < plan.placed.size(); ++i) {
        QRectF& rect = plan.placed[i].second;
        // Moved by the space given out so far, before this block's own stretch is added, so a
        // flexible block pushes down only those after it.
        rect.translate(0, shift);
        if (f < flexible.size() && flexible[f] == i) {
          rect.setHeight(each);
          shift += each;
          ++f;
        }
      }
    }
    pages.push_back(std::move(plan));
  } while (next < document.body.size());

  // Second pass: paint, now that the page count is known.
  QPainter painter;
  if (!painter.begin(&writer))
    return Result<QByteArray>::fail(FailureKind::unexpected, "The PDF writer cannot paint");
  const int count = int(pages.size());
  for (int index = 0; index < count; ++index) {
    // The writer already starts on its first page; a new page is needed only from the second on.
    if (index > 0) writer.newPage();
    qreal y = 0;
    if (document.header) {
      // The header is built again with the same zero-based index as in the first pass. It must
      // come out equally high, because the body rectangles were placed below the earlier
      // measurement.
      for (const auto& block : document.header(index)) {
        const qreal h = block->height(&writer, width);
        block->paint(painter, QRectF(0, y, width, h));
        y += h + spacing;
      }
    }
    for (const auto& [block, rect] : pages[std::size_t(index)].placed) block->paint(painter, rect);
    if (document.footer)
      document.footer(index + 1, count)
          ->paint(painter, QRectF(0, height - footerHeight, width, footerHeight));
  }
  // Ending the painter completes the PDF in the buffer, so it has to come before the bytes are
  // returned.
  painter.end();
  if (pageCount) *pageCount = count;
  return bytes;
}

}  // namespace quorvel::report
