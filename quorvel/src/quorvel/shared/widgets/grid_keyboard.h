// Keyboard use of a data grid, as on the desktop: Tab and Shift+Tab leave the table for the next
// control (its filters, the page's buttons) instead of walking its cells, the arrows move the
// row the keyboard is on, and keys on that row (Enter, Space, Delete) go to the grid's own
// action. While the keyboard holds the table, that row shows the focus ring. The widget that made
// the table keeps this in a member and the table to its own end (widget_filter.h).
#pragma once

#include <functional>
#include <memory>

#include <QModelIndex>

#include "quorvel/shared/widgets/focus_ring.h"
#include "quorvel/shared/widgets/widget_filter.h"

class QPainter;
class QStyleOptionViewItem;
class QTableView;

namespace quorvel {

class GridKeyboard : public WidgetFilter {
 public:
  // Acts on `key` pressed on the row of `current`; true when it did.
  using KeyAction = std::function<bool(const QModelIndex& current, int key)>;
  // Where the keyboard starts when it enters a table with no current row (none: the first row).
  using StartRow = std::function<int()>;

  GridKeyboard(QTableView* table, KeyAction onKey, StartRow startRow = nullptr);

  bool showsRing() const;
  // Draws the ring's part in the cell of `index` when the ring is on that row.
  void paintRing(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const;

 protected:
  bool widgetEvent(QEvent* event) override;

 private:
  QTableView* _table;
  std::unique_ptr<KeyboardFocusMark> _mark;
  KeyAction _onKey;
  StartRow _startRow;
};

}  // namespace quorvel
