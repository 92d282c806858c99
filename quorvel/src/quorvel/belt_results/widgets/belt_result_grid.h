// The results grid: a table of the results state's rows with a radio button per row, a header
// that sorts (ascending, descending, given order) and a filter field under every header that
// applies its text 300 ms after the last keystroke. Rows are those of the state the grid was
// created with; later states move the selection and may clear the filters.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include "quorvel/belt_results/model/belt_result_filter_proxy.h"
#include "quorvel/belt_results/model/belt_result_table_model.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/shared/widgets/grid_keyboard.h"

namespace quorvel {

class EmptyBeltResultWidget;

// The grid's length unit: the profile's, as the design takes it (inches where it names none).
LengthUnit gridDimensionUnit(const std::optional<std::string>& profileDimension);

// The header with a filter field under each column title.
class FilterHeaderView : public QHeaderView {
 public:
  explicit FilterHeaderView(QWidget* parent);
  QLineEdit* editor(int column) const { return _editors.at(static_cast<std::size_t>(column)); }
  void createEditors(int count);

  QSize sizeHint() const override;

 protected:
  void updateGeometries() override;
  // The title lines above the filter field.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  void placeEditors();
  std::vector<QLineEdit*> _editors;
};

class BeltResultGrid : public QWidget {
 public:
  static constexpr int kFilterDelayMs = 300;
  // Space between a cell's edge and its text.
  static constexpr int kCellPadding = 4;

  BeltResultGrid(BeltResultCubit& cubit, const std::optional<std::string>& profileDimension,
                 QWidget* parent = nullptr);

  QTableView* table() const { return _table; }
  BeltResultTableModel& model() { return _model; }
  BeltResultFilterProxy& proxy() { return _proxy; }
  LengthUnit dimensionUnit() const { return _model.dimensionUnit(); }
  QLineEdit* filterField(int column) const { return _header->editor(column); }
  bool isPlaceholderShown() const;
  // Applies the filter texts typed so far at once (what the pause would do).
  void applyPendingFilters();
  // The area of the radio button inside a belt type cell.
  static QRect radioRect(const QRect& cell);
  // Whether `text` fits whole into the text area of a cell of `column` (wrapped at spaces).
  static bool textFits(const QFontMetrics& metrics, const QString& text, const QRect& cell,
                       int column);
  // The width `text` takes on one line.
  static int singleLineWidth(const QFontMetrics& metrics, const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onState(const BeltResultState& state);
  void scaleColumns();
  int partNumberColumnMinimum();
  void updatePlaceholder();

  BeltResultCubit& _cubit;
  BeltResultTableModel _model;
  BeltResultFilterProxy _proxy;
  QTableView* _table = nullptr;
  std::unique_ptr<GridKeyboard> _keys;
  FilterHeaderView* _header = nullptr;
  EmptyBeltResultWidget* _placeholder = nullptr;
  QTimer _filterTimer;
  int _partNumberWidth = -1;
  QFont _measuredFont;
  int _measuredDpi = 0;
};

}  // namespace quorvel
