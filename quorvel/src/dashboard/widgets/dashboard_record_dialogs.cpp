/*
 * Builds two modal dialogs for a drive record: one to rename, describe, copy or open it, and one
 * to confirm its deletion. Neither changes the record itself; each closes first and then runs the
 * action handed to it, while cancelling runs none. The edit dialog keeps the original texts and
 * compares them with the fields after each change to decide whether Update is enabled.
 */
#include "dashboard/widgets/dashboard_record_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/widgets/app_icons.h"
#include "shared/widgets/custom_elevated_button.h"
#include "shared/widgets/custom_outlined_button.h"
#include "shared/widgets/primary_action.h"

namespace quorvel {

namespace {

// QPlainTextEdit has no length limit of its own, so the textChanged handler enforces this one; the
// name limit is left to QLineEdit.
constexpr int kDescriptionLimit = 1000;
constexpr int kNameLimit = 150;

// Expects a font sized in points, since pointSizeF returns -1 for one sized in pixels. At 10
// points a scale of 1.3 gives 13.
QLabel* boldLabel(const QString& text, QWidget* parent, double scale = 1.0) {
  auto* label = new QLabel(text, parent);
  QFont bold = label->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * scale);
  label->setFont(bold);
  return label;
}

}  // namespace

// The texts are copied out of the record, so it need not outlive the constructor.
DashboardEditDialog::DashboardEditDialog(const DriveHistoryEntity& record, Actions actions,
                                         QWidget* parent)
    : QDialog(parent),
      _name(QString::fromStdString(record.name)),
      _description(QString::fromStdString(record.description)),
      _actions(std::move(actions)) {
  setObjectName(QStringLiteral("edit_record_dialog"));
  setModal(true);
  setMinimumWidth(520);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 20, 28, 24);
  auto* top = new QHBoxLayout();
  auto* title = boldLabel(_name, this, 1.3);
  title->setWordWrap(true);
  // Leaves room for two wrapped lines; the rest of a longer name is cut off in the title only.
  title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
  top->addWidget(title, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("close_button"));
  close->setIcon(appIcon(AppIcon::close, QColor(0x4D, 0x4D, 0x4D), 18));
  close->setAutoRaise(true);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  top->addWidget(close, 0, Qt::AlignTop);
  layout->addLayout(top);
  layout->addWidget(new QLabel(QStringLiteral("What would you like to do with this Drive?"), this));
  layout->addSpacing(8);
  layout->addWidget(new QLabel(QStringLiteral("Drive Name*"), this));
  _nameField = new QLineEdit(_name, this);
  _nameField->setObjectName(QStringLiteral("drive_name_field"));
  _nameField->setMaxLength(kNameLimit);
  layout->addWidget(_nameField);
  _nameError = new QLabel(QStringLiteral("Please enter Drive Name*"), this);
  _nameError->setObjectName(QStringLiteral("drive_name_error"));
  _nameError->setStyleSheet(QStringLiteral("color: #D32F2F;"));
  layout->addWidget(_nameError);
  layout->addWidget(new QLabel(QStringLiteral("Drive Description"), this));
  _descriptionField = new QPlainTextEdit(_description, this);
  _descriptionField->setObjectName(QStringLiteral("drive_description_field"));
  _descriptionField->setFixedHeight(90);
  layout->addWidget(_descriptionField);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  // Wraps an action so that the dialog is accepted before the action runs; an empty action just
  // closes it.
  auto closeThen = [this](std::function<void()> action) {
    return [this, action = std::move(action)] {
      accept();
      if (action) action();
    };
  };
  // The Copy button exists only if a copy action was given, while Edit/Open is shown in either
  // case.
  if (_actions.copy) {
    auto* copy = new CustomOutlinedButton(QStringLiteral("Copy"), this);
    copy->setObjectName(QStringLiteral("copy_button"));
    copy->setOnPressed(closeThen(_actions.copy));
    buttons->addWidget(copy);
  }
  auto* open = new CustomOutlinedButton(QStringLiteral("Edit/Open"), this);
  open->setObjectName(QStringLiteral("edit_open_button"));
  open->setOnPressed(closeThen(_actions.open));
  buttons->addWidget(open);
  _update = new CustomElevatedButton(QStringLiteral("Update"), this);
  _update->setObjectName(QStringLiteral("update_button"));
  setPrimaryAction(_update);
  _update->setOnPressed([this] {
    // Tested again at the press, so the action cannot run for unchanged texts or a blank name,
    // whatever the button's state.
    if (!isUpdateEnabled()) return;
    const QString name = _nameField->text();
    const QString description = _descriptionField->toPlainText();
    accept();
    if (_actions.update) _actions.update(name, description);
  });
  buttons->addWidget(_update);
  layout->addLayout(buttons);

  connect(_nameField, &QLineEdit::textChanged, this, [this] { refresh(); });
  connect(_descriptionField, &QPlainTextEdit::textChanged, this, [this] {
    if (_descriptionField->toPlainText().size() > kDescriptionLimit) {
      // setPlainText fires textChanged again; that nested call finds 1000 characters and only
      // refreshes. It also sends the cursor to the start, so the cursor is moved back to the end.
      _descriptionField->setPlainText(_descriptionField->toPlainText().left(kDescriptionLimit));
      _descriptionField->moveCursor(QTextCursor::End);
    }
    refresh();
  });
  // Sets the starting state: with nothing changed Update is disabled, and the error shows only if
  // the name is blank.
  refresh();
}

// The comparison is untrimmed, so "Fan " counts as a change from "Fan", but a name made only of
// spaces is refused.
bool DashboardEditDialog::isUpdateEnabled() const {
  const QString name = _nameField->text();
  const bool changed = name != _name || _descriptionField->toPlainText() != _description;
  return changed && !name.trimmed().isEmpty();
}

void DashboardEditDialog::refresh() {
  _nameError->setVisible(_nameField->text().trimmed().isEmpty());
  _update->setIsEnabled(isUpdateEnabled());
}

DashboardDeleteDialog::DashboardDeleteDialog(std::function<void()> onConfirm,
                                             std::function<void(const QString&)> logEvent,
                                             QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("delete_confirm_dialog"));
  setModal(true);
  setMinimumWidth(420);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 24);
  layout->addWidget(boldLabel(QStringLiteral("Delete Confirmation"), this, 1.3));
  layout->addWidget(new QLabel(QStringLiteral("Are you sure want to delete?"), this));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new CustomOutlinedButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("delete_cancel_button"));
  cancel->setOnPressed([this] { reject(); });
  buttons->addWidget(cancel);
  auto* yes = new CustomElevatedButton(QStringLiteral("Yes, Delete"), this);
  yes->setObjectName(QStringLiteral("delete_confirm_button"));
  setPrimaryAction(yes);
  // The event is logged only on confirmation, before the dialog closes; the deletion callback runs
  // last. Either callback may be empty.
  yes->setOnPressed([this, onConfirm = std::move(onConfirm), logEvent = std::move(logEvent)] {
    if (logEvent) logEvent(QStringLiteral("delete_drive_history"));
    accept();
    if (onConfirm) onConfirm();
  });
  buttons->addWidget(yes);
  layout->addLayout(buttons);
}

}  // namespace quorvel
