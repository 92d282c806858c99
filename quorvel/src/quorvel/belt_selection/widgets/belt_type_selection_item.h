// One belt group as a row of check boxes, one per section; for V-belts the category name on the
// left. Only the box reacts to a tap: it sends the toggle to the selection holder.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

class QAbstractButton;

#include "quorvel/belt_selection/state/belt_type_selection_bloc.h"

namespace quorvel {

class BeltTypeSelectionItem : public QWidget {
 public:
  BeltTypeSelectionItem(BeltTypeSelectionBloc& bloc, BeltSelectionData beltSelectionData,
                        bool isVBelt, QWidget* parent = nullptr);

  // Shows the ticks of `group`, a group of the same sections, in place (the boxes keep the
  // pointer and the keyboard's focus); its items are the ones a tap toggles from now on.
  void setGroup(const BeltSelectionData& group);

  // Cells per row: 2 when any label is longer than 10 characters, else 4 (V) or 5 (sync).
  static int cellsPerRow(const BeltSelectionData& group, bool isVBelt);
  // The section positions (first, last; 0-based, inclusive) of each row.
  static std::vector<std::pair<int, int>> rowRanges(const BeltSelectionData& group, bool isVBelt);

  // The name of a section's check box ("belt_item_stNaTalvyn8M").
  static QString checkBoxName(const BeltDriveType& section);

 private:
  std::vector<std::shared_ptr<BeltItem>> _items;
  std::vector<QAbstractButton*> _boxes;
};

}  // namespace quorvel
