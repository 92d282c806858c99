// Sorting and filtering of the results grid: each header cycles ascending, descending and
// the given order; each column filter is a range or a text filter by its column.
#pragma once

#include <map>

#include <QSortFilterProxyModel>

namespace quorvel {

enum class SortState { none, ascending, descending };

class BeltResultFilterProxy : public QSortFilterProxyModel {
 public:
  explicit BeltResultFilterProxy(QObject* parent = nullptr);

  // An empty text removes the column's filter.
  void setColumnFilter(int column, const QString& text);
  void clearFilters();
  const std::map<int, QString>& filters() const { return _filters; }

  // The header tap: next state of `column` (another column's sort ends).
  SortState cycleSort(int column);
  SortState sortStateOf(int column) const;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  std::map<int, QString> _filters;
  int _sortColumn = -1;
  SortState _sortState = SortState::none;
};

}  // namespace quorvel
