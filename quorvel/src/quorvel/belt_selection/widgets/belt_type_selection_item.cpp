#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "quorvel/shared/widgets/custom_check_box.h"

namespace quorvel {

int BeltTypeSelectionItem::cellsPerRow(const BeltSelectionData& group, bool isVBelt) {
  for (const auto& item : group.beltItems) {
    if (QString::fromStdString(item->label()).size() > 10) return 2;
  }
  return isVBelt ? 4 : 5;
}

std::vector<std::pair<int, int>> BeltTypeSelectionItem::rowRanges(const BeltSelectionData& group,
                                                                  bool isVBelt) {
  const int count = static_cast<int>(group.beltItems.size());
  if (isVBelt && count >= 5 && count <= 9) return {{0, 2}, {3, count - 1}};
  return {{0, count - 1}};
}

QString BeltTypeSelectionItem::checkBoxName(const BeltDriveType& section) {
  return QStringLiteral("belt_item_") + QString::fromLatin1(section.name());
}

BeltTypeSelectionItem::BeltTypeSelectionItem(BeltTypeSelectionBloc& bloc,
                                             BeltSelectionData beltSelectionData, bool isVBelt,
                                             QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 4, 16, 4);
  layout->setSpacing(0);
  if (isVBelt && beltSelectionData.category) {
    const QString name = QString::fromStdString(beltSelectionData.category->displayName);
    auto* category = new QLabel(name, this);
    category->setObjectName(QStringLiteral("belt_type_") + name);
    category->setWordWrap(true);
    category->setStyleSheet(QStringLiteral("color: #4D4D4D;"));
    layout->addWidget(category, 8);
  }
  auto* cells = new QWidget(this);
  auto* grid = new QGridLayout(cells);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  const int perRow = cellsPerRow(beltSelectionData, isVBelt);
  const auto ranges = rowRanges(beltSelectionData, isVBelt);
  const int count = static_cast<int>(beltSelectionData.beltItems.size());
  for (int row = 0; row < static_cast<int>(ranges.size()); ++row) {
    for (int k = 0; k < perRow; ++k) {
      const int position = ranges[row].first + k;
      grid->setColumnStretch(k, 1);
      if (position > ranges[row].second || position >= count) {
        grid->addWidget(new QWidget(cells), row, k);  // an empty cell keeps the widths equal
        continue;
      }
      const auto item = beltSelectionData.beltItems[position];
      const std::size_t index = _items.size();
      _items.push_back(item);
      auto* cell = new QWidget(cells);
      auto* cellLayout = new QHBoxLayout(cell);
      cellLayout->setContentsMargins(0, 0, 0, 0);
      cellLayout->setSpacing(6);
      auto* box = new CustomCheckBox(cell);
      box->setObjectName(checkBoxName(item->beltDriveType));
      box->setChecked(item->isSelected);
      // The holder decides what a tap does (single selection for existing drives), so the box
      // shows the holder's value, not its own toggle.
      QObject::connect(box, &QAbstractButton::clicked, box, [this, &bloc, index, box](bool) {
        const auto current = _items[index];
        box->setChecked(current->isSelected);
        bloc.add(BeltSelectionToggleEvent{current, !current->isSelected});
      });
      _boxes.push_back(box);
      cellLayout->addWidget(box);
      auto* label = new QLabel(QString::fromStdString(item->label()), cell);
      label->setWordWrap(true);
      cellLayout->addWidget(label, 1);
      grid->addWidget(cell, row, k);
    }
  }
  layout->addWidget(cells, isVBelt && beltSelectionData.category ? 15 : 23);
}

void BeltTypeSelectionItem::setGroup(const BeltSelectionData& group) {
  for (std::size_t i = 0; i < _items.size() && i < group.beltItems.size(); ++i) {
    _items[i] = group.beltItems[i];
    _boxes[i]->setChecked(_items[i]->isSelected);
  }
}

}  // namespace quorvel
