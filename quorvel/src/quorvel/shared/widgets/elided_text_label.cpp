#include "quorvel/shared/widgets/elided_text_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>
#include <algorithm>

#include "quorvel/shared/display_text.h"

namespace quorvel {

ElidedTextLabel::ElidedTextLabel(int maxLines, QWidget* parent)
    : QLabel(parent), _maxLines(std::max(1, maxLines)) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void ElidedTextLabel::setFullText(const QString& text) {
  _full = boundedDisplayText(text);
  relayout();
  updateGeometry();
}

void ElidedTextLabel::setFullText(std::string_view utf8) {
  _full = boundedDisplayText(utf8);
  relayout();
  updateGeometry();
}

namespace {

// Where the copy marks at the end of `text` begin (" (Copy)", once per copy of a copy); the
// text's length when it has none.
qsizetype copyMarkStart(const QString& text) {
  const QString mark = QStringLiteral(" (Copy)");
  qsizetype at = text.size();
  while (at >= mark.size() && QStringView(text).mid(at - mark.size(), mark.size()) == mark) {
    at -= mark.size();
  }
  return at;
}

}  // namespace

QString ElidedTextLabel::elideKeepingCopyMark(const QFontMetrics& metrics, const QString& text,
                                              int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const qsizetype at = copyMarkStart(text);
  if (at == text.size() || at == 0) return metrics.elidedText(text, Qt::ElideRight, width);
  // The name is cut, the mark stays: a copy can be told from its source in any list.
  const QString mark = text.mid(at);
  const int room = width - metrics.horizontalAdvance(mark);
  if (room < metrics.horizontalAdvance(QStringLiteral("W\u2026"))) {
    return metrics.elidedText(text, Qt::ElideRight, width);
  }
  return metrics.elidedText(text.left(at), Qt::ElideRight, room) + mark;
}

QString ElidedTextLabel::elidedLines(const QString& text, const QFont& font, int width,
                                     int maxLines) {
  if (text.isEmpty() || maxLines < 1) return {};
  width = std::max(width, 1);
  const QFontMetrics metrics(font);
  QString laid = text;
  laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(laid, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (lines.size() == maxLines - 1) {
      // The last line takes the rest, cut to the width.
      QString rest = laid.mid(line.textStart());
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      lines << elideKeepingCopyMark(metrics, rest, width);
      break;
    }
    QString piece = laid.mid(line.textStart(), line.textLength());
    piece.remove(QChar::LineSeparator);
    lines << piece;
  }
  layout.endLayout();
  return lines.join(QLatin1Char('\n'));
}

QSize ElidedTextLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  const QMargins m = contentsMargins();
  // As wide as the text on one line, within reason; the layout decides.
  const int wide =
      std::min(metrics.horizontalAdvance(_full.left(80)), metrics.averageCharWidth() * 40);
  return QSize(wide + m.left() + m.right(), heightForWidth(wide + m.left() + m.right()));
}

QSize ElidedTextLabel::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  const QMargins m = contentsMargins();
  return QSize(metrics.averageCharWidth() * 4 + m.left() + m.right(),
               metrics.lineSpacing() + m.top() + m.bottom());
}

int ElidedTextLabel::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const QString shown = elidedLines(_full, font(), width - m.left() - m.right(), _maxLines);
  const int lines = shown.isEmpty() ? 1 : static_cast<int>(shown.count(QLatin1Char('\n'))) + 1;
  return QFontMetrics(font()).lineSpacing() * lines + m.top() + m.bottom();
}

void ElidedTextLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  relayout();
}

void ElidedTextLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) relayout();
}

void ElidedTextLabel::relayout() {
  const QString shown = elidedLines(_full, font(), contentsRect().width(), _maxLines);
  if (shown != text()) QLabel::setText(shown);
}

QString recordToolTip(const QString& full) {
  const QString text = boundedDisplayText(full, 400);
  constexpr qsizetype kLine = 80;
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    for (qsizetype at = 0; at < paragraph.size() || at == 0; at += kLine) {
      lines << paragraph.mid(at, kLine);
    }
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace quorvel
