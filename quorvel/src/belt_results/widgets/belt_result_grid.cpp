/*
 * Shows the belt results in a table whose header carries a filter editor for each column. Rows sit
 * in a source model; a proxy filters and sorts them before the delegate paints them. A click on a
 * radio button goes to the cubit, and the new selection returns through the state listener, so the
 * grid does not mark the row itself. Typed filters wait for a timer before they reach the proxy,
 * and changes to the proxy's rows show or hide the placeholder. Column widths follow the viewport.
 */
#include "belt_results/widgets/belt_result_grid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "belt_results/helper/custom_text_filter_type.h"
#include "belt_results/helper/range_filter_type.h"
#include "belt_results/model/no_solution_explanation.h"
#include "belt_selection/widgets/empty_belt_result_widget.h"
#include "shared/widgets/state_binding.h"
#include "shared/widgets/theme_lookup.h"

namespace quorvel {

namespace {

constexpr int kEditorHeight = 28;

// Draws the cells: the row tint, the centred text (red for reduced belt life) and the radio
// button of the belt type column.
class ResultCellDelegate : public QStyledItemDelegate {
 public:
  // The cubit is held by reference and must outlive the delegate; the owner is both its parent and
  // the widget whose theme colours are looked up.
  ResultCellDelegate(BeltResultCubit& cubit, QWidget* owner)
      : QStyledItemDelegate(owner), _cubit(cubit), _owner(owner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const auto colors = velmora::QvelColors::of(_owner);
    const auto tint = static_cast<RowTint>(index.data(BeltResultTableModel::TintRole).toInt());
    // Rows stay white when the theme colours are not found.
    QColor fill = Qt::white;
    if (colors && tint == RowTint::specialBushing) fill = colors->paleGrey;
    if (colors && tint == RowTint::selected) fill = colors->paleOrange;
    painter->fillRect(option.rect, fill);
    const bool red = index.data(BeltResultTableModel::ReducedLifeRole).toBool();
    const QColor textColor = red ? QColor(0xFF2D37) : QColor(Qt::black);
    QRect textRect = option.rect.adjusted(4, 2, -4, -2);
    int flags = Qt::TextWordWrap | Qt::AlignVCenter;
    if (index.column() == 0) {
      QStyleOptionButton radio;
      // Painting and hit testing share radioRect, so the drawn button and the clickable area
      // cannot drift apart.
      radio.rect = BeltResultGrid::radioRect(option.rect);
      radio.state = QStyle::State_Enabled |
                    (index.data(BeltResultTableModel::SelectedRole).toBool() ? QStyle::State_On
                                                                             : QStyle::State_Off);
      radio.palette = option.palette;
      radio.palette.setColor(QPalette::Highlight, Qt::black);
      QApplication::style()->drawControl(QStyle::CE_RadioButton, &radio, painter);
      textRect.setLeft(radio.rect.right() + 6);
      flags |= Qt::AlignLeft;
    } else {
      flags |= Qt::AlignHCenter;
    }
    // The view uses one painter for its cells, so the pen and font are put back before the next
    // one is drawn.
    painter->save();
    painter->setPen(textColor);
    painter->setFont(option.font);
    painter->drawText(textRect, flags, index.data().toString());
    painter->restore();
  }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    // Only the radio button picks a solution; the rest of the row does nothing.
    if (index.column() == 0 && event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The margin of 3 widens the 16 by 16 button to a 22 by 22 pixel target.
      if (mouse->button() == Qt::LeftButton && BeltResultGrid::radioRect(option.rect)
                                                   .adjusted(-3, -3, 3, 3)
                                                   .contains(mouse->position().toPoint())) {
        // The result is picked by id, not by row number, so sorting and filtering cannot change
        // which one is meant.
        _cubit.changeBeltResultSelection(
            index.data(BeltResultTableModel::IdRole).toString().toStdString());
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }

 private:
  BeltResultCubit& _cubit;
  QWidget* _owner;
};

}  // namespace

// Only the exact text "Millimetre" gives mm; a missing or different value gives Inch.
QString gridDimensionUnit(const std::optional<std::string>& profileDimension) {
  return profileDimension && *profileDimension == "Millimetre" ? QStringLiteral("mm")
                                                               : QStringLiteral("Inch");
}

FilterHeaderView::FilterHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setSectionsMovable(false);
  setHighlightSections(false);
  setDefaultAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The editors are child widgets laid over the sections, so Qt does not move them along when a
  // section changes.
  connect(this, &QHeaderView::sectionResized, this, [this] { placeEditors(); });
  connect(this, &QHeaderView::sectionMoved, this, [this] { placeEditors(); });
}

// Call it once: each call appends a further set, and placeEditors takes an editor's index as its
// column.
void FilterHeaderView::createEditors(int count) {
  for (int c = 0; c < count; ++c) {
    auto* edit = new QLineEdit(this);
    const auto column = static_cast<BeltResultColumn>(c);
    edit->setObjectName(QStringLiteral("filter_") +
                        QString::fromLatin1(columnSpec(column).fieldKey));
    edit->setPlaceholderText(columnSpec(column).filter == FilterKind::range
                                 ? RangeFilterType::title()
                                 : CustomTextFilterType::title());
    edit->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #CDCDCD;font-size:11px;}"));
    _editors.push_back(edit);
  }
  placeEditors();
}

// With a line spacing of 14 the height is 70 + 12 + 28 + 4 = 114 pixels.
QSize FilterHeaderView::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  // Five header lines at most, then the filter row.
  size.setHeight(fontMetrics().lineSpacing() * 5 + 12 + kEditorHeight + 4);
  return size;
}

void FilterHeaderView::updateGeometries() {
  QHeaderView::updateGeometries();
  placeEditors();
}

// The base class paints only the part above the 32 pixel editor strip, so the whole section is
// filled first to give the strip a background.
void FilterHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  painter->fillRect(rect, palette().button());
  painter->restore();
  QHeaderView::paintSection(painter, rect.adjusted(0, 0, 0, -(kEditorHeight + 4)), logicalIndex);
}

// Viewport positions are used rather than logical ones, so scrolling is accounted for. A section
// at 50 that is 100 wide gets an editor at 52 that is 96 wide.
void FilterHeaderView::placeEditors() {
  for (std::size_t c = 0; c < _editors.size(); ++c) {
    const int section = static_cast<int>(c);
    _editors[c]->setGeometry(sectionViewportPosition(section) + 2, height() - kEditorHeight - 2,
                             sectionSize(section) - 4, kEditorHeight);
  }
}

// The rows are read from the cubit once, here; onState later updates the selection and the filters
// but does not reload them.
BeltResultGrid::BeltResultGrid(BeltResultCubit& cubit,
                               const std::optional<std::string>& profileDimension, QWidget* parent)
    : QWidget(parent), _cubit(cubit), _model(gridDimensionUnit(profileDimension)) {
  setObjectName(QStringLiteral("belt_result_grid"));
  _model.setRows(cubit.state().beltResultList);
  _model.setSelectedResultId(cubit.state().selectedResultId);
  _proxy.setSourceModel(&_model);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _table = new QTableView(this);
  _table->setObjectName(QStringLiteral("belt_result_table"));
  _header = new FilterHeaderView(_table);
  _table->setHorizontalHeader(_header);
  _table->setModel(&_proxy);
  // This follows setModel because the header has no sections before a model is attached, and
  // placing the editors reads their positions.
  _header->createEditors(kBeltResultColumnCount);
  _header->setSectionResizeMode(QHeaderView::Fixed);
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->setFocusPolicy(Qt::NoFocus);
  _table->setWordWrap(true);
  _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _table->verticalHeader()->setDefaultSectionSize(48);
  _table->setItemDelegate(new ResultCellDelegate(cubit, this));
  layout->addWidget(_table);

  // As a child of the viewport it covers the row area only, which leaves the filter editors
  // reachable when a filter matches nothing.
  _placeholder = new EmptyBeltResultWidget(true, _table->viewport());
  // A rule of its line that rejected an existing drive is why this run's grid is empty.
  if (cubit.state().rows().empty()) {
    const auto reason = rejectedDriveReason(cubit.state().rejections);
    if (reason) _placeholder->setReason(QString::fromStdString(*reason));
  }

  // Each keystroke restarts the single-shot timer, so the filters run once, after typing has
  // paused for kFilterDelayMs.
  _filterTimer.setSingleShot(true);
  _filterTimer.setInterval(kFilterDelayMs);
  connect(&_filterTimer, &QTimer::timeout, this, [this] { applyPendingFilters(); });
  for (int c = 0; c < kBeltResultColumnCount; ++c)
    connect(_header->editor(c), &QLineEdit::textChanged, this, [this] { _filterTimer.start(); });

  // The proxy does the sorting and the arrow only mirrors it; the table's own sorting stays
  // disabled, so setting the indicator does not sort again.
  connect(_header, &QHeaderView::sectionClicked, this, [this](int column) {
    const SortState next = _proxy.cycleSort(column);
    if (next == SortState::none) {
      _header->setSortIndicatorShown(false);
    } else {
      _header->setSortIndicatorShown(true);
      _header->setSortIndicator(
          column, next == SortState::ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
  });
  connect(&_proxy, &QAbstractItemModel::modelReset, this, [this] { updatePlaceholder(); });
  connect(&_proxy, &QAbstractItemModel::layoutChanged, this, [this] { updatePlaceholder(); });
  connect(&_proxy, &QAbstractItemModel::rowsInserted, this, [this] { updatePlaceholder(); });
  connect(&_proxy, &QAbstractItemModel::rowsRemoved, this, [this] { updatePlaceholder(); });
  // The viewport can change width while the grid keeps its size, for example when a vertical
  // scroll bar appears, so its resize events are watched too.
  _table->viewport()->installEventFilter(this);

  listenState(cubit, this, [this](const BeltResultState& state) { onState(state); });
  updatePlaceholder();
}

// For a cell at 0, 0 that is 48 high, the centre is at y 23 and the button starts at 6, 15.
QRect BeltResultGrid::radioRect(const QRect& cell) {
  return QRect(cell.left() + 6, cell.center().y() - 8, 16, 16);
}

// isHidden is asked because isVisible would also be false while the grid itself is not on screen.
bool BeltResultGrid::isPlaceholderShown() const {
  return !_placeholder->isHidden();
}

// Stopping the timer first keeps a direct call from being followed by a second, delayed run.
void BeltResultGrid::applyPendingFilters() {
  _filterTimer.stop();
  for (int c = 0; c < kBeltResultColumnCount; ++c)
    _proxy.setColumnFilter(c, _header->editor(c)->text());
  updatePlaceholder();
}

void BeltResultGrid::onState(const BeltResultState& state) {
  _model.setSelectedResultId(state.selectedResultId);
  if (state.clearFilter) {
    _filterTimer.stop();
    for (int c = 0; c < kBeltResultColumnCount; ++c) {
      // Without the blocker, clearing an editor would start the filter timer again.
      QSignalBlocker block(_header->editor(c));
      _header->editor(c)->clear();
    }
    _proxy.clearFilters();
    updatePlaceholder();
  }
}

// Counts the proxy's rows, so both an empty run and filters without a match show the placeholder.
// The viewport has no layout, hence the geometry set by hand.
void BeltResultGrid::updatePlaceholder() {
  const bool empty = _proxy.rowCount() == 0;
  _placeholder->setVisible(empty);
  if (empty) _placeholder->setGeometry(_table->viewport()->rect());
}

// Shares the viewport width in proportion to the specified widths. With 1000 available and a total
// of 1500, a column of 120 gets 80, which the first column raises to 92. The division rounds down,
// so the last column takes what is left, but at least 40.
void BeltResultGrid::scaleColumns() {
  int total = 0;
  for (int c = 0; c < kBeltResultColumnCount; ++c)
    total += columnSpec(static_cast<BeltResultColumn>(c)).width;
  const int available = _table->viewport()->width();
  // Before the first layout there may be no width to share, and the sections keep the sizes they
  // have.
  if (available <= 0) return;
  int used = 0;
  for (int c = 0; c < kBeltResultColumnCount; ++c) {
    int width = available * columnSpec(static_cast<BeltResultColumn>(c)).width / total;
    if (c == 0) width = std::max(width, 92);
    if (c == kBeltResultColumnCount - 1) width = std::max(available - used, 40);
    _header->resizeSection(c, width);
    used += width;
  }
}

void BeltResultGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scaleColumns();
  updatePlaceholder();
}

bool BeltResultGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _table->viewport() && event->type() == QEvent::Resize) {
    scaleColumns();
    updatePlaceholder();
  }
  // The event is only observed here; the base result lets the viewport handle its resize as usual.
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorvel
