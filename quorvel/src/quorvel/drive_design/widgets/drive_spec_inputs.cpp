#include "quorvel/drive_design/widgets/drive_spec_inputs.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringListModel>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>

#include "quorvel/drive_design/models/numeric_input.h"
#include "quorvel/shared/widgets/custom_check_box.h"
#include "quorvel/shared/widgets/focus_ring.h"

namespace quorvel {

SpecFieldValidator requiredValidator(const QString& label) {
  // A lone point is no number either: the state keeps its value, so the field must not pass.
  return [label](const QString& text) {
    return parseFieldNumber(text) ? QString() : QStringLiteral("Please enter ") + label;
  };
}

// Applies the input rules to each key and input-method commit. QLineEdit asks after it has put
// the edit into its own text, so the edit is judged against the text from before the event.
// What the program writes (a state's value, a list's entry, an accepted paste) is not judged.
class NumericEditValidator : public QValidator {
 public:
  explicit NumericEditValidator(NumericLineEdit* edit) : QValidator(edit), _edit(edit) {}
  State validate(QString& input, int& pos) const override {
    const std::optional<QString>& previous = _edit->_textBeforeEdit;
    if (!previous || input == *previous) return Acceptable;
    const QString kept = filterNumericEdit(*previous, input);
    // Refused: QLineEdit takes the edit back and tells no listener.
    if (kept == *previous) return Invalid;
    // The caret stays behind the characters kept from before it.
    int keptBefore = 0;
    for (int i = 0; i < pos && i < input.size(); ++i) {
      if (input[i].isDigit() || input[i] == QLatin1Char('.')) ++keptBefore;
    }
    input = kept;
    pos = std::min<int>(keptBefore, static_cast<int>(kept.size()));
    return Acceptable;
  }

 private:
  NumericLineEdit* _edit;
};

QLabel* fieldMessageLabel(const QString& objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setStyleSheet(QStringLiteral("color:#FF525A; font-size:11px;"));
  label->setWordWrap(true);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setVisible(false);
  return label;
}

NumericLineEdit::NumericLineEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new NumericEditValidator(this));
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    clearRefusal();
    if (onChanged) onChanged(text);
  });
}

void NumericLineEdit::clearRefusal() {
  if (_refusal.isEmpty()) return;
  _refusal.clear();
  if (onRefused) onRefused(QString());
}

void NumericLineEdit::pasteText(const QString& pasted) {
  if (isReadOnly() || !isEnabled()) return;
  if (acceptsAnyText) {
    insert(pasted);
    return;
  }
  const bool selected = hasSelectedText();
  const int start = selected ? selectionStart() : cursorPosition();
  const int length = selected ? static_cast<int>(selectedText().size()) : 0;
  const NumericPaste paste = applyNumericPaste(text(), start, length, pasted);
  if (!paste.refusal.isEmpty()) {
    _refusal = paste.refusal;
    if (onRefused) {
      onRefused(_refusal);
    } else {
      QToolTip::showText(mapToGlobal(QPoint(0, height())), _refusal, this);
    }
    return;
  }
  if (paste.text == text()) return;
  // One edit, as a typed key is: it can be undone and reaches the listeners.
  selectAll();
  insert(paste.text);
  setCursorPosition(paste.cursor);
}

void NumericLineEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    pasteText(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
    event->accept();
    return;
  }
  // Undo and redo go back to texts the field has held.
  if (!event->matches(QKeySequence::Undo) && !event->matches(QKeySequence::Redo)) {
    _textBeforeEdit = text();
  }
  QLineEdit::keyPressEvent(event);
  _textBeforeEdit.reset();
}

void NumericLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  _textBeforeEdit = text();
  QLineEdit::inputMethodEvent(event);
  _textBeforeEdit.reset();
}

void NumericLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The standard menu's paste goes through the same check (the entry is known by its text,
  // "&Paste" with the shortcut after a tab).
  for (QAction* action : menu->actions()) {
    if (action->text().section(QLatin1Char('\t'), 0, 0) != QLineEdit::tr("&Paste")) continue;
    action->disconnect();
    connect(action, &QAction::triggered, this,
            [this] { pasteText(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
  }
  menu->popup(event->globalPos());
}

void NumericLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    pasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void NumericLineEdit::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  deselect();
  setCursorPosition(cursorPositionAt(event->position().toPoint()));
  pasteText(event->mimeData()->text());
  event->acceptProposedAction();
}

void NumericLineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The user has moved on to another control: what stands now is the field's own check. A focus
  // lost to a menu or another window is no moving on.
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
      reason != Qt::MenuBarFocusReason) {
    clearRefusal();
  }
  if (reportBeforeNormalising && onFocusLost) onFocusLost(text().trimmed());
  const QString normalised = normaliseDecimal(text());
  if (normalised != text()) {
    setText(normalised);
    setCursorPosition(static_cast<int>(normalised.size()));
  }
  setCursorPosition(0);
  if (!reportBeforeNormalising && onFocusLost) onFocusLost(text().trimmed());
}

DriveSpecTextFormField::DriveSpecTextFormField(const QString& label, const QString& fieldKey,
                                               SpecFieldValidator validator, QWidget* parent)
    : QWidget(parent), _validator(std::move(validator)) {
  setObjectName(fieldKey + QStringLiteral("_form_field"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  _label = new QLabel(label, this);
  _label->setObjectName(QStringLiteral("label_") + fieldKey);
  _label->setStyleSheet(QStringLiteral("color:#555; font-size:11px;"));
  column->addWidget(_label);
  _inputRow = new QHBoxLayout;
  _inputRow->setSpacing(4);
  _edit = new NumericLineEdit(this);
  _edit->setObjectName(fieldKey);
  _edit->setMinimumHeight(30);
  _edit->onRefused = [this](const QString&) { validate(); };
  _inputRow->addWidget(_edit, 1);
  column->addLayout(_inputRow);
  _error = fieldMessageLabel(fieldKey + QStringLiteral("_error"), this);
  column->addWidget(_error);
}

QComboBox* DriveSpecTextFormField::addUnitSelector(const QStringList& units,
                                                   const TextCallback& onUnitChosen) {
  _unit = new QComboBox(this);
  _unit->setObjectName(_edit->objectName() + QStringLiteral("_unit"));
  _unit->addItems(units);
  _unit->setMinimumHeight(30);
  _inputRow->addWidget(_unit);
  connect(_unit, &QComboBox::activated, this, [this, onUnitChosen](int index) {
    if (onUnitChosen) onUnitChosen(_unit->itemText(index));
  });
  return _unit;
}

void DriveSpecTextFormField::setSuffix(const QString& suffix) {
  if (!_suffix) {
    _suffix = new QLabel(this);
    _suffix->setStyleSheet(QStringLiteral("color:#757575;"));
    _inputRow->addWidget(_suffix);
  }
  _suffix->setText(suffix);
}

void DriveSpecTextFormField::setLabel(const QString& label) {
  _label->setText(label);
}

void DriveSpecTextFormField::setText(const QString& text) {
  // A value from the state is shown as the field writes numbers (digits and a point, no group
  // separator), but whole and with its sign: a long number and the sign of a stored -5 stay, for
  // the field's check to name (the typing rules judge keys only).
  QString shown;
  for (const QChar c : text) {
    if (c.isDigit() || c == QLatin1Char('.') || (c == QLatin1Char('-') && shown.isEmpty())) {
      shown += c;
    }
  }
  if (_edit->hasFocus() || _edit->text() == shown) return;
  _edit->setText(shown);
  _edit->setCursorPosition(0);
}

void DriveSpecTextFormField::setUnit(const QString& unit) {
  if (_unit && _unit->currentText() != unit) {
    const int index = _unit->findText(unit);
    if (index >= 0) _unit->setCurrentIndex(index);
  }
}

void DriveSpecTextFormField::setFieldEnabled(bool enabled) {
  _edit->setEnabled(enabled);
}

bool DriveSpecTextFormField::validate() {
  const QString message = _validator ? _validator(_edit->text()) : QString();
  // A refused paste is said until the next edit; the check alone decides validity.
  const QString shown = _edit->refusal().isEmpty() ? message : _edit->refusal();
  _error->setText(shown);
  _error->setVisible(!shown.isEmpty());
  _edit->setStyleSheet(shown.isEmpty() ? QString() : QStringLiteral("border:1px solid #FF525A;"));
  return message.isEmpty();
}

DriveSpecEditableDropdown::DriveSpecEditableDropdown(const QString& fieldKey, QWidget* parent)
    : QComboBox(parent) {
  setObjectName(fieldKey);
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  auto* edit = new NumericLineEdit(this);
  edit->reportBeforeNormalising = true;
  setLineEdit(edit);
  // A typed number is taken as typed: the list's own inline completion would turn 25 into the
  // entry 250.00, and an emptied field into the first entry.
  setCompleter(nullptr);
  edit->onFocusLost = [this](const QString& text) {
    if (onFocusLost) onFocusLost(text);
  };
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (!_filling && onSelected) onSelected(itemText(index));
  });
}

QLabel* DriveSpecEditableDropdown::makeRefusalLabel(QWidget* parent) {
  QLabel* label = fieldMessageLabel(objectName() + QStringLiteral("_error"), parent);
  static_cast<NumericLineEdit*>(lineEdit())->onRefused = [label](const QString& reason) {
    label->setText(reason);
    label->setVisible(!reason.isEmpty());
  };
  return label;
}

void DriveSpecEditableDropdown::allowText() {
  lineEdit()->setValidator(nullptr);
  static_cast<NumericLineEdit*>(lineEdit())->acceptsAnyText = true;
  // Words ("Standard", "Optimal") complete as typed; numbers never do.
  _words = new QStringListModel(this);
  auto* completer = new QCompleter(_words, this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setCompletionMode(QCompleter::InlineCompletion);
  setCompleter(completer);
  refreshWords();
}

void DriveSpecEditableDropdown::refreshWords() {
  if (!_words) return;
  QStringList words;
  for (int i = 0; i < count(); ++i) {
    if (!parseFieldNumber(itemText(i))) words << itemText(i);
  }
  _words->setStringList(words);
}

void DriveSpecEditableDropdown::setEntries(const QStringList& entries, const QString& current) {
  if (lineEdit()->hasFocus()) return;
  _filling = true;
  QStringList existing;
  for (int i = 0; i < count(); ++i) existing << itemText(i);
  if (existing != entries) {
    clear();
    addItems(entries);
    refreshWords();
  }
  setEditText(current);
  _filling = false;
}

DriveSpecDropdown::DriveSpecDropdown(const QString& fieldKey, QWidget* parent) : QComboBox(parent) {
  setObjectName(fieldKey);
  setMinimumHeight(30);
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (!_filling && onSelected) onSelected(itemText(index));
  });
}

void DriveSpecDropdown::setEntries(const QStringList& entries, const QString& current) {
  _filling = true;
  QStringList existing;
  for (int i = 0; i < count(); ++i) existing << itemText(i);
  if (existing != entries) {
    clear();
    addItems(entries);
  }
  const int index = findText(current);
  setCurrentIndex(index >= 0 ? index : (count() > 0 ? 0 : -1));
  _filling = false;
}

DriveSpecHeader::DriveSpecHeader(const QString& title, bool withCheckBox, QWidget* parent)
    : QWidget(parent) {
  _row = new QHBoxLayout(this);
  _row->setContentsMargins(0, 6, 0, 2);
  if (withCheckBox) {
    _check = new CustomCheckBox(this);
    _check->setObjectName(QStringLiteral("check_row_") + title);
    _check->setAccessibleName(title);
    // The heading decides: the box only mirrors the state. Clicks go to the heading, keys that
    // would tick the box to `eventFilter`.
    _check->setAttribute(Qt::WA_TransparentForMouseEvents);
    _check->setFocusPolicy(Qt::TabFocus);
    _check->installEventFilter(this);
    _row->addWidget(_check);
    setCursor(Qt::PointingHandCursor);
  }
  auto* label = new QLabel(title, this);
  label->setObjectName(QStringLiteral("title_") + title);
  label->setStyleSheet(QStringLiteral("font-weight:600; font-size:13px;"));
  _row->addWidget(label);
  _row->addStretch(1);
}

void DriveSpecHeader::setChecked(bool checked) {
  if (_check) _check->setChecked(checked);
}

void DriveSpecHeader::setInfo(const QString& tooltip) {
  auto* info = new QLabel(this);
  info->setObjectName(QStringLiteral("info_icon"));
  info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
  info->setToolTip(tooltip);
  _row->insertWidget(_row->count() - 1, info);
}

void DriveSpecHeader::setTrailing(QWidget* widget) {
  _row->addWidget(widget);
}

void DriveSpecHeader::mousePressEvent(QMouseEvent* event) {
  if (_check && onToggle) {
    onToggle();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

bool DriveSpecHeader::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _check) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Space && !key->isAutoRepeat()) || isPlainEnter(key)) {
      if (onToggle) onToggle();
      return true;
    }
  }
  // Space ticks a check box when released; the box never ticks itself here.
  if (event->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QWidget* driveSpecRow(QWidget* left, QWidget* right, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  layout->addWidget(left, 1, Qt::AlignTop);
  if (right) {
    layout->addWidget(right, 1, Qt::AlignTop);
  } else {
    layout->addStretch(1);
  }
  return row;
}

DriveSpecTextWidget::DriveSpecTextWidget(const QString& label, const QString& key, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  _title = new QLabel(label, this);
  _title->setObjectName(key + QStringLiteral("_label"));
  _title->setStyleSheet(QStringLiteral("color:#555; font-size:11px;"));
  column->addWidget(_title);
  _value = new QLabel(this);
  _value->setObjectName(key);
  _value->setMinimumHeight(30);
  _value->setStyleSheet(
      QStringLiteral("color:#757575; background:#F2F2F2; border:1px solid #DDD; padding:4px;"));
  column->addWidget(_value);
}

void DriveSpecTextWidget::setValue(const QString& value, const QString& suffix) {
  _value->setText(suffix.isEmpty() ? value : value + QStringLiteral("  ") + suffix);
}

void DriveSpecTextWidget::setLabel(const QString& label) {
  _title->setText(label);
}

QWidget* separatorLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
  return line;
}

}  // namespace quorvel
