#include "quorvel/shared/widgets/toast_notification.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "quorvel/shared/widgets/toast_log.h"
#include "quorvel/shared/widgets/toast_overlay.h"
#include "velmora_ui/theme/theme_style.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

constexpr int kShadow = 6;  // room around the card for its shadow

QLabel* textLabel(const QString& text, const velmora::TextStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setStyleSheet(style.css() + QStringLiteral(" background: transparent;"));
  return label;
}

}  // namespace

ToastCard::ToastCard(std::chrono::milliseconds duration, std::function<void()> onDismiss,
                     QColor backgroundColor, QWidget* parent)
    : QFrame(parent),
      _duration(duration),
      _onDismiss(std::move(onDismiss)),
      _background(std::move(backgroundColor)),
      _opacity(new QGraphicsOpacityEffect(this)) {
  setGraphicsEffect(_opacity);
  _opacity->setOpacity(0.0);
  _motion.setDuration(300);
  _motion.setStartValue(0.0);
  _motion.setEndValue(1.0);
  _motion.setEasingCurve(QEasingCurve::OutCubic);
  connect(&_motion, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { applyProgress(value.toDouble()); });
  connect(&_motion, &QVariantAnimation::finished, this, [this] {
    if (_dismissing && !_retired && _onDismiss) _onDismiss();  // may retire this card
  });
  _timer.setSingleShot(true);
  connect(&_timer, &QTimer::timeout, this, &ToastCard::dismissNotification);
}

void ToastCard::enter() {
  applyProgress(0.0);
  _motion.setDirection(QAbstractAnimation::Forward);
  _motion.start();
  _timer.start(_duration);
}

void ToastCard::retire() {
  _retired = true;
  _timer.stop();
  _motion.stop();
  hide();
  deleteLater();
}

void ToastCard::dismissNotification() {
  if (_dismissing) return;
  _dismissing = true;
  _timer.stop();
  _motion.setDirection(QAbstractAnimation::Backward);
  if (_motion.state() != QAbstractAnimation::Running) {
    _motion.setCurrentTime(_motion.duration());
    _motion.start();
  }
}

void ToastCard::applyProgress(double value) {
  _opacity->setOpacity(value);
  // Slides down from one card height above its place, under the page's header.
  if (parentWidget()) {
    const auto* overlay = qobject_cast<const ToastOverlay*>(parentWidget());
    const int top = overlay ? overlay->headerBottom() : 0;
    const int x = parentWidget()->width() - width() - 16 + kShadow;
    const int y = top + 16 - kShadow - static_cast<int>((1.0 - value) * height());
    move(x, y);
  }
}

QToolButton* ToastCard::makeCloseButton() {
  _close = new QToolButton(this);
  _close->setObjectName(QStringLiteral("toast_close_button"));
  _close->setAutoRaise(true);
  _close->setCursor(Qt::PointingHandCursor);
  _close->setIcon(appIcon(AppIcon::close, QColor(0, 0, 0, 179), 16));
  _close->setIconSize(QSize(16, 16));
  _close->setStyleSheet(QStringLiteral(
      "QToolButton { border: none; padding: 4px; border-radius: 12px; background: transparent; }"
      "QToolButton:pressed { background: rgba(0, 0, 0, 31); }"));
  connect(_close, &QToolButton::clicked, this, &ToastCard::dismissNotification);
  return _close;
}

void ToastCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow - 2, -kShadow, -kShadow - 2);
  // A soft shadow of elevation 6: a few widening translucent outlines below the card.
  p.setPen(Qt::NoPen);
  for (int i = kShadow; i > 0; --i) {
    p.setBrush(QColor(0, 0, 0, 8));
    p.drawRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), 8 + i, 8 + i);
  }
  p.setBrush(_background);
  p.drawRoundedRect(card, 8, 8);
}

ToastNotification::ToastNotification(QString message, QString path, std::function<void()> onDismiss,
                                     FolderOpener opener, QWidget* parent)
    : ToastCard(std::chrono::seconds(4), std::move(onDismiss),
                velmora::velmoraUIThemeLight().colorScheme.primary, parent),
      _message(std::move(message)),
      _path(std::move(path)),
      _opener(std::move(opener)) {
  setObjectName(QStringLiteral("file_toast"));
  setCursor(Qt::PointingHandCursor);
  setMinimumWidth(300 + 2 * kShadow);
  setMaximumWidth(400 + 2 * kShadow);
  const ControlTheme theme = ControlTheme::of(parent);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16 + kShadow, 12 + kShadow - 2, 16 + kShadow, 12 + kShadow + 2);
  row->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* title =
      textLabel(QStringLiteral("Download Complete"),
                velmora::TextStyle{theme.style(&velmora::QvelTextStyles::nunitoBold14).family, 700,
                                   14, QColor(Qt::black)},
                this);
  title->setObjectName(QStringLiteral("toast_title"));
  auto* body =
      textLabel(_message,
                velmora::TextStyle{theme.style(&velmora::QvelTextStyles::nunitoRegular14).family,
                                   400, 13, QColor(0, 0, 0, 230)},
                this);
  body->setObjectName(QStringLiteral("toast_message"));
  texts->addWidget(title);
  texts->addWidget(body);
  row->addLayout(texts, 1);
  auto* open = new QLabel(this);
  open->setPixmap(appIconPixmap(AppIcon::openInNew, QColor(0, 0, 0, 230), 18, devicePixelRatioF()));
  row->addWidget(open);
  row->addWidget(makeCloseButton());
}

void ToastNotification::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    _openFile();
  }
  QFrame::mouseReleaseEvent(event);
}

void ToastNotification::_openFile() {
  if (!_opener) return;
  QPointer<ToastNotification> self(this);
  _opener(_path, [self](const QString& error) {
    if (!error.isEmpty()) {
      qCWarning(lcToast).noquote() << "Error opening file: " + error;
      return;  // the toast stays until its timer ends
    }
    if (self) self->dismissNotification();
  });
}

QString alertTypeText(AlertType type) {
  switch (type) {
    case AlertType::info:
      return QStringLiteral("AlertType.info");
    case AlertType::success:
      return QStringLiteral("AlertType.success");
    case AlertType::warning:
      return QStringLiteral("AlertType.warning");
    case AlertType::error:
      return QStringLiteral("AlertType.error");
  }
  return {};
}

QColor AlertToastNotification::_getBackgroundColor(AlertType type) {
  switch (type) {
    case AlertType::info:
      return QColor::fromRgba(0xFF323232);
    case AlertType::success:
    case AlertType::warning:
      return velmora::velmoraUIThemeLight().colorScheme.primary;
    case AlertType::error:
      return QColor::fromRgba(0xFFD32F2F);
  }
  return {};
}

QColor AlertToastNotification::_getIconColor(AlertType type) {
  return type == AlertType::info ? QColor(Qt::white) : QColor(Qt::black);
}

AlertToastNotification::AlertToastNotification(AlertType type, std::chrono::milliseconds duration,
                                               QString message, QString title,
                                               std::function<void()> onDismiss, QIcon icon,
                                               QWidget* parent)
    : ToastCard(duration, std::move(onDismiss), _getBackgroundColor(type), parent), _type(type) {
  setObjectName(QStringLiteral("alert_toast"));
  setMinimumWidth(300 + 2 * kShadow);
  setMaximumWidth(500 + 2 * kShadow);
  const ControlTheme theme = ControlTheme::of(parent);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16 + kShadow, 12 + kShadow - 2, 16 + kShadow, 12 + kShadow + 2);
  row->setSpacing(0);
  auto* iconLabel = new QLabel(this);
  iconLabel->setObjectName(QStringLiteral("toast_icon"));
  const QColor iconColor = _getIconColor(type);
  switch (type) {
    case AlertType::info:
      iconLabel->setPixmap(
          icon.isNull() ? appIconPixmap(AppIcon::infoOutlined, iconColor, 24, devicePixelRatioF())
                        : icon.pixmap(24, 24));
      break;
    case AlertType::success:
      iconLabel->setPixmap(
          appIconPixmap(AppIcon::checkCircleOutlined, iconColor, 24, devicePixelRatioF()));
      break;
    case AlertType::warning:
      iconLabel->setPixmap(
          appIconPixmap(AppIcon::warningAmberOutlined, iconColor, 24, devicePixelRatioF()));
      break;
    case AlertType::error:
      iconLabel->setPixmap(
          appIconPixmap(AppIcon::errorOutlined, iconColor, 24, devicePixelRatioF()));
      break;
  }
  row->addWidget(iconLabel, 0, Qt::AlignVCenter);
  row->addSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  const QString family = theme.style(&velmora::QvelTextStyles::nunitoBold14).family;
  if (!title.isEmpty()) {
    auto* titleLabel =
        textLabel(title, velmora::TextStyle{family, 700, 14, QColor(Qt::black)}, this);
    titleLabel->setObjectName(QStringLiteral("toast_title"));
    texts->addWidget(titleLabel);
  }
  auto* body = textLabel(message, velmora::TextStyle{family, 400, 13, QColor(0, 0, 0, 230)}, this);
  body->setObjectName(QStringLiteral("toast_message"));
  texts->addWidget(body);
  row->addLayout(texts, 1);
  row->addSpacing(8);
  row->addWidget(makeCloseButton(), 0, Qt::AlignVCenter);
}

}  // namespace quorvel
