#include "quorvel/documents/widgets/help_screen.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

HelpScreen::HelpScreen(HelpScope scope, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("help_screen"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#help_screen{background:#F5F5F5;}"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* banner = new QLabel(
      QString::fromUtf8("You’re currently offline. Some records haven’t been synced yet. Please "
                        "connect to the internet to sync your data."),
      this);
  banner->setObjectName(QStringLiteral("offline_banner"));
  banner->setAlignment(Qt::AlignCenter);
  banner->setWordWrap(true);
  banner->setMaximumHeight(banner->fontMetrics().lineSpacing() * 2 + 16);
  banner->setStyleSheet(QStringLiteral("background:#FFE4B2;color:black;padding:8px;"));
  banner->hide();
  _banner = banner;
  column->addWidget(banner);
  auto* title = new QLabel(QStringLiteral("Help"), this);
  title->setObjectName(QStringLiteral("help_title"));
  title->setStyleSheet(
      QStringLiteral("background:white;font-size:22px;font-weight:700;padding:14px 20px;"));
  column->addWidget(title);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(new HelpInfoLayout(std::move(scope), scroll));
  column->addWidget(scroll, 1);
}

void HelpScreen::setOfflineBannerVisible(bool visible) {
  _banner->setVisible(visible);
}

}  // namespace quorvel
