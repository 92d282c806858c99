#include "quorvel/belt_selection/widgets/belt_type_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "quorvel/belt_selection/widgets/selection_colors.h"
#include "quorvel/shared/widgets/app_icons.h"

namespace quorvel {

BeltTypeHeader::BeltTypeHeader(Params params, QWidget* parent)
    : QWidget(parent), _params(std::move(params)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 10, 16, 10);
  auto* title = new QLabel(_params.title, this);
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.25);
  title->setFont(bold);
  layout->addWidget(title);
  layout->addStretch(1);

  _tutorialLink = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:#4D4D4D;\">%1</a>")
                                 .arg(_params.tutorialText.toHtmlEscaped()),
                             this);
  _tutorialLink->setObjectName(_params.title + QStringLiteral("_tutorial"));
  _tutorialLink->setCursor(Qt::PointingHandCursor);
  _tutorialLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(_tutorialLink, &QLabel::linkActivated, this, [this] {
    if (_params.onTutorialTap) _params.onTutorialTap();
  });
  layout->addWidget(_tutorialLink);
  _tutorialIcon = new QToolButton(this);
  _tutorialIcon->setObjectName(_params.title + QStringLiteral("_tutorial_icon"));
  _tutorialIcon->setIcon(appIcon(AppIcon::infoOutlined, kSelectionDarkGrey, 20));
  _tutorialIcon->setAutoRaise(true);
  _tutorialIcon->setCursor(Qt::PointingHandCursor);
  _tutorialIcon->setToolTip(_params.tutorialText);
  connect(_tutorialIcon, &QToolButton::clicked, this, [this] {
    if (_params.onTutorialTap) _params.onTutorialTap();
  });
  layout->addWidget(_tutorialIcon);

  if (_params.showSelectAllButton) {
    layout->addSpacing(16);
    auto* button = new QPushButton(_params.buttonText, this);
    button->setObjectName(QStringLiteral("button_") + _params.title);
    button->setCursor(Qt::PointingHandCursor);
    const QColor fill = _params.isAllSelected ? primaryColorOf(this) : QColor(Qt::transparent);
    const QColor border = _params.isAllSelected ? fill : QColor(0xB0, 0xB0, 0xB0);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px "
                                         "solid %3; border-radius: 6px; padding: 6px 14px; }")
                              .arg(_params.buttonTextColor.name(QColor::HexArgb),
                                   fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    connect(button, &QPushButton::clicked, this, [this] {
      if (_params.onButtonTap) _params.onButtonTap();
    });
    layout->addWidget(button);
  }
  applyWindowWidth(kWideWindow);
}

void BeltTypeHeader::applyWindowWidth(int width) {
  const bool wide = width >= kWideWindow;
  _tutorialLink->setVisible(wide);
  _tutorialIcon->setVisible(!wide);
}

bool BeltTypeHeader::showsTutorialLink() const {
  return !_tutorialLink->isHidden();
}

void BeltTypeHeader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (window()) applyWindowWidth(window()->width());
}

void BeltTypeHeader::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window()) applyWindowWidth(window()->width());
}

}  // namespace quorvel
