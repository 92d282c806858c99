#include "quorvel/belt_selection/widgets/belt_family_panel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <set>

#include "quorvel/belt_selection/widgets/belt_sub_type_header.h"
#include "quorvel/belt_selection/widgets/belt_type_header.h"
#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"
#include "quorvel/belt_selection/widgets/selection_colors.h"
#include "quorvel/shared/widgets/empty_belt_result_widget.h"
#include "quorvel/shared/widgets/retire_widget.h"

namespace quorvel {

namespace {

QFrame* panelDivider(QWidget* parent, const QColor& color, int sideMargin) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1; margin-left:%2px; margin-right:%2px;")
                          .arg(color.name())
                          .arg(sideMargin));
  return line;
}

struct FamilyButton {
  QString text;
  QColor color;
  bool all;
};

FamilyButton familyButton(const BeltStateModel& model, bool vBelt) {
  const bool all = vBelt ? model.allVBeltSelected : model.allSynchronousBeltSelected;
  const bool empty =
      vBelt ? model.filteredVBeltDataList.empty() : model.filteredSynchronousBeltList.empty();
  QString text;
  if (vBelt) {
    text = all ? QStringLiteral("Unselect All V - Belt") : QStringLiteral("Select All V - Belt");
  } else {
    text =
        all ? QStringLiteral("Unselect All Synchronous") : QStringLiteral("Select All Synchronous");
  }
  return {text, all ? kSelectionBlack : (empty ? kSelectionLightGrey : kSelectionDarkGrey), all};
}

}  // namespace

BeltFamilyPanel::BeltFamilyPanel(BeltTypeSelectionBloc& bloc, bool vBelt,
                                 std::function<void()> onTutorialTap, QWidget* parent)
    : QFrame(parent), _bloc(bloc), _vBelt(vBelt), _onTutorialTap(std::move(onTutorialTap)) {
  setObjectName(vBelt ? QStringLiteral("v_belt_panel") : QStringLiteral("synchronous_belt_panel"));
  setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #D9D9D9; "
                               "border-radius: 8px; }")
                    .arg(objectName()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  _headerSlot = new QVBoxLayout();
  layout->addLayout(_headerSlot);
  layout->addWidget(panelDivider(this, QColor(0xD9, 0xD9, 0xD9), 0));
  _scroll = new QScrollArea(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  layout->addWidget(_scroll, 1);
}

std::vector<BeltFamilyPanel::TypeGroups> BeltFamilyPanel::groupsByType(const BeltStateModel& model,
                                                                       bool vBelt) {
  const BeltGroupList& filtered =
      vBelt ? model.filteredVBeltDataList : model.filteredSynchronousBeltList;
  // Design types in the order of their first occurrence in the family's full list.
  const BeltGroupList full = vBelt ? model.vBeltDataList : model.getSynchronousBeltList();
  std::vector<TypeGroups> out;
  std::set<std::string> seen;
  for (const auto& group : full) {
    if (!seen.insert(designTypeKey(group.designType)).second) continue;
    TypeGroups entry{group.designType, {}};
    for (const auto& shown : filtered) {
      if (shown.designType == group.designType) entry.groups.push_back(&shown);
    }
    if (!entry.groups.empty()) out.push_back(std::move(entry));
  }
  return out;
}

std::string BeltFamilyPanel::shapeOf(const BeltStateModel& model, bool vBelt) {
  std::string shape = model.isExistingDriveDesign ? "existing;" : "new;";
  for (const auto& entry : groupsByType(model, vBelt)) {
    shape += designTypeKey(entry.type) + ":";
    for (const auto* group : entry.groups) {
      if (group->category) shape += group->category->displayName;
      shape += group->isNoLongerSold ? "!" : "";
      for (const auto& item : group->beltItems) shape += "," + item->label();
      shape += "|";
    }
    shape += ";";
  }
  return shape;
}

void BeltFamilyPanel::build(const BeltStateModel& model, bool modeChanged) {
  // Parts change in place where they can; a part that must be made anew replaces the old one,
  // which goes later (the state may come from an event still being delivered to it).
  if (modeChanged || !_header) {
    retireWidget(_header);
    _header = makeHeader(model);
    _headerSlot->addWidget(_header);
    _header->show();  // visible now, not after the next turn of the event loop
  } else {
    updateHeader(model);
  }
  const std::string shape = shapeOf(model, _vBelt);
  if (shape != _shape || !_scroll->widget()) {
    _shape = shape;
    const int scrolled = _scroll->verticalScrollBar()->value();
    retireWidget(_scroll->takeWidget());
    _scroll->setWidget(makeList(model));
    _scroll->verticalScrollBar()->setValue(scrolled);
  } else {
    updateList(model);
  }
}

BeltTypeHeader* BeltFamilyPanel::makeHeader(const BeltStateModel& model) {
  const FamilyButton button = familyButton(model, _vBelt);
  BeltTypeHeader::Params params;
  params.title = _vBelt ? QStringLiteral("V-Belt") : QStringLiteral("Synchronous");
  params.tutorialText = _vBelt ? QStringLiteral("When to choose V-Belt?")
                               : QStringLiteral("When to choose Synchronous?");
  params.onTutorialTap = _onTutorialTap;
  params.buttonText = button.text;
  // What the button does is read when it is pressed: the head outlives many states.
  params.onButtonTap = [this] {
    const BeltStateModel& now = _bloc.model();
    const bool all = _vBelt ? now.allVBeltSelected : now.allSynchronousBeltSelected;
    if (_vBelt) {
      if (all) {
        _bloc.add(UnSelectAllVBeltEvent{});
      } else {
        _bloc.add(SelectAllVBeltEvent{});
      }
    } else if (all) {
      _bloc.add(UnSelectAllSynchronousBeltEvent{});
    } else {
      _bloc.add(SelectAllSynchronousBeltEvent{});
    }
  };
  params.isAllSelected = button.all;
  params.buttonTextColor = button.color;
  params.showSelectAllButton = !model.isExistingDriveDesign;
  return new BeltTypeHeader(std::move(params), this);
}

void BeltFamilyPanel::updateHeader(const BeltStateModel& model) {
  const FamilyButton button = familyButton(model, _vBelt);
  _header->setSelection(button.text, button.all, button.color);
}

QWidget* BeltFamilyPanel::makeList(const BeltStateModel& model) {
  _items.clear();
  _subHeaders.clear();
  const auto byType = groupsByType(model, _vBelt);
  if (byType.empty()) return new EmptyBeltResultWidget(false);

  auto* content = new QWidget();
  content->setObjectName(_vBelt ? QStringLiteral("v_belt_list")
                                : QStringLiteral("synchronous_belt_list"));
  content->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(content->objectName()));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 4, 0, 8);
  layout->setSpacing(2);
  bool added = false;
  for (const auto& entry : byType) {
    const BeltDesignType type = entry.type;
    if (added) {
      layout->addSpacing(6);
      layout->addWidget(panelDivider(content, kSelectionDivider, 16));
      layout->addSpacing(6);
    }
    added = true;
    BeltSubTypeHeader::Params params;
    params.title = QString::fromStdString(type.displayName);
    if (const auto* summary = model.subTypeState(type)) params.subTypeSelectionState = *summary;
    const bool vBelt = _vBelt;
    params.onSelectAll = [this, type, vBelt] { _bloc.add(SelectAllBeltsOfTypeEvent{type, vBelt}); };
    params.onUnselectAll = [this, type, vBelt] {
      _bloc.add(UnSelectAllBeltsOfTypeEvent{type, vBelt});
    };
    params.showSelectionLinks = !model.isExistingDriveDesign;
    params.isNoLongerSold = entry.groups.front()->isNoLongerSold;
    auto* head = new BeltSubTypeHeader(std::move(params), content);
    _subHeaders.emplace_back(head);
    layout->addWidget(head);
    for (const auto* group : entry.groups) {
      auto* item = new BeltTypeSelectionItem(_bloc, *group, _vBelt, content);
      _items.emplace_back(item);
      layout->addWidget(item);
    }
  }
  layout->addStretch(1);
  return content;
}

void BeltFamilyPanel::updateList(const BeltStateModel& model) {
  std::size_t item = 0, head = 0;
  for (const auto& entry : groupsByType(model, _vBelt)) {
    if (head < _subHeaders.size() && _subHeaders[head]) {
      const auto* summary = model.subTypeState(entry.type);
      _subHeaders[head]->setSubTypeSelectionState(
          summary ? std::optional<BeltSubTypeSelectionState>(*summary) : std::nullopt);
    }
    ++head;
    for (const auto* group : entry.groups) {
      if (item < _items.size() && _items[item]) _items[item]->setGroup(*group);
      ++item;
    }
  }
}

}  // namespace quorvel
