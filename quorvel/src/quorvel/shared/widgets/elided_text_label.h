// A label for a text that comes from a record: it wraps anywhere (a name without blanks wraps as
// well), shows at most `maxLines` lines with "…" where it is cut, and never asks its layout for
// more width than a few characters, so a long text cannot widen its dialog or push its buttons
// away. The text is bounded before any layout (display_text.h), so the cost is bounded too.
#pragma once

#include <QLabel>
#include <QString>
#include <string_view>

class QFontMetrics;

namespace quorvel {

class ElidedTextLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedTextLabel(int maxLines, QWidget* parent = nullptr);

  void setFullText(const QString& text);
  void setFullText(std::string_view utf8);
  // The bounded text the label stands for, before it is cut to its lines.
  const QString& fullText() const { return _full; }
  int maxLines() const { return _maxLines; }

  // `text` as at most `maxLines` lines of at most `width` pixels in `font`, joined by "\n";
  // the last line kept ends with "…" when text is left over.
  static QString elidedLines(const QString& text, const QFont& font, int width, int maxLines);
  // `text` cut to `width` pixels; the copy marks at its end (" (Copy)") stay whole and the name
  // before them is cut instead.
  static QString elideKeepingCopyMark(const QFontMetrics& metrics, const QString& text, int width);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void relayout();

  int _maxLines;
  QString _full;
};

// A tool tip for a record text: bounded, and broken into lines of at most 80 characters.
QString recordToolTip(const QString& text);

}  // namespace quorvel
