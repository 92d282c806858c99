#include "quorvel/shared/widgets/grid_keyboard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace quorvel {

GridKeyboard::GridKeyboard(QTableView* table, KeyAction onKey, StartRow startRow)
    : WidgetFilter(table),
      _table(table),
      _mark(std::make_unique<KeyboardFocusMark>(table)),
      _onKey(std::move(onKey)),
      _startRow(std::move(startRow)) {
  table->setTabKeyNavigation(false);
  table->setFocusPolicy(Qt::StrongFocus);
}

bool GridKeyboard::showsRing() const {
  return _mark->shown() && _table->currentIndex().isValid();
}

void GridKeyboard::paintRing(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  if (!showsRing() || index.row() != _table->currentIndex().row()) return;
  const int last = _table->model() ? _table->model()->columnCount() - 1 : 0;
  painter->save();
  painter->setPen(QPen(QColor(0x1A, 0x1A, 0x1A), 2));
  const QRect r = option.rect.adjusted(1, 1, -1, -1);
  painter->drawLine(r.topLeft(), r.topRight());
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  if (index.column() == 0) painter->drawLine(r.topLeft(), r.bottomLeft());
  if (index.column() == last) painter->drawLine(r.topRight(), r.bottomRight());
  painter->restore();
}

bool GridKeyboard::widgetEvent(QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    QAbstractItemModel* model = _table->model();
    if (model && model->rowCount() > 0 && !_table->currentIndex().isValid()) {
      const int row = _startRow ? _startRow() : 0;
      _table->setCurrentIndex(model->index(row >= 0 && row < model->rowCount() ? row : 0, 0));
    }
    _table->viewport()->update();
  } else if (event->type() == QEvent::FocusOut) {
    _table->viewport()->update();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    _table->viewport()->update();
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int code = key->key();
    const bool acts = code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Space ||
                      code == Qt::Key_Delete;
    if (plain && acts && !key->isAutoRepeat() && _table->currentIndex().isValid() && _onKey &&
        _onKey(_table->currentIndex(), code)) {
      return true;
    }
  }
  return false;
}

}  // namespace quorvel
