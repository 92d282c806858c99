// The head of one design type inside a belt panel: its name, the no-longer-sold note, and the
// per-type "Select All" and "Unselect" links coloured by what is ticked.
#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "quorvel/belt_selection/model/belt_sub_type_selection_state.h"

namespace quorvel {

class CustomLinkButton;

inline constexpr const char* kNoLongerSoldNote =
    "Morvath is no longer sold and should only be calculated for already installed drive "
    "systems.";

class BeltSubTypeHeader : public QWidget {
 public:
  struct Params {
    QString title;
    std::optional<BeltSubTypeSelectionState> subTypeSelectionState;
    std::function<void()> onSelectAll;
    std::function<void()> onUnselectAll;
    bool showSelectionLinks = true;
    bool isNoLongerSold = false;
  };

  explicit BeltSubTypeHeader(Params params, QWidget* parent = nullptr);

  // Recolours the links for what is ticked now, in place: the link under the pointer or the
  // keyboard's focus stays where it is.
  void setSubTypeSelectionState(std::optional<BeltSubTypeSelectionState> state);

  // The link colours now drawn (for tests).
  QColor selectAllColor() const { return _selectAllColor; }
  QColor unselectColor() const { return _unselectColor; }

 private:
  CustomLinkButton* link(const QString& text, const QString& name, std::function<void()> action);

  Params _params;
  CustomLinkButton* _selectAll = nullptr;
  CustomLinkButton* _unselect = nullptr;
  QColor _selectAllColor;
  QColor _unselectColor;
};

}  // namespace quorvel
