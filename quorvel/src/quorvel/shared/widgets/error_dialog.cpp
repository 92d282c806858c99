#include "quorvel/shared/widgets/error_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/rounded_window.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

ErrorDialog::ErrorDialog(Options options, QWidget* parent) : QDialog(parent) {
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedWidth(400);

  const ControlTheme theme = ControlTheme::of(parent);
  makeRoundedWindow(this, 12,
                    theme.color(&velmora::QvelColors::dialogBackground, QColor(0xF7, 0xF7, 0xF7)));
  const QColor accent = options.isWarning
                            ? theme.scheme.primary
                            : theme.color(&velmora::QvelColors::errorRed, QColor(Qt::red));
  const QMargins padding = options.padding.value_or(QMargins(74, 48, 74, 48));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding);
  column->setSpacing(0);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(12);
  titleRow->addStretch();
  auto* icon = new QLabel(this);
  icon->setObjectName(options.isWarning ? QStringLiteral("warning_icon")
                                        : QStringLiteral("error_icon"));
  icon->setPixmap(
      appIconPixmap(options.isWarning ? AppIcon::warningAmberOutlined : AppIcon::errorOutlined,
                    accent, 24, devicePixelRatioF()));
  auto* title =
      new QLabel(options.isWarning ? QStringLiteral("Warning") : QStringLiteral("Error"), this);
  title->setObjectName(options.isWarning ? QStringLiteral("warning_title_label")
                                         : QStringLiteral("error_title_label"));
  title->setStyleSheet(theme.style(&velmora::QvelTextStyles::nunitoSemiBold16)
                           .copyWith(std::nullopt, std::nullopt, accent)
                           .css());
  titleRow->addWidget(icon);
  titleRow->addWidget(title);
  titleRow->addStretch();
  column->addLayout(titleRow);
  column->addSpacing(20);

  auto* message = new QLabel(options.message, this);
  message->setObjectName(QStringLiteral("text_error_message"));
  message->setWordWrap(true);
  message->setStyleSheet(
      theme.style(&velmora::QvelTextStyles::robotoMedium14)
          .copyWith(14.0, 400, theme.color(&velmora::QvelColors::bodyText, Qt::black))
          .css());
  // Justified over the card's width; a message of one line is as wide as itself and so stands
  // centred like the rest of the card.
  message->ensurePolished();
  const int room = 400 - padding.left() - padding.right();
  const bool oneLine = !options.message.contains(QLatin1Char('\n')) &&
                       message->fontMetrics().horizontalAdvance(options.message) <= room;
  message->setAlignment((oneLine ? Qt::AlignHCenter : Qt::AlignJustify) | Qt::AlignVCenter);
  column->addWidget(message);
  column->addSpacing(32);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch();
  if (options.isWarning) {
    auto* cancel = new CustomElevatedButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("text_cancel_button"));
    cancel->setMinimumSize(100, 40);
    cancel->setOnPressed([this] { reject(); });
    buttons->addWidget(cancel);
  }
  auto* ok = new CustomElevatedButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("text_ok_button"));
  setPrimaryAction(ok);
  ok->setMinimumSize(100, 40);
  ok->setOnPressed([this, onOk = std::move(options.onOk)] {
    accept();
    if (onOk) onOk();
  });
  buttons->addWidget(ok);
  buttons->addStretch();
  column->addLayout(buttons);
}

void ErrorDialog::paintEvent(QPaintEvent*) {
  const ControlTheme theme = ControlTheme::of(parentWidget());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme.color(&velmora::QvelColors::dividerLine, Qt::black), 1));
  p.setBrush(theme.color(&velmora::QvelColors::dialogBackground, QColor(0xF7, 0xF7, 0xF7)));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace quorvel
