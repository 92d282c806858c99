#include "quorvel/belt_results/model/belt_result_filter_proxy.h"

#include "quorvel/belt_results/helper/belt_result_column.h"
#include "quorvel/belt_results/helper/custom_text_filter_type.h"
#include "quorvel/belt_results/helper/range_filter_type.h"
#include "quorvel/belt_results/helper/result_item_column_type.h"
#include "quorvel/belt_results/model/belt_result_table_model.h"

namespace quorvel {

BeltResultFilterProxy::BeltResultFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {
  setDynamicSortFilter(false);
}

void BeltResultFilterProxy::setColumnFilter(int column, const QString& text) {
  if (text.isEmpty()) {
    if (_filters.erase(column) == 0) return;
  } else {
    auto it = _filters.find(column);
    if (it != _filters.end() && it->second == text) return;
    _filters[column] = text;
  }
  invalidateRowsFilter();
}

void BeltResultFilterProxy::clearFilters() {
  if (_filters.empty()) return;
  _filters.clear();
  invalidateRowsFilter();
}

SortState BeltResultFilterProxy::cycleSort(int column) {
  if (column != _sortColumn) {
    _sortColumn = column;
    _sortState = SortState::ascending;
  } else if (_sortState == SortState::ascending) {
    _sortState = SortState::descending;
  } else if (_sortState == SortState::descending) {
    _sortState = SortState::none;
  } else {
    _sortState = SortState::ascending;
  }
  if (_sortState == SortState::none) {
    sort(-1);  // back to the order the rows were given in
  } else {
    sort(column, _sortState == SortState::ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  }
  return _sortState;
}

SortState BeltResultFilterProxy::sortStateOf(int column) const {
  return column == _sortColumn ? _sortState : SortState::none;
}

bool BeltResultFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const QString a = left.data(BeltResultTableModel::SortValueRole).toString();
  const QString b = right.data(BeltResultTableModel::SortValueRole).toString();
  const auto column = static_cast<BeltResultColumn>(left.column());
  if (column == BeltResultColumn::beltType) return DynamicValueColumnType::compare(a, b) < 0;
  return ResultItemColumnType{columnSpec(column).isNumeric}.compare(a, b) < 0;
}

bool BeltResultFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  for (const auto& [column, search] : _filters) {
    const QString base = sourceModel()->index(sourceRow, column, sourceParent).data().toString();
    const bool match =
        columnSpec(static_cast<BeltResultColumn>(column)).filter == ResultFilterKind::range
            ? RangeFilterType::compare(base, search)
            : CustomTextFilterType::compare(base, search);
    if (!match) return false;
  }
  return true;
}

}  // namespace quorvel
