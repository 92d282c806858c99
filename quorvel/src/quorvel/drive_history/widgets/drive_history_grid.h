// The history grid: a read-only table of the saved projects, newest first, with a sorting
// heading (ascending, descending, own order) and a filter row under the headings. A click on a
// name opens the record's dialog; the red button in the last column asks to delete it.
#pragma once

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "quorvel/drive_history/widgets/drive_history_grid_model.h"
#include "quorvel/shared/widgets/grid_keyboard.h"

namespace quorvel {

class EmptyDriveHistoryWidget;

// The heading with a filter field and its kind selector under each title.
class HistoryFilterHeader : public QHeaderView {
  Q_OBJECT

 public:
  static constexpr int kEditorHeight = 28;

  explicit HistoryFilterHeader(QWidget* parent);
  void createEditors();
  QLineEdit* editor(HistoryColumn column) const;
  QToolButton* kindButton(HistoryColumn column) const;
  FilterKind kind(HistoryColumn column) const;
  void setKind(HistoryColumn column, FilterKind kind);

  QSize sizeHint() const override;

 signals:
  void filtersEdited();

 protected:
  void updateGeometries() override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  void placeEditors();
  std::vector<QLineEdit*> _editors;
  std::vector<QToolButton*> _kindButtons;
  std::vector<FilterKind> _kinds;
};

class DriveHistoryGrid : public QWidget {
  Q_OBJECT

 public:
  using Records = DriveHistoryGridModel::Records;
  using RecordAction = std::function<void(std::shared_ptr<DriveHistoryEntity>)>;
  static constexpr int kFilterDelayMs = 300;

  DriveHistoryGrid(RecordAction onName, RecordAction onDelete, QWidget* parent = nullptr);

  // Takes the list unless it holds the same record objects in the same order.
  void refreshGrid(const Records& records);
  void setShowEmptyPlaceHolder(bool show);
  bool isPlaceholderShown() const;

  QTableView* table() const { return _table; }
  DriveHistoryGridModel& model() { return _model; }
  DriveHistoryFilterProxy& proxy() { return _proxy; }
  HistoryFilterHeader* header() const { return _header; }
  QLineEdit* filterField(HistoryColumn column) const { return _header->editor(column); }
  // Applies the filter texts typed so far at once (what the pause does).
  void applyPendingFilters();
  // The record shown in that row of the table, as sorted and filtered.
  std::shared_ptr<DriveHistoryEntity> recordAtRow(int row) const { return _proxy.recordAt(row); }
  int hoveredRow() const { return _hoveredRow; }
  const GridKeyboard* keys() const { return _keys.get(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scaleColumns();
  void updatePlaceholder();

  DriveHistoryGridModel _model;
  DriveHistoryFilterProxy _proxy;
  QTableView* _table = nullptr;
  std::unique_ptr<GridKeyboard> _keys;
  HistoryFilterHeader* _header = nullptr;
  EmptyDriveHistoryWidget* _placeholder = nullptr;
  QTimer _filterTimer;
  bool _showPlaceholder = false;
  int _hoveredRow = -1;
  RecordAction _onName;
  RecordAction _onDelete;
};

}  // namespace quorvel
