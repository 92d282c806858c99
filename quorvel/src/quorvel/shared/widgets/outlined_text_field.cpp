#include "quorvel/shared/widgets/outlined_text_field.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include "quorvel/shared/widgets/retire_widget.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

OutlinedTextField::OutlinedTextField(QWidget* parent)
    : QWidget(parent), _edit(new QLineEdit(this)), _errorLabel(new QLabel(this)) {
  _edit->setFrame(false);
  _edit->installEventFilter(this);
  _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
  _errorLabel->setWordWrap(true);
  _errorLabel->setObjectName(QStringLiteral("field_error_text"));
  _errorLabel->hide();
  setFocusProxy(_edit);
  connect(_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (_autovalidate) validate();
    if (_onChanged) _onChanged(text);
  });
  connect(_edit, &QLineEdit::textChanged, this, [this] { update(); });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumWidth(120);
  place();
}

void OutlinedTextField::setOnChanged(std::function<void(const QString&)> onChanged) {
  _onChanged = std::move(onChanged);
}

bool OutlinedTextField::validate() {
  const QString value = _edit->text();
  const std::optional<QString> problem = _validator ? _validator(value) : defaultCheck(value);
  setError(problem.value_or(QString()));
  return !problem.has_value();
}

bool OutlinedTextField::isLabelFloating() const {
  return _edit->hasFocus() || !_edit->text().isEmpty();
}

void OutlinedTextField::setLabel(const QString& label, bool required) {
  _label = label;
  _required = required;
  update();
}

void OutlinedTextField::setTrailing(QWidget* trailing) {
  if (trailing == _trailing) return;
  retireWidget(_trailing);  // it may be the sender of the click that replaces it
  _trailing = trailing;
  if (_trailing) {
    _trailing->setParent(this);
    _trailing->show();
  }
  place();
}

void OutlinedTextField::setOuterPadding(int top, int bottom) {
  _padTop = top;
  _padBottom = bottom;
  place();
}

velmora::TextStyle OutlinedTextField::inputStyle() const {
  const ControlTheme theme = ControlTheme::of(this);
  return theme.style(&velmora::QvelTextStyles::nunitoRegular16)
      .copyWith(std::nullopt, std::nullopt, theme.color(&velmora::QvelColors::bodyText, Qt::black));
}

QColor OutlinedTextField::errorColor() const {
  return ControlTheme::of(this).color(&velmora::QvelColors::errorText, Qt::red);
}

void OutlinedTextField::setError(const QString& error) {
  _error = error;
  _errorLabel->setText(error);
  _errorLabel->setVisible(!error.isEmpty());
  place();
  update();
}

QRectF OutlinedTextField::frameRect() const {
  return QRectF(1.5, _padTop + 1.5, width() - 3.0, kFrameHeight - 3.0);
}

void OutlinedTextField::place() {
  const ControlTheme theme = ControlTheme::of(this);
  const velmora::TextStyle input = inputStyle();
  _edit->setFont(input.font());
  // A hidden text shows bullets: the application's faces have U+2022, not the style's U+25CF,
  // which would come from a system font.
  _edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                      "color: %1; lineedit-password-character: 8226; }")
                           .arg(velmora::cssColor(input.color.value_or(Qt::black))));
  const int trailingWidth = _trailing ? _trailing->sizeHint().width() : 0;
  const int right = 12 + (trailingWidth > 0 ? trailingWidth + 4 : 0);
  _edit->setGeometry(12, _padTop + 16, std::max(10, width() - 12 - right), kFrameHeight - 32);
  if (_trailing) {
    const QSize hint = _trailing->sizeHint();
    _trailing->setGeometry(width() - 4 - hint.width(), _padTop + (kFrameHeight - hint.height()) / 2,
                           hint.width(), hint.height());
  }
  int errorHeight = 0;
  if (!_error.isEmpty()) {
    QFont small = theme.style(&velmora::QvelTextStyles::nunitoRegular12).font();
    _errorLabel->setFont(small);
    _errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(velmora::cssColor(errorColor())));
    const QFontMetrics metrics(small);
    const int textWidth = std::max(10, width() - 24);
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, _error);
    errorHeight = std::min(bounds.height(), metrics.lineSpacing() * 5);
    _errorLabel->setGeometry(12, _padTop + kFrameHeight + 4, textWidth, errorHeight);
    errorHeight += 4;
  }
  setFixedHeight(_padTop + kFrameHeight + errorHeight + _padBottom);
}

void OutlinedTextField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const OutlineBorder border = borderNow();
  const QRectF frame = frameRect();
  const bool floating = isLabelFloating();
  const velmora::TextStyle style = floating ? floatingLabelStyle() : restingLabelStyle();
  const QFont font = style.font();
  const QFontMetricsF metrics(font);
  const QString star = _required ? QStringLiteral("*") : QString();
  const qreal labelWidth = metrics.horizontalAdvance(_label + star);

  // The outline, with a gap where the floating label sits on it.
  p.save();
  if (floating && !_label.isEmpty()) {
    QRegion clip(rect());
    clip -= QRegion(QRectF(8, frame.top() - metrics.height() / 2, labelWidth + 8, metrics.height())
                        .toAlignedRect());
    p.setClipRegion(clip);
  }
  p.setPen(QPen(border.color, border.width));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(frame, border.radius, border.radius);
  p.restore();

  if (_label.isEmpty()) return;
  const qreal baseline = floating ? frame.top() + metrics.ascent() / 2 - 1
                                  : frame.center().y() + (metrics.ascent() - metrics.descent()) / 2;
  p.setFont(font);
  p.setPen(style.color.value_or(Qt::gray));
  p.drawText(QPointF(12, baseline), _label);
  if (_required) {
    p.setPen(Qt::red);
    p.drawText(QPointF(12 + metrics.horizontalAdvance(_label), baseline), star);
  }
}

void OutlinedTextField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

bool OutlinedTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _edit) {
    if (event->type() == QEvent::FocusIn) {
      update();
    } else if (event->type() == QEvent::FocusOut) {
      // The beginning of a long text comes back into view.
      _edit->setCursorPosition(0);
      update();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void OutlinedTextField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::EnabledChange) place();
}

}  // namespace quorvel
