#include "quorvel/belt_selection/widgets/belt_sub_type_header.h"

#include <QHBoxLayout>
#include <QLabel>

#include "quorvel/belt_selection/widgets/selection_colors.h"
#include "quorvel/shared/widgets/app_icons.h"

namespace quorvel {

BeltSubTypeHeader::BeltSubTypeHeader(Params params, QWidget* parent)
    : QWidget(parent), _params(std::move(params)) {
  setObjectName(QStringLiteral("belt_type_") + _params.title);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 8, 16, 4);
  auto* title = new QLabel(_params.title, this);
  QFont semiBold = title->font();
  semiBold.setWeight(QFont::DemiBold);
  title->setFont(semiBold);
  layout->addWidget(title);
  if (_params.isNoLongerSold) {
    auto* info = new QLabel(this);
    info->setObjectName(QStringLiteral("no_longer_sold_info"));
    info->setPixmap(appIconPixmap(AppIcon::infoOutlined, kSelectionDarkGrey, 16));
    info->setToolTip(QString::fromUtf8(kNoLongerSoldNote));
    layout->addWidget(info);
  }
  layout->addStretch(1);
  const QColor muted = kSelectionLightGrey;
  const QColor primary = primaryColorOf(this);
  const auto& state = _params.subTypeSelectionState;
  _selectAllColor = state && state->hasUnselectedBelts ? primary : muted;
  _unselectColor = state && state->hasSelectedBelts ? primary : muted;
  if (_params.showSelectionLinks) {
    layout->addWidget(link(QStringLiteral("Select All"),
                           QStringLiteral("belt_type_select_all_") + _params.title, _selectAllColor,
                           _params.onSelectAll));
    layout->addSpacing(12);
    layout->addWidget(link(QStringLiteral("Unselect"),
                           QStringLiteral("belt_type_unselect_all_") + _params.title,
                           _unselectColor, _params.onUnselectAll));
  }
}

QLabel* BeltSubTypeHeader::link(const QString& text, const QString& name, const QColor& color,
                                std::function<void()> action) {
  auto* label = new QLabel(
      QStringLiteral("<a href=\"#\" style=\"color:%1;\">%2</a>").arg(color.name(), text), this);
  label->setObjectName(name);
  label->setCursor(Qt::PointingHandCursor);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(label, &QLabel::linkActivated, this, [action = std::move(action)] {
    if (action) action();
  });
  return label;
}

}  // namespace quorvel
