// One belt family's panel of the selection page (V-belt or synchronous): its head with the
// guide link and the family-wide button, and the design types with their groups of section
// boxes that the search leaves. A new state changes the panel in place (ticks, link colours,
// button text) so that the control under the pointer or holding the focus stays; only another
// set of groups (a search, the other mode) makes the list anew, and the old one goes later.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QFrame>
#include <QPointer>

#include "quorvel/belt_selection/state/belt_type_selection_bloc.h"

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class BeltSubTypeHeader;
class BeltTypeHeader;
class BeltTypeSelectionItem;

class BeltFamilyPanel : public QFrame {
 public:
  BeltFamilyPanel(BeltTypeSelectionBloc& bloc, bool vBelt, std::function<void()> onTutorialTap,
                  QWidget* parent = nullptr);

  // Shows `model`; `modeChanged`: new and existing drives differ in the head and the links.
  void build(const BeltStateModel& model, bool modeChanged);

  // One design type of the family and its groups that the search leaves, in the catalogue's
  // order.
  struct TypeGroups {
    BeltDesignType type;
    std::vector<const BeltSelectionData*> groups;
  };
  static std::vector<TypeGroups> groupsByType(const BeltStateModel& model, bool vBelt);
  // What the list shows apart from the ticks: equal shapes are updated in place.
  static std::string shapeOf(const BeltStateModel& model, bool vBelt);

 private:
  BeltTypeHeader* makeHeader(const BeltStateModel& model);
  void updateHeader(const BeltStateModel& model);
  QWidget* makeList(const BeltStateModel& model);
  void updateList(const BeltStateModel& model);

  BeltTypeSelectionBloc& _bloc;
  bool _vBelt;
  std::function<void()> _onTutorialTap;
  QVBoxLayout* _headerSlot = nullptr;
  QPointer<BeltTypeHeader> _header;
  QScrollArea* _scroll = nullptr;
  std::string _shape;
  std::vector<QPointer<BeltTypeSelectionItem>> _items;
  std::vector<QPointer<BeltSubTypeHeader>> _subHeaders;
};

}  // namespace quorvel
