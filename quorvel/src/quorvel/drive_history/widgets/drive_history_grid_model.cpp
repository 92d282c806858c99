/*
 * Turns the saved projects into numbered rows of cell text and puts a filter and sort layer over
 * them. setRecords orders the records and fixes their numbers; cellText then gives the whole text
 * of a cell, and the view reads it through data(), which bounds the names. The proxy goes past
 * data() and calls cellText itself. Rows given to the proxy's recordAt are counted as the table
 * shows them and are mapped back to the model's rows first.
 */
#include "quorvel/drive_history/widgets/drive_history_grid_model.h"

#include <QDateTime>
#include <algorithm>

#include "quorvel/drive_history/models/on_its_way.h"
#include "quorvel/shared/display_text.h"
#include "quorvel/shared/format_date.h"

namespace quorvel {

namespace {

// The cast is unchecked: the source set on the proxy must be a DriveHistoryGridModel, since
// filtering and comparing call its cellText.
const DriveHistoryGridModel* sourceOf(const QSortFilterProxyModel* proxy) {
  return static_cast<const DriveHistoryGridModel*>(proxy->sourceModel());
}

}  // namespace

QString historyColumnTitle(HistoryColumn column) {
  switch (column) {
    case HistoryColumn::driveNo:
      return QStringLiteral("Drive No.");
    case HistoryColumn::name:
      return QStringLiteral("Name");
    case HistoryColumn::dateOfCreation:
      return QStringLiteral("Date of Creation");
    case HistoryColumn::lastModified:
      return QStringLiteral("Last Modified");
    case HistoryColumn::driveType:
      return QStringLiteral("Drive Type");
    case HistoryColumn::solutionType:
      return QStringLiteral("Solution Type");
    case HistoryColumn::deleteAction:
      return QStringLiteral("Delete");
  }
  return {};
}

QString historyDateText(std::int64_t seconds) {
  return formatRecordDateOfSeconds(seconds);
}

DriveHistoryGridModel::DriveHistoryGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Comparing the lists compares pointers, not the records behind them. The same objects in the same
// order therefore keep their rows and numbers, even when a field was edited in place, and only the
// marks are checked again.
void DriveHistoryGridModel::setRecords(const Records& records) {
  if (records == _records) {
    // The same records; a project the service has confirmed since loses its mark.
    for (std::size_t i = 0; i < _rows.size(); ++i) {
      const bool marked = isOnItsWay(*_rows[i].record);
      if (marked == _rows[i].onItsWay) continue;
      _rows[i].onItsWay = marked;
      const QModelIndex name = index(static_cast<int>(i), static_cast<int>(HistoryColumn::name));
      emit dataChanged(name, name, {kOnItsWayRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    }
    return;
  }
  // Views and the proxy hold indexes into the old rows; the reset pair tells them to drop these,
  // so the rows must change between the two calls.
  beginResetModel();
  // Kept in the caller's order, because the next call compares its list with this one; the sorting
  // is done on a copy.
  _records = records;
  Records ordered = records;
  // Oldest first for the moment, as a record's number is its place in this order plus one. Records
  // with the same date keep the caller's order here, so after the backward walk the later one
  // stands above.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return a->lastModificationDate < b->lastModificationDate;
  });
  _rows.clear();
  _rows.reserve(ordered.size());
  // Walks from newest to oldest: dates 10, 30, 20 are sorted to 10, 20, 30 and give the rows "3"
  // (30), "2" (20) and "1" (10). The test reads i before lowering it, so an empty list ends at
  // once.
  for (std::size_t i = ordered.size(); i-- > 0;) {
    _rows.push_back(Row{QString::number(i + 1), ordered[i], isOnItsWay(*ordered[i])});
  }
  endResetModel();
}

std::shared_ptr<DriveHistoryEntity> DriveHistoryGridModel::recordAt(int row) const {
  if (row < 0 || row >= static_cast<int>(_rows.size())) return nullptr;
  return _rows[static_cast<std::size_t>(row)].record;
}

// The row must exist: at() throws std::out_of_range otherwise, and a negative row turns into a
// huge index and throws too. recordAt gives null in the same case.
QString DriveHistoryGridModel::cellText(int row, HistoryColumn column) const {
  const Row& r = _rows.at(static_cast<std::size_t>(row));
  switch (column) {
    case HistoryColumn::driveNo:
      return r.number;
    case HistoryColumn::name:
      return QString::fromStdString(r.record->name);
    case HistoryColumn::dateOfCreation:
      return historyDateText(r.record->dateOfCreation);
    case HistoryColumn::lastModified:
      return historyDateText(r.record->lastModificationDate);
    case HistoryColumn::driveType:
      // Any other stored value, an empty one too, reads as Multi Pulley; the solution type below
      // falls back the same way.
      return r.record->driveType == "TWO_PULLEY" ? QStringLiteral("Two Pulley")
                                                 : QStringLiteral("Multi Pulley");
    case HistoryColumn::solutionType:
      return r.record->solutionType == "NEW_DRIVE_DESIGN" ? QStringLiteral("New Drive Design")
                                                          : QStringLiteral("Existing Drive Design");
    case HistoryColumn::deleteAction:
      return {};
  }
  return {};
}

int DriveHistoryGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int DriveHistoryGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kHistoryColumnCount;
}

QVariant DriveHistoryGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kHistoryColumnCount) {
    return {};
  }
  const auto column = static_cast<HistoryColumn>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      // Only a bounded part of a name is ever laid out; sorting and filters read it whole.
      // Only a bounded part of a name is ever laid out; sorting and filters read it whole.
      if (column == HistoryColumn::name) {
        return boundedDisplayText(_rows.at(static_cast<std::size_t>(index.row())).record->name);
      }
      return cellText(index.row(), column);
    case Qt::TextAlignmentRole:
      return static_cast<int>(Qt::AlignCenter);
    case kOnItsWayRole:
      // Listed as soon as it is stored here; marked until the service confirms it.
      if (column == HistoryColumn::name &&
          isOnItsWay(*_rows.at(static_cast<std::size_t>(index.row())).record)) {
        return QString::fromUtf8(kOnItsWayText);
      }
      return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
      // A marked name explains its mark and the delete cell names its action; other cells have no
      // tip.
      if (column == HistoryColumn::name &&
          isOnItsWay(*_rows.at(static_cast<std::size_t>(index.row())).record)) {
        return QString::fromUtf8(kOnItsWayToolTip);
      }
      return column == HistoryColumn::deleteAction ? QVariant(QStringLiteral("Delete"))
                                                   : QVariant();
    default:
      return {};
  }
}

QVariant DriveHistoryGridModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kHistoryColumnCount) return {};
  if (role == Qt::DisplayRole) return historyColumnTitle(static_cast<HistoryColumn>(section));
  if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
  return {};
}

Qt::ItemFlags DriveHistoryGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString filterKindTitle(FilterKind kind) {
  switch (kind) {
    case FilterKind::contains:
      return QStringLiteral("Contains");
    case FilterKind::equals:
      return QStringLiteral("Equals");
    case FilterKind::startsWith:
      return QStringLiteral("Starts with");
    case FilterKind::endsWith:
      return QStringLiteral("Ends with");
    case FilterKind::greaterThan:
      return QStringLiteral("Greater than");
    case FilterKind::greaterThanOrEqual:
      return QStringLiteral("Greater than or equal to");
    case FilterKind::lessThan:
      return QStringLiteral("Less than");
    case FilterKind::lessThanOrEqual:
      return QStringLiteral("Less than or equal to");
  }
  return {};
}

// The text kinds ignore case, the ordering kinds do not. With the filter "belt", the cell "Belt"
// passes equals but fails greaterThanOrEqual, because 'B' (66) comes before 'b' (98) and order is
// negative. Numbers are texts here as well: "10" passes lessThan with the filter "9".
bool historyFilterMatches(FilterKind kind, const QString& filter, const QString& cell) {
  if (filter.isEmpty()) return true;
  // The ordering kinds compare as the columns sort: code-unit order.
  const int order = QString::compare(cell, filter, Qt::CaseSensitive);
  switch (kind) {
    case FilterKind::contains:
      return cell.contains(filter, Qt::CaseInsensitive);
    case FilterKind::equals:
      return QString::compare(cell, filter, Qt::CaseInsensitive) == 0;
    case FilterKind::startsWith:
      return cell.startsWith(filter, Qt::CaseInsensitive);
    case FilterKind::endsWith:
      return cell.endsWith(filter, Qt::CaseInsensitive);
    case FilterKind::greaterThan:
      return order > 0;
    case FilterKind::greaterThanOrEqual:
      return order >= 0;
    case FilterKind::lessThan:
      return order < 0;
    case FilterKind::lessThanOrEqual:
      return order <= 0;
  }
  return true;
}

DriveHistoryFilterProxy::DriveHistoryFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {
  setDynamicSortFilter(true);
}

void DriveHistoryFilterProxy::setColumnFilter(HistoryColumn column, FilterKind kind,
                                              const QString& text) {
  // That column's text is empty, so a filter of the default kind, contains, would hide every row.
  if (column == HistoryColumn::deleteAction) return;
  auto& filter = _filters.at(static_cast<std::size_t>(column));
  if (filter.kind == kind && filter.text == text) return;
  filter.kind = kind;
  filter.text = text;
  invalidateFilter();
}

void DriveHistoryFilterProxy::clearFilters() {
  for (auto& filter : _filters) filter = Filter{};
  invalidateFilter();
}

// Another column starts at ascending, whatever state the last one was in. Repeated calls for name
// (1) give ascending, descending, none; none puts _sortColumn back to -1, so the fourth call
// counts as a new column and starts at ascending.
HistorySort DriveHistoryFilterProxy::cycleSort(HistoryColumn column) {
  const int c = static_cast<int>(column);
  if (c != _sortColumn) {
    _sort = HistorySort::ascending;
  } else {
    _sort = _sort == HistorySort::ascending    ? HistorySort::descending
            : _sort == HistorySort::descending ? HistorySort::none
                                               : HistorySort::ascending;
  }
  _sortColumn = c;
  if (_sort == HistorySort::none) {
    sort(-1);
    _sortColumn = -1;
  } else {
    sort(c, _sort == HistorySort::ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  }
  return _sort;
}

std::shared_ptr<DriveHistoryEntity> DriveHistoryFilterProxy::recordAt(int proxyRow) const {
  // A row outside the table gives an invalid index, which maps to an invalid one, and the answer
  // is null.
  const QModelIndex source = mapToSource(index(proxyRow, 0));
  return source.isValid() ? sourceOf(this)->recordAt(source.row()) : nullptr;
}

// A row must pass every filter that has text. Empty ones are skipped before cellText is called,
// which saves formatting cells that no filter looks at.
bool DriveHistoryFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  const auto* model = sourceOf(this);
  for (int c = 0; c < kHistoryColumnCount; ++c) {
    const auto& filter = _filters.at(static_cast<std::size_t>(c));
    if (filter.text.isEmpty()) continue;
    if (!historyFilterMatches(filter.kind, filter.text,
                              model->cellText(sourceRow, static_cast<HistoryColumn>(c)))) {
      return false;
    }
  }
  return true;
}

// The base class passes indexes of the source model, so their rows go to cellText without mapping.
bool DriveHistoryFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const auto* model = sourceOf(this);
  const auto column = static_cast<HistoryColumn>(left.column());
  return QString::compare(model->cellText(left.row(), column), model->cellText(right.row(), column),
                          Qt::CaseSensitive) < 0;
}

}  // namespace quorvel
