#include "quorvel/belt_results/widgets/belt_result_grid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include "quorvel/belt_results/helper/custom_text_filter_type.h"
#include "quorvel/belt_results/helper/range_filter_type.h"
#include "quorvel/belt_results/model/no_solution_explanation.h"
#include "quorvel/drive_design/models/drive_design_type.h"
#include "quorvel/shared/widgets/empty_belt_result_widget.h"
#include "quorvel/shared/widgets/grid_keyboard.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/table_look.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "quorvel/shared/widgets/toast_overlay.h"
#include "velmora_ui/theme/theme_style.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {

namespace {

constexpr int kEditorHeight = 34;  // two lines of the hint

// Draws the cells: the row tint, the centred text (red for reduced belt life) and the radio
// button of the belt type column.
int textFlags(int column) {
  return Qt::TextWordWrap | Qt::AlignVCenter | (column == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
}

QRect textRect(const QRect& cell, int column) {
  QRect rect = cell.adjusted(BeltResultGrid::kCellPadding, 2, -BeltResultGrid::kCellPadding, -2);
  if (column == 0) rect.setLeft(BeltResultGrid::radioRect(cell).right() + 6);
  return rect;
}

// A column's filter field. Its hint ("enter range e.g. 0-20") is longer than a narrow column is
// wide: it wraps onto a second line in a smaller face instead of being cut.
class ResultFilterEdit : public QLineEdit {
 public:
  ResultFilterEdit(const QString& hint, QWidget* parent) : QLineEdit(parent), _hint(hint) {
    setToolTip(hint);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    if (!text().isEmpty()) return;
    QPainter p(this);
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    p.setPen(QColor(0x75, 0x75, 0x75));
    p.drawText(QRectF(rect()).adjusted(5, 1, -3, -1),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, _hint);
  }

 private:
  QString _hint;
};

class ResultCellDelegate : public QStyledItemDelegate {
 public:
  ResultCellDelegate(BeltResultCubit& cubit, const GridKeyboard* keys, QWidget* owner)
      : QStyledItemDelegate(owner), _cubit(cubit), _keys(keys), _owner(owner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const auto colors = velmora::QvelColors::of(_owner);
    const auto tint = static_cast<RowTint>(index.data(BeltResultTableModel::TintRole).toInt());
    QColor fill = Qt::white;
    if (colors && tint == RowTint::specialBushing) fill = colors->paleGrey;
    if (colors && tint == RowTint::selected) fill = colors->paleOrange;
    painter->fillRect(option.rect, fill);
    const bool red = index.data(BeltResultTableModel::ReducedLifeRole).toBool();
    const QColor textColor = red ? QColor(0xFF2D37) : QColor(Qt::black);
    if (index.column() == 0) {
      QStyleOptionButton radio;
      radio.rect = BeltResultGrid::radioRect(option.rect);
      radio.state = QStyle::State_Enabled |
                    (index.data(BeltResultTableModel::SelectedRole).toBool() ? QStyle::State_On
                                                                             : QStyle::State_Off);
      radio.palette = option.palette;
      radio.palette.setColor(QPalette::Highlight, Qt::black);
      QApplication::style()->drawControl(QStyle::CE_RadioButton, &radio, painter);
    }
    painter->save();
    painter->setPen(textColor);
    painter->setFont(option.font);
    painter->drawText(textRect(option.rect, index.column()), textFlags(index.column()),
                      index.data().toString());
    painter->restore();
    _keys->paintRing(painter, option, index);
  }

  // A cell whose text does not fit shows the whole text on hover; the others show nothing.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (!event || !view || event->type() != QEvent::ToolTip) {
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString text = index.data().toString();
    if (!text.isEmpty() && !BeltResultGrid::textFits(view->viewport()->fontMetrics(), text,
                                                     option.rect, index.column())) {
      QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    } else {
      QToolTip::hideText();
    }
    return true;
  }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    // Only the radio button picks a solution; the rest of the row does nothing.
    if (index.column() == 0 && event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && BeltResultGrid::radioRect(option.rect)
                                                   .adjusted(-3, -3, 3, 3)
                                                   .contains(mouse->position().toPoint())) {
        _cubit.changeBeltResultSelection(
            index.data(BeltResultTableModel::IdRole).toString().toStdString());
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }

 private:
  BeltResultCubit& _cubit;
  const GridKeyboard* _keys;
  QWidget* _owner;
};

}  // namespace

LengthUnit gridDimensionUnit(const std::optional<std::string>& profileDimension) {
  return profileUnitChoice(profileDimension, std::nullopt, std::nullopt).length;
}

FilterHeaderView::FilterHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setSectionsMovable(false);
  setHighlightSections(false);
  setDefaultAlignment(Qt::AlignHCenter | Qt::AlignTop);
  connect(this, &QHeaderView::sectionResized, this, [this] { placeEditors(); });
  connect(this, &QHeaderView::sectionMoved, this, [this] { placeEditors(); });
}

void FilterHeaderView::createEditors(int count) {
  for (int c = 0; c < count; ++c) {
    const auto column = static_cast<BeltResultColumn>(c);
    auto* edit = new ResultFilterEdit(columnSpec(column).filter == ResultFilterKind::range
                                          ? RangeFilterType::title()
                                          : CustomTextFilterType::title(),
                                      this);
    edit->setObjectName(QStringLiteral("filter_") +
                        QString::fromLatin1(columnSpec(column).fieldKey));
    // The focused field's outline is the theme's focus mark, 2 px, as on the forms' fields.
    edit->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #CDCDCD;font-size:11px;}"
                                       "QLineEdit:focus{border:2px solid %1;}")
                            .arg(velmora::cssColor(velmora::focusMarkColor(
                                velmora::velmoraUIThemeLight().colorScheme.primary, Qt::white))));
    _editors.push_back(edit);
  }
  placeEditors();
}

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

void FilterHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  paintTableHeaderSection(painter, this, rect, rect.adjusted(0, 0, 0, -(kEditorHeight + 4)),
                          logicalIndex);
}

void FilterHeaderView::placeEditors() {
  for (std::size_t c = 0; c < _editors.size(); ++c) {
    const int section = static_cast<int>(c);
    _editors[c]->setGeometry(sectionViewportPosition(section) + 2, height() - kEditorHeight - 2,
                             sectionSize(section) - 4, kEditorHeight);
  }
}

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
  _header->createEditors(kBeltResultColumnCount);
  // A toast stands below the column titles and filters, which stay usable while it shows.
  markToastHeader(_header);
  _header->setSectionResizeMode(QHeaderView::Fixed);
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  // The keyboard picks a solution as the radio button does: the arrows move to a row, Space or
  // Enter choose it.
  _keys = std::make_unique<GridKeyboard>(
      _table,
      [this](const QModelIndex& current, int key) {
        if (key == Qt::Key_Delete) return false;
        _cubit.changeBeltResultSelection(
            current.siblingAtColumn(0).data(BeltResultTableModel::IdRole).toString().toStdString());
        return true;
      },
      [this] {
        for (int r = 0; r < _proxy.rowCount(); ++r) {
          if (_proxy.index(r, 0).data(BeltResultTableModel::SelectedRole).toBool()) return r;
        }
        return 0;
      });
  _table->setWordWrap(true);
  // Only a window too narrow for the whole part numbers needs it.
  _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  applyTableLook(_table);
  _table->setItemDelegate(new ResultCellDelegate(cubit, _keys.get(), this));
  layout->addWidget(_table);

  _placeholder = new EmptyBeltResultWidget(true, _table->viewport());
  // A rule of its line that rejected an existing drive is why this run's grid is empty.
  if (cubit.state().rows().empty()) {
    const auto reason = rejectedDriveReason(cubit.state().rejections);
    if (reason) _placeholder->setReason(QString::fromStdString(*reason));
  }

  _filterTimer.setSingleShot(true);
  _filterTimer.setInterval(kFilterDelayMs);
  connect(&_filterTimer, &QTimer::timeout, this, [this] { applyPendingFilters(); });
  for (int c = 0; c < kBeltResultColumnCount; ++c)
    connect(_header->editor(c), &QLineEdit::textChanged, this, [this] { _filterTimer.start(); });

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
  _table->viewport()->installEventFilter(this);

  listenState(cubit, this, [this](const BeltResultState& state) { onState(state); });
  updatePlaceholder();
}

QRect BeltResultGrid::radioRect(const QRect& cell) {
  return QRect(cell.left() + 6, cell.center().y() - 8, 16, 16);
}

bool BeltResultGrid::isPlaceholderShown() const {
  return !_placeholder->isHidden();
}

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
      QSignalBlocker block(_header->editor(c));
      _header->editor(c)->clear();
    }
    _proxy.clearFilters();
    updatePlaceholder();
  }
}

void BeltResultGrid::updatePlaceholder() {
  const bool empty = _proxy.rowCount() == 0;
  _placeholder->setVisible(empty);
  if (empty) _placeholder->setGeometry(_table->viewport()->rect());
}

bool BeltResultGrid::textFits(const QFontMetrics& metrics, const QString& text, const QRect& cell,
                              int column) {
  const QRect area = textRect(cell, column);
  const QRect needed = metrics.boundingRect(area, textFlags(column), text);
  return needed.width() <= area.width() && needed.height() <= area.height();
}

int BeltResultGrid::singleLineWidth(const QFontMetrics& metrics, const QString& text) {
  // Measured as the painter lays the text out, side bearings included.
  return metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 10), Qt::AlignLeft | Qt::AlignTop, text)
      .width();
}

int BeltResultGrid::partNumberColumnMinimum() {
  // Measured once per font: the rows never change during the grid's life.
  QWidget* viewport = _table->viewport();
  if (_partNumberWidth < 0 || viewport->font() != _measuredFont ||
      viewport->logicalDpiY() != _measuredDpi) {
    const QFontMetrics metrics = viewport->fontMetrics();
    int widest = 0;
    const int column = static_cast<int>(BeltResultColumn::beltPartNumber);
    for (int r = 0; r < _model.rowCount(); ++r) {
      widest =
          std::max(widest, singleLineWidth(metrics, _model.index(r, column).data().toString()));
    }
    // The text area's padding on both sides and a pixel of rounding.
    _partNumberWidth = widest > 0 ? widest + 2 * kCellPadding + 1 : 0;
    _measuredFont = viewport->font();
    _measuredDpi = viewport->logicalDpiY();
  }
  return _partNumberWidth;
}

void BeltResultGrid::scaleColumns() {
  const int available = _table->viewport()->width();
  if (available <= 0) return;
  std::vector<int> minimums(kBeltResultColumnCount, 0);
  minimums.front() = 92;
  minimums.back() = 40;
  // A part number is never cut: its column holds the longest one of the rows.
  minimums[static_cast<std::size_t>(BeltResultColumn::beltPartNumber)] = partNumberColumnMinimum();
  const std::vector<int> widths = fitColumnWidths(minimums, available);
  for (int c = 0; c < kBeltResultColumnCount; ++c)
    _header->resizeSection(c, widths[static_cast<std::size_t>(c)]);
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
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorvel
