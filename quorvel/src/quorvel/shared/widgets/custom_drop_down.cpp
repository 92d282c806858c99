#include "quorvel/shared/widgets/custom_drop_down.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {

namespace {

// A combo box whose list opens at the field even when the dialog's native window has not
// learnt where it stands. A dialog centres itself as it is shown but leaves the position of its
// native window to the window manager, and the manager does not always report it: Qt then maps
// the field through the native window's origin, and the list opens offset by the dialog's
// position. The widget's own geometry still holds where the dialog was placed.
class FieldAnchoredComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

  void showPopup() override {
    QComboBox::showPopup();
    QWidget* top = window();
    QWindow* native = top->windowHandle();
    QWidget* list = view()->window();
    if (native == nullptr || list == top || !list->isVisible()) return;
    const QPoint drift = top->geometry().topLeft() - native->position();
    if (!drift.isNull()) list->move(list->pos() + drift);
  }
};

}  // namespace

CustomDropDown::CustomDropDown(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _combo(new FieldAnchoredComboBox(this)) {
  _mark = std::make_unique<KeyboardFocusMark>(_combo);
  _combo->installEventFilter(this);
  const QMargins padding = _options.contentPadding.value_or(QMargins(12, 12, 16, 8));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding.left(), padding.top(), padding.right(), padding.bottom());
  layout->addWidget(_combo);
  for (const QString& item : _options.items) _combo->addItem(getLocalisedText(item), item);
  _combo->setCurrentIndex(_combo->findData(_options.value));
  connect(_combo, &QComboBox::activated, this, [this](int index) {
    if (_onChanged) _onChanged(_combo->itemData(index).toString());
  });
  applyStyle();
}

bool CustomDropDown::showsFocusRing() const {
  return _mark->shown();
}

bool CustomDropDown::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (watched == _combo &&
      (type == QEvent::FocusIn || type == QEvent::FocusOut || type == QEvent::KeyPress)) {
    update();  // the ring is the frame's
  }
  return QWidget::eventFilter(watched, event);
}

void CustomDropDown::setOnChanged(std::function<void(const QString&)> onChanged) {
  _onChanged = std::move(onChanged);
}

QString CustomDropDown::value() const {
  return _combo->currentData().toString();
}

QString CustomDropDown::getLocalisedText(const QString& value) {
  static const QStringList known = {
      QStringLiteral("Inches"),  QStringLiteral("Millimetre"), QStringLiteral("Newton"),
      QStringLiteral("Lbs"),     QStringLiteral("Horsepower"), QStringLiteral("Kilowatts"),
      QStringLiteral("English"), QStringLiteral("Spanish"),    QStringLiteral("French")};
  return known.contains(value) ? value : QString();
}

void CustomDropDown::applyStyle() {
  const ControlTheme theme = ControlTheme::of(this);
  const velmora::ColorScheme light = velmora::velmoraUIThemeLight().colorScheme;
  const velmora::TextStyle item = theme.style(&velmora::QvelTextStyles::nunitoRegular14)
                                      .copyWith(std::nullopt, std::nullopt, QColor(Qt::black));
  _combo->setFont(item.font());
  _combo->setPalette(velmora::paletteFor(light, nullptr));
  _combo->view()->setPalette(velmora::paletteFor(light, nullptr));
  _combo->setStyleSheet(
      QStringLiteral("QComboBox { border: none; background: transparent; color: black; "
                     "padding-right: 24px; } "
                     "QComboBox::drop-down { border: none; width: 24px; } "
                     "QComboBox QAbstractItemView { border: 1px solid %1; border-radius: 4px; "
                     "background: %2; color: black; selection-background-color: %3; "
                     "selection-color: black; }")
          .arg(velmora::cssColor(theme.scheme.outline), velmora::cssColor(light.surface),
               velmora::cssColor(light.primaryContainer)));
  update();
}

void CustomDropDown::paintEvent(QPaintEvent*) {
  const ControlTheme theme = ControlTheme::of(this);
  const velmora::TextStyle labelStyle =
      theme.style(&velmora::QvelTextStyles::nunitoRegular12)
          .copyWith(std::nullopt, std::nullopt,
                    theme.color(&velmora::QvelColors::bodyText, Qt::black));
  const QFont font = labelStyle.font();
  const QFontMetricsF metrics(font);
  const qreal top = metrics.height() / 2;
  const QRectF frame(0.5, top + 0.5, width() - 1.0, height() - top - 1.0);

  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.save();
  if (!_options.label.isEmpty()) {
    QRegion clip(rect());
    clip -= QRegion(QRectF(8, 0, metrics.horizontalAdvance(_options.label) + 8, metrics.height())
                        .toAlignedRect());
    p.setClipRegion(clip);
  }
  p.setPen(QPen(theme.scheme.outline, 1));
  p.drawRoundedRect(frame, 4, 4);
  p.restore();
  p.setFont(font);
  p.setPen(*labelStyle.color);
  p.drawText(QPointF(12, metrics.ascent()), _options.label);
  // The drop-down arrow at the right end of the frame.
  const QPixmap arrow = appIconPixmap(AppIcon::arrowDropDown, Qt::black, 24, devicePixelRatioF());
  p.drawPixmap(QPointF(width() - 8 - 24, frame.center().y() - 12), arrow);
  if (showsFocusRing()) paintFocusRing(p, frame.adjusted(1, 1, -1, -1), 4);
}

void CustomDropDown::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ParentChange) applyStyle();
}

}  // namespace quorvel
