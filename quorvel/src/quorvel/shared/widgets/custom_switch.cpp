#include "quorvel/shared/widgets/custom_switch.h"

#include <QKeyEvent>
#include <QPainter>

#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

CustomSwitch::CustomSwitch(bool value, QWidget* parent)
    : QAbstractButton(parent), _mark(new KeyboardFocusMark(this)) {
  setCheckable(true);
  setChecked(value);
  setFixedSize(24, 18);
  setCursor(Qt::PointingHandCursor);
  _motion.setDuration(350);
  _motion.setStartValue(0.0);
  _motion.setEndValue(1.0);
  _motion.setCurrentTime(value ? 350 : 0);
  connect(&_motion, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool CustomSwitch::showsFocusRing() const {
  return _mark->shown();
}

void CustomSwitch::setOnChanged(std::function<void(bool)> onChanged) {
  _onChanged = std::move(onChanged);
}

void CustomSwitch::setOnSubmit(std::function<void()> onSubmit) {
  _onSubmit = std::move(onSubmit);
}

void CustomSwitch::keyPressEvent(QKeyEvent* event) {
  if (_onSubmit && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    _onSubmit();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void CustomSwitch::nextCheckState() {
  setChecked(!isChecked());
  _motion.setDirection(isChecked() ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  if (_motion.state() != QAbstractAnimation::Running) _motion.start();
  update();
  if (_onChanged) _onChanged(isChecked());
}

void CustomSwitch::paintEvent(QPaintEvent*) {
  const velmora::ColorScheme scheme = ControlTheme::of(this).scheme;
  const double t = _motion.state() == QAbstractAnimation::Running
                       ? _motion.currentValue().toDouble()
                       : (isChecked() ? 1.0 : 0.0);
  const QColor offTrack =
      scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;

  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track(0.5, 0.5, width() - 1.0, height() - 1.0);
  p.setBrush(velmora::lerpColor(offTrack, scheme.primary, t));
  const QColor border = scheme.outline;
  if (t < 1.0) {
    QColor fading = border;
    fading.setAlphaF(border.alphaF() * (1.0 - t));
    p.setPen(QPen(fading, 2.0 * (1.0 - t) + 0.01));
  } else {
    p.setPen(Qt::NoPen);
  }
  p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);

  // Knob: 8 px outline-grey at the left when off, 12 px black at the right when on.
  const double knob = 8 + 4 * t;
  const double left = 2 + knob / 2;
  const double right = width() - 2 - knob / 2;
  const QPointF centre(left + (right - left) * t, height() / 2.0);
  p.setPen(Qt::NoPen);
  p.setBrush(velmora::lerpColor(scheme.outline, Qt::black, t));
  p.drawEllipse(centre, knob / 2, knob / 2);
  if (showsFocusRing()) paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 8);
}

}  // namespace quorvel
