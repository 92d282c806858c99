#include "quorvel/belt_selection/widgets/belt_sub_type_header.h"

#include <QHBoxLayout>
#include <QLabel>

#include "quorvel/belt_selection/widgets/selection_colors.h"
#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/custom_link_button.h"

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
  if (_params.showSelectionLinks) {
    _selectAll = link(QStringLiteral("Select All"),
                      QStringLiteral("belt_type_select_all_") + _params.title, _params.onSelectAll);
    layout->addWidget(_selectAll);
    layout->addSpacing(4);
    _unselect =
        link(QStringLiteral("Unselect"), QStringLiteral("belt_type_unselect_all_") + _params.title,
             _params.onUnselectAll);
    layout->addWidget(_unselect);
  }
  setSubTypeSelectionState(_params.subTypeSelectionState);
}

void BeltSubTypeHeader::setSubTypeSelectionState(std::optional<BeltSubTypeSelectionState> state) {
  _params.subTypeSelectionState = std::move(state);
  const QColor muted = kSelectionLightGrey;
  const QColor primary = primaryColorOf(this);
  const auto& now = _params.subTypeSelectionState;
  _selectAllColor = now && now->hasUnselectedBelts ? primary : muted;
  _unselectColor = now && now->hasSelectedBelts ? primary : muted;
  if (_selectAll) _selectAll->setLinkColor(_selectAllColor);
  if (_unselect) _unselect->setLinkColor(_unselectColor);
}

CustomLinkButton* BeltSubTypeHeader::link(const QString& text, const QString& name,
                                          std::function<void()> action) {
  auto* button = new CustomLinkButton(text, this);
  button->setObjectName(name);
  button->setOnPressed([action = std::move(action)] {
    if (action) action();
  });
  return button;
}

}  // namespace quorvel
