/*
 * Shows the saved records in a table whose header carries a filter field and a filter kind for the
 * columns. Records go from _model through _proxy, which filters and sorts, to the view, so row
 * numbers in clicks, keys, hovering and painting are proxy rows and are turned into records by
 * _proxy.recordAt. Header edits only restart a timer; when it runs out, applyPendingFilters copies
 * the header's whole state into the proxy. Mouse and keyboard end in the same two callbacks,
 * _onName and _onDelete. The viewport's event filter keeps _hoveredRow, which the delegate reads
 * while painting.
 */
#include "quorvel/drive_history/widgets/drive_history_grid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/elided_text_label.h"
#include "quorvel/shared/widgets/grid_keyboard.h"
#include "quorvel/shared/widgets/table_look.h"
#include "velmora_ui/theme/theme_style.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {

namespace {

constexpr int kDriveNoMinWidth = 92;
const QColor kLinkColor(0x19, 0x76, 0xD2);
const QColor kDeleteColor(0xD3, 0x2F, 0x2F);

// The button is a centred square of at most 32 px with about 4 px free above and below: a cell 48
// px high gives 32, one 30 px high gives 22. Painting and the pointer test in eventFilter both use
// this function, so the hand cursor matches what is drawn.
QRect deleteButtonRect(const QRect& cell) {
  const int side = std::min(32, cell.height() - 8);
  return QRect(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
}

// Names as links (blue and underlined under the pointer), the delete column as a red button,
// every other cell as centred text.
class HistoryCellDelegate : public QStyledItemDelegate {
 public:
  explicit HistoryCellDelegate(DriveHistoryGrid* grid) : QStyledItemDelegate(grid), _grid(grid) {}

 protected:
  // A project on its way says so after its name, in the cell's size as in its drawing.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call has to come first: it sets option->text from the model, and would overwrite a
    // mark added before it.
    QStyledItemDelegate::initStyleOption(option, index);
    const QString mark = index.data(kOnItsWayRole).toString();
    if (!mark.isEmpty()) option->text += QStringLiteral(" (%1)").arg(mark);
  }

 public:
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const auto column = static_cast<HistoryColumn>(index.column());
    if (column == HistoryColumn::deleteAction) {
      QStyleOptionViewItem base = option;
      base.text.clear();
      // The base draws the cell's background and selection, so it has to run before the button is
      // painted on top.
      QStyledItemDelegate::paint(painter, base, index);
      // The view uses one painter for many cells, so the pen, brush and antialiasing set below
      // must be undone before returning.
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      const QRect r = deleteButtonRect(option.rect);
      painter->setPen(Qt::NoPen);
      painter->setBrush(kDeleteColor);
      painter->drawRoundedRect(r, 6, 6);
      // A bin: lid, handle and body with three slats.
      QPen pen(Qt::white, 1.6);
      painter->setPen(pen);
      painter->setBrush(Qt::NoBrush);
      // The bin's frame is a share of the button: at 32 px it is about 14 px wide and 18.6 px
      // high. The small offsets in the strokes below are fixed pixels and do not scale with it.
      const QRectF b = QRectF(r).adjusted(r.width() * 0.28, r.height() * 0.22, -r.width() * 0.28,
                                          -r.height() * 0.2);
      painter->drawLine(QPointF(b.left() - 2, b.top() + 3), QPointF(b.right() + 2, b.top() + 3));
      painter->drawLine(QPointF(b.center().x() - 2.5, b.top()),
                        QPointF(b.center().x() + 2.5, b.top()));
      // The path is left open at the top, where the lid line drawn above closes the shape.
      QPainterPath body;
      body.moveTo(b.left(), b.top() + 5);
      body.lineTo(b.left() + 1.5, b.bottom());
      body.lineTo(b.right() - 1.5, b.bottom());
      body.lineTo(b.right(), b.top() + 5);
      painter->drawPath(body);
      for (double f : {0.35, 0.5, 0.65}) {
        const double x = b.left() + b.width() * f;
        painter->drawLine(QPointF(x, b.top() + 8), QPointF(x, b.bottom() - 3));
      }
      painter->restore();
      // Comes after restore(), so the ring is not drawn with the bin's pen, and last, so that the
      // button does not cover it.
      _grid->keys()->paintRing(painter, option, index);
      return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.displayAlignment = Qt::AlignCenter;
    opt.features |= QStyleOptionViewItem::WrapText;
    if (column == HistoryColumn::name) {
      // Both numbers are proxy rows. hoveredRow is set only while the pointer is over a name, so
      // hovering over another cell of the row does not make its name look like a link.
      const bool hovered = _grid->hoveredRow() == index.row();
      opt.palette.setColor(QPalette::Text, hovered ? kLinkColor : QColor(Qt::black));
      opt.font.setUnderline(hovered);
      // A long name is cut before a copy's mark, which stays readable.
      const int lines = std::max(1, (opt.rect.height() - 4) / QFontMetrics(opt.font).lineSpacing());
      opt.text = ElidedTextLabel::elidedLines(opt.text, opt.font, opt.rect.width() - 12, lines);
    } else {
      opt.palette.setColor(QPalette::Text, Qt::black);
    }
    QStyledItemDelegate::paint(painter, opt, index);
    _grid->keys()->paintRing(painter, option, index);
  }

 private:
  DriveHistoryGrid* _grid;
};

}  // namespace

HistoryFilterHeader::HistoryFilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  // A header created by hand does not report clicks by default; without this sectionClicked would
  // not arrive and sorting would not start.
  setSectionsClickable(true);
  setSectionsMovable(false);
  setHighlightSections(false);
  setDefaultAlignment(Qt::AlignCenter);
  // Runs harmlessly before createEditors, as placeEditors loops over the editors that exist.
  connect(this, &QHeaderView::sectionResized, this, [this] { placeEditors(); });
}

// Fills _editors, _kindButtons and _kinds in step, one entry per column, so a column's number is
// its index in each of them. Call it once: a second call would append another set behind the
// first.
void HistoryFilterHeader::createEditors() {
  const QString focusMark = velmora::cssColor(
      velmora::focusMarkColor(velmora::velmoraUIThemeLight().colorScheme.primary, Qt::white));
  for (int c = 0; c < kHistoryColumnCount; ++c) {
    const auto column = static_cast<HistoryColumn>(c);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("filter_%1").arg(c));
    // The focused field and kind button are outlined in the theme's focus mark, 2 px, as the
    // results grid's filter fields are.
    edit->setStyleSheet(
        QStringLiteral("QLineEdit{border:1px solid #CDCDCD;font-size:11px;background:white;"
                       "color:black;} QLineEdit:disabled{background:#F2F2F2;}"
                       "QLineEdit:focus{border:2px solid %1;}")
            .arg(focusMark));
    auto* kind = new QToolButton(this);
    kind->setObjectName(QStringLiteral("filter_kind_%1").arg(c));
    // Drawn, as the symbol is missing from the theme's faces.
    kind->setIcon(appIcon(AppIcon::arrowDropDown, QColor(0x4D, 0x4D, 0x4D), 16));
    kind->setIconSize(QSize(16, 16));
    kind->setAutoRaise(true);
    kind->setPopupMode(QToolButton::InstantPopup);
    kind->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"
                                       "QToolButton:focus{border:2px solid %1;}")
                            .arg(focusMark));
    auto* menu = new QMenu(kind);
    for (FilterKind k : kFilterKinds) {
      QAction* action = menu->addAction(filterKindTitle(k));
      action->setCheckable(true);
      action->setChecked(k == FilterKind::contains);
      // The actions are not in an exclusive group, so picking the current kind again would leave
      // it unchecked; setKind sets all the check marks anew. Its setChecked calls do not emit
      // triggered, so this does not loop.
      connect(action, &QAction::triggered, this, [this, column, k] {
        setKind(column, k);
        emit filtersEdited();
      });
    }
    kind->setMenu(menu);
    kind->setToolTip(filterKindTitle(FilterKind::contains));
    // The delete column cannot be filtered but still gets its entries, which keeps the indexes
    // equal to the column numbers.
    if (column == HistoryColumn::deleteAction) {
      edit->setEnabled(false);
      kind->setEnabled(false);
      kind->hide();
    }
    connect(edit, &QLineEdit::textChanged, this, [this] { emit filtersEdited(); });
    _editors.push_back(edit);
    _kindButtons.push_back(kind);
    _kinds.push_back(FilterKind::contains);
  }
  placeEditors();
}

// The three lookups use at(), so a call before createEditors throws instead of reading past the
// end.
QLineEdit* HistoryFilterHeader::editor(HistoryColumn column) const {
  return _editors.at(static_cast<std::size_t>(column));
}

QToolButton* HistoryFilterHeader::kindButton(HistoryColumn column) const {
  return _kindButtons.at(static_cast<std::size_t>(column));
}

FilterKind HistoryFilterHeader::kind(HistoryColumn column) const {
  return _kinds.at(static_cast<std::size_t>(column));
}

// Changes only the header's own state and does not emit filtersEdited. The menu handler does that
// itself; other callers have to see to it that the filters are applied.
void HistoryFilterHeader::setKind(HistoryColumn column, FilterKind kind) {
  const auto c = static_cast<std::size_t>(column);
  _kinds.at(c) = kind;
  QToolButton* button = _kindButtons.at(c);
  button->setToolTip(filterKindTitle(kind));
  const auto actions = button->menu()->actions();
  for (int i = 0; i < actions.size(); ++i) {
    // The menu was filled in the order of kFilterKinds, so the action at position i stands for the
    // kind at position i. Any extra menu entry would break this pairing.
    actions[i]->setChecked(kFilterKinds.at(static_cast<std::size_t>(i)) == kind);
  }
  // A kind other than the default is named inside the empty field, so it can be seen without
  // opening the menu.
  _editors.at(c)->setPlaceholderText(kind == FilterKind::contains ? QString()
                                                                  : filterKindTitle(kind));
}

QSize HistoryFilterHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  // Room for two lines of title plus 14 px, then the editor strip of kEditorHeight + 4. With a
  // line spacing of 16 that is 50 px plus kEditorHeight. paintSection and placeEditors count on
  // the same strip, so the three have to change together.
  size.setHeight(fontMetrics().lineSpacing() * 2 + 14 + kEditorHeight + 4);
  return size;
}

// The editors are placed by hand and hang on the header's height, so they must follow a new
// geometry even when no section was resized.
void HistoryFilterHeader::updateGeometries() {
  QHeaderView::updateGeometries();
  placeEditors();
}

void HistoryFilterHeader::paintSection(QPainter* painter, const QRect& rect,
                                       int logicalIndex) const {
  // The second rectangle leaves out the editor strip at the bottom.
  paintTableHeaderSection(painter, this, rect, rect.adjusted(0, 0, 0, -(kEditorHeight + 4)),
                          logicalIndex);
}

// Puts each field in its section with 2 px free on every side. A section at 100 that is 120 wide
// gives x = 102 and w = 116: the field takes 98 px and the button the last 18, starting at 200.
void HistoryFilterHeader::placeEditors() {
  const int button = 18;
  for (std::size_t c = 0; c < _editors.size(); ++c) {
    const int section = static_cast<int>(c);
    const int x = sectionViewportPosition(section) + 2;
    const int w = sectionSize(section) - 4;
    const int y = height() - kEditorHeight - 2;
    // isVisibleTo answers as if the header were shown. isVisible would be false for all buttons
    // until the window appears, and the fields would be laid out at full width beneath them.
    const bool withKind = _kindButtons[c]->isVisibleTo(this);
    _editors[c]->setGeometry(x, y, withKind ? w - button : w, kEditorHeight);
    _kindButtons[c]->setGeometry(x + w - button, y, button, kEditorHeight);
  }
}

DriveHistoryGrid::DriveHistoryGrid(RecordAction onName, RecordAction onDelete, QWidget* parent)
    : QWidget(parent), _onName(std::move(onName)), _onDelete(std::move(onDelete)) {
  setObjectName(QStringLiteral("drive_history_grid"));
  _proxy.setSourceModel(&_model);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _table = new QTableView(this);
  _table->setObjectName(QStringLiteral("drive_history_table"));
  // The header goes in before the model, and its editors are made after both, when the sections
  // they are placed over exist.
  _header = new HistoryFilterHeader(_table);
  _table->setHorizontalHeader(_header);
  _table->setModel(&_proxy);
  _header->createEditors();
  // The user cannot drag the column widths; scaleColumns sets them from code, which this mode
  // still allows.
  _header->setSectionResizeMode(QHeaderView::Fixed);
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionBehavior(QAbstractItemView::SelectRows);
  _table->setSelectionMode(QAbstractItemView::SingleSelection);
  _table->setWordWrap(true);
  _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  applyTableLook(_table);
  // Without tracking, moves would arrive only while a mouse button is held, and the names would
  // not react to hovering.
  _table->setMouseTracking(true);
  // Enter or Space opens the row's project, or asks to delete it on the delete cell; Delete asks
  // from anywhere on the row.
  _keys = std::make_unique<GridKeyboard>(_table, [this](const QModelIndex& current, int key) {
    const auto record = _proxy.recordAt(current.row());
    if (!record) return false;
    const bool onDelete =
        static_cast<HistoryColumn>(current.column()) == HistoryColumn::deleteAction;
    if (key == Qt::Key_Delete || onDelete) {
      if (_onDelete) _onDelete(record);
    } else if (_onName) {
      _onName(record);
    }
    return true;
  });
  // The view does not take ownership of a delegate; the grid does, as its parent.
  _table->setItemDelegate(new HistoryCellDelegate(this));
  // Mouse events over the cells go to the viewport, not to the table, so the filter has to sit
  // there.
  _table->viewport()->installEventFilter(this);
  layout->addWidget(_table);

  // As a child of the viewport it covers only the row area, and the header with its filters stays
  // in reach. No layout manages it, so its geometry is set on each resize.
  _placeholder = new EmptyDriveHistoryWidget(_table->viewport());
  _placeholder->hide();

  _filterTimer.setSingleShot(true);
  _filterTimer.setInterval(kFilterDelayMs);
  connect(&_filterTimer, &QTimer::timeout, this, [this] { applyPendingFilters(); });
  // Starting a running timer begins its interval again, so the filters are applied kFilterDelayMs
  // after the last edit and not once per letter.
  connect(_header, &HistoryFilterHeader::filtersEdited, this, [this] { _filterTimer.start(); });
  connect(_header, &QHeaderView::sectionClicked, this, [this](int column) {
    // The proxy decides which order comes next, and the header's arrow is set from its answer;
    // with no sorting the arrow is hidden.
    const HistorySort next = _proxy.cycleSort(static_cast<HistoryColumn>(column));
    _header->setSortIndicatorShown(next != HistorySort::none);
    if (next != HistorySort::none) {
      _header->setSortIndicator(
          column, next == HistorySort::ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
  });
  // A click in any other column only selects the row.
  connect(_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
    const auto record = _proxy.recordAt(index.row());
    if (!record) return;
    const auto column = static_cast<HistoryColumn>(index.column());
    if (column == HistoryColumn::name && _onName) {
      _onName(record);
    } else if (column == HistoryColumn::deleteAction && _onDelete) {
      _onDelete(record);
    }
  });
  connect(&_proxy, &QAbstractItemModel::modelReset, this, [this] { updatePlaceholder(); });
  connect(&_proxy, &QAbstractItemModel::layoutChanged, this, [this] { updatePlaceholder(); });
  connect(&_proxy, &QAbstractItemModel::rowsInserted, this, [this] { updatePlaceholder(); });
  connect(&_proxy, &QAbstractItemModel::rowsRemoved, this, [this] { updatePlaceholder(); });
  updatePlaceholder();
}

void DriveHistoryGrid::refreshGrid(const Records& records) {
  // After new records the old row number may belong to another project, so no name is marked until
  // the pointer moves again.
  _hoveredRow = -1;
  _model.setRecords(records);
  _table->viewport()->update();
}

void DriveHistoryGrid::setShowEmptyPlaceHolder(bool show) {
  _showPlaceholder = show;
  updatePlaceholder();
}

// Also false while the grid itself is not on screen, since isVisible takes the parents into
// account.
bool DriveHistoryGrid::isPlaceholderShown() const {
  return _placeholder->isVisible();
}

// Can be called directly to skip the delay; stopping the timer first avoids a second run for the
// same edits. Kinds and texts of all columns are passed on, whichever one changed.
void DriveHistoryGrid::applyPendingFilters() {
  _filterTimer.stop();
  for (int c = 0; c < kHistoryColumnCount; ++c) {
    const auto column = static_cast<HistoryColumn>(c);
    _proxy.setColumnFilter(column, _header->kind(column), _header->editor(column)->text());
  }
}

void DriveHistoryGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scaleColumns();
  _placeholder->setGeometry(_table->viewport()->rect());
}

bool DriveHistoryGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _table->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      const auto* move = static_cast<QMouseEvent*>(event);
      // Beside or below the cells indexAt gives an invalid index, which is why both tests below
      // ask for isValid first.
      const QModelIndex index = _table->indexAt(move->position().toPoint());
      const auto column = static_cast<HistoryColumn>(index.column());
      const bool overName = index.isValid() && column == HistoryColumn::name;
      const bool overDelete =
          index.isValid() && column == HistoryColumn::deleteAction &&
          deleteButtonRect(_table->visualRect(index)).contains(move->position().toPoint());
      _table->viewport()->setCursor(overName || overDelete ? Qt::PointingHandCursor
                                                           : Qt::ArrowCursor);
      const int hovered = overName ? index.row() : -1;
      // Repaints only when the marked row changes, not for each move within the same name.
      if (hovered != _hoveredRow) {
        _hoveredRow = hovered;
        _table->viewport()->update();
      }
    } else if (event->type() == QEvent::Leave) {
      // No further move arrives once the pointer is outside, so the link look has to be taken back
      // here.
      _hoveredRow = -1;
      _table->viewport()->update();
    } else if (event->type() == QEvent::Resize) {
      // The scroll bar coming or going changes the width the columns share.
      scaleColumns();
      _placeholder->setGeometry(_table->viewport()->rect());
    }
  }
  // The base lets the event through, so the table still handles moves and resizes itself.
  return QWidget::eventFilter(watched, event);
}

void DriveHistoryGrid::scaleColumns() {
  // Shares of the width; "Drive No." never narrower than its minimum.
  static constexpr double kShares[kHistoryColumnCount] = {0.8, 2.0, 1.2, 1.2, 1.1, 1.5, 0.8};
  double total = 0;
  for (double s : kShares) total += s;
  const int width = _table->viewport()->width();
  int used = 0;
  for (int c = 0; c < kHistoryColumnCount; ++c) {
    int w = static_cast<int>(width * kShares[c] / total);
    if (c == 0) w = std::max(w, kDriveNoMinWidth);
    // The last column takes what is left, which absorbs the rounding and the raised first column:
    // at 860 the others use about 792, leaving 68. It does not go below 40.
    if (c == kHistoryColumnCount - 1) w = std::max(40, width - used);
    // A width that really changes emits sectionResized, and through it the filter fields move
    // along.
    _header->resizeSection(c, w);
    used += w;
  }
}

// Runs at the end of the constructor, when the flag is set and after the proxy's row changes, as
// either condition can change without the other.
void DriveHistoryGrid::updatePlaceholder() {
  // The placeholder only for an empty history, not for filters that hide every row.
  _placeholder->setVisible(_showPlaceholder && _model.rowCount() == 0);
}

}  // namespace quorvel
