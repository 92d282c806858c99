#include "quorvel/pdf/widgets/report_layout.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <utility>

namespace quorvel::report {
namespace {

enum class Wrap { anywhere, words, tokens };

// The pieces of a line that `tokenText` keeps together: each ends after a blank, a hyphen or a
// slash and the blanks that follow it, or at the line's end.
QStringList tokensOf(const QString& line) {
  const auto breaksAfter = [](QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('/');
  };
  QStringList tokens;
  QString current;
  for (qsizetype i = 0; i < line.size(); ++i) {
    current += line[i];
    if (!breaksAfter(line[i])) continue;
    while (i + 1 < line.size() && line[i + 1] == QLatin1Char(' ')) current += line[++i];
    tokens << current;
    current.clear();
  }
  if (!current.isEmpty()) tokens << current;
  return tokens;
}

QStringList explicitLines(QString text) {
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text.split(QLatin1Char('\n'));
}

class TextBlock : public Block {
 public:
  TextBlock(QString text, QFont font, QColor color, Qt::Alignment align, int maxLines, Wrap wrap)
      : _text(std::move(text)),
        _font(std::move(font)),
        _color(color),
        _align(align),
        _maxLines(maxLines),
        _wrap(wrap) {
    _text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  }

  qreal minimumWidth(QPaintDevice* device) const override {
    if (_wrap != Wrap::tokens) return 0;
    const QFontMetricsF metrics(_font, device);
    qreal widest = 0;
    for (const QString& line : explicitLines(_text)) {
      for (const QString& token : tokensOf(line))
        widest = std::max(widest, metrics.horizontalAdvance(token.trimmed()));
    }
    return widest;
  }

  qreal naturalWidth(QPaintDevice* device) const override {
    const QFontMetricsF metrics(_font, device);
    qreal widest = 0;
    for (const QString& line : explicitLines(_text))
      widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
    return widest;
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
      if (_align & Qt::AlignRight) x = box.width() - line.naturalTextWidth();
      if (_align & Qt::AlignHCenter) x = (box.width() - line.naturalTextWidth()) / 2;
      line.draw(&painter, QPointF(box.left() + x - line.x(), box.top()));
    }
    painter.restore();
  }

 private:
  int visibleLines(const QTextLayout& layout) const {
    return _maxLines > 0 ? std::min(_maxLines, layout.lineCount()) : layout.lineCount();
  }

  std::unique_ptr<QTextLayout> lay(QPaintDevice* device, qreal width, qreal* height) const {
    const QString laid = _wrap == Wrap::tokens
                             ? tokenLines(_text, _font, device, width).join(QChar::LineSeparator)
                             : _text;
    auto layout = std::make_unique<QTextLayout>(laid, _font, device);
    QTextOption option;
    switch (_wrap) {
      case Wrap::anywhere:
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        break;
      case Wrap::words:
        option.setWrapMode(QTextOption::WordWrap);
        break;
      case Wrap::tokens:
        // The lines are broken already, at the allowed places only.
        option.setWrapMode(QTextOption::ManualWrap);
        break;
    }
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
    for (int i = 0; i < visibleLines(*layout); ++i) *height += layout->lineAt(i).height();
    return layout;
  }

  QString _text;
  QFont _font;
  QColor _color;
  Qt::Alignment _align;
  int _maxLines;
  Wrap _wrap;
};

class RuleBlock : public Block {
 public:
  RuleBlock(QColor color, qreal height) : _color(color), _height(height) {}
  qreal height(QPaintDevice*, qreal) const override { return _height; }
  void paint(QPainter& painter, const QRectF& box) const override {
    if (_color.alpha() > 0) painter.fillRect(box, _color);
  }

 private:
  QColor _color;
  qreal _height;
};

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
    if (_image.isNull()) return;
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
    return std::max(_minHeight, inner + 2 * _padding);
  }
  void paint(QPainter& painter, const QRectF& box) const override {
    if (_background.alpha() > 0) painter.fillRect(box, _background);
    if (!_child) return;
    const QRectF inner = box.adjusted(_hpadding, _padding, -_hpadding, -_padding);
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
  std::vector<qreal> cellWidths(qreal width) const {
    qreal shares = 0;
    for (const auto& cell : _cells) shares += cell.share;
    const qreal free = width - _spacing * qreal(std::max<std::size_t>(_cells.size(), 1) - 1);
    std::vector<qreal> widths;
    for (const auto& cell : _cells) widths.push_back(shares > 0 ? free * cell.share / shares : 0);
    return widths;
  }

  std::vector<Cell> _cells;
  qreal _spacing;
  Qt::Alignment _valign;
};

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

class TableRowBlock : public Block {
 public:
  TableRowBlock(std::shared_ptr<const TableColumns> columns, std::vector<BlockPtr> cells)
      : _columns(std::move(columns)), _cells(std::move(cells)) {}
  qreal height(QPaintDevice* device, qreal width) const override {
    const auto widths = _columns->widths(device, width);
    qreal h = 0;
    for (std::size_t i = 0; i < _cells.size() && i < widths.size(); ++i)
      if (_cells[i]) h = std::max(h, _cells[i]->height(device, widths[i]));
    return h;
  }
  void paint(QPainter& painter, const QRectF& box) const override {
    const auto widths = _columns->widths(painter.device(), box.width());
    qreal x = box.left();
    for (std::size_t i = 0; i < _cells.size() && i < widths.size(); ++i) {
      if (_cells[i]) {
        const qreal h = _cells[i]->height(painter.device(), widths[i]);
        _cells[i]->paint(painter, QRectF(x, box.top(), widths[i], h));
      }
      x += widths[i];
    }
  }

 private:
  std::shared_ptr<const TableColumns> _columns;
  std::vector<BlockPtr> _cells;
};

constexpr qreal kLeft = 24, kTop = 28, kRight = 24, kBottom = 12;

qreal stackHeight(const std::vector<BlockPtr>& blocks, QPaintDevice* device, qreal width,
                  qreal spacing) {
  qreal h = 0;
  for (const auto& block : blocks) h += block->height(device, width) + spacing;
  return h;
}

}  // namespace

BlockPtr text(const QString& value, const QFont& font, QColor color, Qt::Alignment align,
              int maxLines, bool keepWords) {
  return std::make_shared<TextBlock>(value, font, color, align, maxLines,
                                     keepWords ? Wrap::words : Wrap::anywhere);
}
BlockPtr tokenText(const QString& value, const QFont& font, QColor color, Qt::Alignment align) {
  return std::make_shared<TextBlock>(value, font, color, align, 0, Wrap::tokens);
}

QStringList tokenLines(const QString& text, const QFont& font, QPaintDevice* device, qreal width) {
  const QFontMetricsF metrics(font, device);
  QStringList lines;
  for (const QString& line : explicitLines(text)) {
    QString current;
    for (const QString& token : tokensOf(line)) {
      const QString candidate = current + token;
      // Trailing blanks of a line take no room.
      if (!current.isEmpty() && metrics.horizontalAdvance(candidate.trimmed()) > width) {
        lines << current.trimmed();
        current = token;
      } else {
        current = candidate;
      }
    }
    lines << current.trimmed();
  }
  return lines;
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

std::vector<qreal> fitWidths(const std::vector<qreal>& shares, const std::vector<qreal>& minimums,
                             qreal width) {
  const std::size_t count = shares.size();
  qreal least = 0;
  for (std::size_t c = 0; c < count; ++c) least += c < minimums.size() ? minimums[c] : 0;
  if (least > width) return {};
  std::vector<qreal> widths(count, 0);
  std::vector<bool> held(count, false);
  // Each round holds at least one more column at its minimum or ends.
  for (std::size_t round = 0; round <= count; ++round) {
    qreal free = width;
    qreal total = 0;
    for (std::size_t c = 0; c < count; ++c) {
      if (held[c]) {
        free -= minimums[c];
      } else {
        total += shares[c];
      }
    }
    bool changed = false;
    for (std::size_t c = 0; c < count; ++c) {
      const qreal minimum = c < minimums.size() ? minimums[c] : 0;
      widths[c] = held[c] ? minimum : (total > 0 ? free * shares[c] / total : 0);
      if (!held[c] && widths[c] < minimum) {
        held[c] = true;
        changed = true;
      }
    }
    if (!changed) break;
  }
  return widths;
}

TableColumns::TableColumns(std::vector<qreal> shares, qreal cellPadding)
    : _shares(std::move(shares)), _padding(cellPadding), _blocks(_shares.size()) {}

void TableColumns::add(std::size_t column, const BlockPtr& block, bool whole) {
  if (column < _blocks.size() && block) _blocks[column].emplace_back(block, whole);
}

std::vector<qreal> TableColumns::widths(QPaintDevice* device, qreal width) const {
  if (device == _cachedDevice && width == _cachedWidth) return _cached;
  std::vector<qreal> wholeMinimums(_shares.size(), 0);
  std::vector<qreal> wordMinimums(_shares.size(), 0);
  for (std::size_t c = 0; c < _blocks.size(); ++c) {
    for (const auto& [block, whole] : _blocks[c]) {
      const qreal words = block->minimumWidth(device) + _padding;
      wordMinimums[c] = std::max(wordMinimums[c], words);
      wholeMinimums[c] =
          std::max(wholeMinimums[c], whole ? block->naturalWidth(device) + _padding : words);
    }
  }
  std::vector<qreal> widths = fitWidths(_shares, wholeMinimums, width);
  if (widths.empty()) widths = fitWidths(_shares, wordMinimums, width);
  if (widths.empty()) widths = fitWidths(_shares, {}, width);
  _cachedDevice = device;
  _cachedWidth = width;
  _cached = widths;
  return widths;
}

BlockPtr tableRow(std::shared_ptr<const TableColumns> columns, std::vector<BlockPtr> cells) {
  return std::make_shared<TableRowBlock>(std::move(columns), std::move(cells));
}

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
  const QRectF area = writer.pageLayout().paintRect(QPageLayout::Point);
  const qreal width = area.width();
  const qreal height = area.height();
  const BlockPtr probeFooter = document.footer ? document.footer(99, 99) : nullptr;
  const qreal footerHeight = probeFooter ? probeFooter->height(&writer, width) : 0;
  const qreal spacing = document.blockSpacing;

  // First pass: place the body blocks page by page.
  std::vector<PagePlan> pages;
  std::size_t next = 0;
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
      const qreal spare = std::max<qreal>(0, top + available - (y - spacing));
      const qreal each = spare / qreal(flexible.size());
      qreal shift = 0;
      std::size_t f = 0;
      for (std::size_t i = 0; i < plan.placed.size(); ++i) {
        QRectF& rect = plan.placed[i].second;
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
    if (index > 0) writer.newPage();
    qreal y = 0;
    if (document.header) {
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
  painter.end();
  if (pageCount) *pageCount = count;
  return bytes;
}

}  // namespace quorvel::report
