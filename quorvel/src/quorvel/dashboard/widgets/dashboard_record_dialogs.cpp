#include "quorvel/dashboard/widgets/dashboard_record_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "quorvel/shared/display_text.h"
#include "quorvel/shared/text_limits.h"
#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/elided_text_label.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/primary_action.h"

namespace quorvel {

namespace {

constexpr int kDescriptionLimit = 1000;
constexpr int kNameLimit = kSaveNameMaxLength;

constexpr const char* kRecordCardStyle =
    "QDialog { background: white; border: 1px solid #cfcfcf; border-radius: 12px; }"
    "QLabel { color: black; background: transparent; }"
    "QPlainTextEdit { border: 1px solid #9e9e9e; border-radius: 6px; padding: 6px;"
    " background: white; color: black; }";

QLabel* recordDialogHeading(QWidget* parent, const QString& text, double pointSize = 16) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSizeF(pointSize);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

QLabel* recordDialogText(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(15);
  label->setFont(font);
  return label;
}

}  // namespace

DashboardEditDialog::DashboardEditDialog(const DriveHistoryEntity& record, Actions actions,
                                         QWidget* parent)
    : QDialog(parent),
      // A record's texts may be far longer than the fields take: each field opens with what it
      // can hold, and only edits of that count as changes.
      _name(boundedPrefix(record.name, kNameLimit)),
      _description(boundedPrefix(record.description, kDescriptionLimit)),
      _actions(std::move(actions)) {
  setObjectName(QStringLiteral("edit_record_dialog"));
  setModal(true);
  // The card of the history's edit dialog: the same record edited from either place looks alike.
  setWindowFlag(Qt::FramelessWindowHint);
  setMinimumWidth(560);
  setStyleSheet(QString::fromLatin1(kRecordCardStyle));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 24);
  layout->setSpacing(10);
  auto* top = new QHBoxLayout();
  auto* title = new ElidedTextLabel(2, this);
  title->setObjectName(QStringLiteral("record_name"));
  QFont titleFont = title->font();
  titleFont.setPointSizeF(16);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  title->setFullText(record.name);
  top->addWidget(title, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("close_button"));
  close->setIcon(appIcon(AppIcon::close, QColor(0x4D, 0x4D, 0x4D), 18));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  top->addWidget(close, 0, Qt::AlignTop);
  layout->addLayout(top);
  layout->addWidget(
      recordDialogText(this, QStringLiteral("What would you like to do with this Drive?")));

  FloatingLabelTextFormField::Options options;
  options.labelText = QStringLiteral("Drive Name*");
  options.initialValue = _name;
  options.maxLength = kNameLimit;
  options.autovalidate = true;
  _nameField = new FloatingLabelTextFormField(options, this);
  _nameField->setObjectName(QStringLiteral("drive_name_field"));
  _nameField->setValidator([](const QString& text) -> std::optional<QString> {
    if (text.trimmed().isEmpty()) return QStringLiteral("Please enter Drive Name*");
    return std::nullopt;
  });
  layout->addWidget(_nameField);
  _descriptionField = new QPlainTextEdit(_description, this);
  _descriptionField->setObjectName(QStringLiteral("drive_description_field"));
  _descriptionField->setPlaceholderText(QStringLiteral("Drive Description"));
  // Typing after a Tab into the field adds to the text rather than putting words before it.
  _descriptionField->moveCursor(QTextCursor::End);
  _descriptionField->setMinimumHeight(90);
  _descriptionField->setMaximumHeight(160);
  layout->addWidget(_descriptionField, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto closeThen = [this](std::function<void()> action) {
    return [this, action = std::move(action)] {
      accept();
      if (action) action();
    };
  };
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
    if (!isUpdateEnabled()) return;
    const QString name = _nameField->text();
    const QString description = _descriptionField->toPlainText();
    accept();
    if (_actions.update) _actions.update(name, description);
  });
  buttons->addWidget(_update);
  layout->addLayout(buttons);

  connect(_nameField->lineEdit(), &QLineEdit::textChanged, this, [this] {
    _nameField->validate();
    refresh();
  });
  connect(_descriptionField, &QPlainTextEdit::textChanged, this, [this] {
    if (_descriptionField->toPlainText().size() > kDescriptionLimit) {
      _descriptionField->setPlainText(_descriptionField->toPlainText().left(kDescriptionLimit));
      _descriptionField->moveCursor(QTextCursor::End);
    }
    refresh();
  });
  refresh();
}

bool DashboardEditDialog::isUpdateEnabled() const {
  const QString name = _nameField->text();
  const bool changed = name != _name || _descriptionField->toPlainText() != _description;
  return changed && !name.trimmed().isEmpty();
}

void DashboardEditDialog::refresh() {
  _update->setIsEnabled(isUpdateEnabled());
}

DashboardDeleteDialog::DashboardDeleteDialog(std::function<void()> onConfirm,
                                             std::function<void(const QString&)> logEvent,
                                             QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("delete_confirm_dialog"));
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setMinimumWidth(420);
  setStyleSheet(QString::fromLatin1(kRecordCardStyle));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->addWidget(recordDialogHeading(this, QStringLiteral("Delete Confirmation")));
  layout->addWidget(recordDialogText(this, QStringLiteral("Are you sure want to delete?")));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new CustomOutlinedButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("delete_cancel_button"));
  cancel->setOnPressed([this] { reject(); });
  buttons->addWidget(cancel);
  auto* yes = new CustomElevatedButton(QStringLiteral("Yes, Delete"), this);
  yes->setObjectName(QStringLiteral("delete_confirm_button"));
  setPrimaryAction(yes);
  yes->setOnPressed([this, onConfirm = std::move(onConfirm), logEvent = std::move(logEvent)] {
    if (logEvent) logEvent(QStringLiteral("delete_drive_history"));
    accept();
    if (onConfirm) onConfirm();
  });
  buttons->addWidget(yes);
  layout->addLayout(buttons);
}

}  // namespace quorvel
