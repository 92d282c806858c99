// The rows of the history grid and the sort/filter layer over them. Rows are numbered newest
// first: the most recently modified record is "N", the oldest "1". Every column compares its
// cell texts in code-unit order (so "10" sorts before "2"); the name column compares names.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "quorvel/drive_history/models/drive_history_entity.h"

namespace quorvel {

enum class HistoryColumn {
  driveNo,
  name,
  dateOfCreation,
  lastModified,
  driveType,
  solutionType,
  deleteAction,
};
inline constexpr int kHistoryColumnCount = 7;

// The name cell's mark of a project stored here that the service has not confirmed yet (text;
// none for others).
inline constexpr int kOnItsWayRole = Qt::UserRole + 1;

// The heading of each column, which is also its key.
QString historyColumnTitle(HistoryColumn column);
// Seconds since the epoch as the local date "dd/MM/yyyy".
QString historyDateText(std::int64_t seconds);

class DriveHistoryGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Records = std::vector<std::shared_ptr<DriveHistoryEntity>>;

  explicit DriveHistoryGridModel(QObject* parent = nullptr);

  // Replaces every row (nothing when the same record objects come in the same order).
  void setRecords(const Records& records);
  const Records& records() const { return _records; }
  std::shared_ptr<DriveHistoryEntity> recordAt(int row) const;
  // The cell text the grid shows, sorts and filters by.
  QString cellText(int row, HistoryColumn column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Row {
    QString number;
    std::shared_ptr<DriveHistoryEntity> record;
    bool onItsWay = false;  // as last shown
  };
  Records _records;
  std::vector<Row> _rows;
};

enum class FilterKind {
  contains,
  equals,
  startsWith,
  endsWith,
  greaterThan,
  greaterThanOrEqual,
  lessThan,
  lessThanOrEqual,
};
inline constexpr std::array<FilterKind, 8> kFilterKinds = {
    FilterKind::contains, FilterKind::equals,         FilterKind::startsWith,
    FilterKind::endsWith, FilterKind::greaterThan,    FilterKind::greaterThanOrEqual,
    FilterKind::lessThan, FilterKind::lessThanOrEqual};
QString filterKindTitle(FilterKind kind);
// Does `cell` pass a filter of that kind and text? An empty filter passes everything.
bool historyFilterMatches(FilterKind kind, const QString& filter, const QString& cell);

enum class HistorySort { none, ascending, descending };

class DriveHistoryFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit DriveHistoryFilterProxy(QObject* parent = nullptr);

  void setColumnFilter(HistoryColumn column, FilterKind kind, const QString& text);
  void clearFilters();
  // Ascending, descending, then the grid's own order again; gives the new state.
  HistorySort cycleSort(HistoryColumn column);
  HistorySort sortState() const { return _sort; }
  std::shared_ptr<DriveHistoryEntity> recordAt(int proxyRow) const;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  struct Filter {
    FilterKind kind = FilterKind::contains;
    QString text;
  };
  std::array<Filter, kHistoryColumnCount> _filters;
  HistorySort _sort = HistorySort::none;
  int _sortColumn = -1;
};

}  // namespace quorvel
