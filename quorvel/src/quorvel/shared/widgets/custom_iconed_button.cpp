#include "quorvel/shared/widgets/custom_iconed_button.h"

#include <QEvent>
#include <QKeyEvent>

#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

CustomIconedButton::CustomIconedButton(Options options, QWidget* parent)
    : QPushButton(options.icon, options.label, parent),
      _mark(new KeyboardFocusMark(this)),
      _options(std::move(options)) {
  setCursor(Qt::PointingHandCursor);
  setIconSize(QSize(20, 20));
  setEnabled(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (_onPressed) _onPressed();
  });
  applyStyle();
}

void CustomIconedButton::setOnPressed(std::function<void()> onPressed) {
  _onPressed = std::move(onPressed);
  setEnabled(static_cast<bool>(_onPressed));
}

void CustomIconedButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::ParentChange) applyStyle();
}

void CustomIconedButton::showEvent(QShowEvent* event) {
  applyStyle();
  QPushButton::showEvent(event);
}

void CustomIconedButton::applyStyle() {
  const ControlTheme theme = ControlTheme::of(this);
  const QColor background = _options.backgroundColor.value_or(
      theme.color(&velmora::QvelColors::pageBackground, Qt::transparent));
  const QColor text = _options.textColor.value_or(Qt::black);
  const QString border = _options.showBorder
                             ? QStringLiteral("1px solid %1")
                                   .arg(velmora::cssColor(_options.borderColor.value_or(
                                       theme.color(&velmora::QvelColors::borderGrey, Qt::gray))))
                             : QStringLiteral("none");
  setStyleSheet(QStringLiteral("QPushButton { padding: 10px 24px; border: %1; border-radius: 20px; "
                               "background-color: %2; color: %3; %4 text-align: center; }")
                    .arg(border, velmora::cssColor(background), velmora::cssColor(text),
                         theme.style(&velmora::QvelTextStyles::robotoMedium14).css()));
}

bool CustomIconedButton::showsFocusRing() const {
  return _mark->shown();
}

void CustomIconedButton::keyPressEvent(QKeyEvent* event) {
  if (isPlainEnter(event)) {
    click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void CustomIconedButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  if (showsFocusRing()) paintFocusRing(this, 6);
}

}  // namespace quorvel
