/*
 * Builds the frameless cards that ask about saved projects, and the picture and text for an empty
 * list. The two confirmations share buildConfirmation, which closes the card on Cancel but leaves
 * closing after the action to the callback, whereas the record dialog accepts itself before it
 * hands over. In the record dialog the texts put into the fields at opening are the baseline: an
 * edit of either field runs recheck, which compares against them, stores _hasChanges and switches
 * the Update button. showHistoryDialog then opens a finished dialog without waiting for an answer.
 */
#include "quorvel/drive_history/widgets/drive_history_dialogs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "quorvel/shared/display_text.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/dialog_focus.h"
#include "quorvel/shared/widgets/elided_text_label.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/keyboard_tool_button.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "velmora_ui/theme/theme_style.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {

namespace {

constexpr const char* kCardStyle =
    "QDialog { background: white; border: 1px solid #cfcfcf; border-radius: 12px; }"
    "QLabel { color: black; background: transparent; }";

// The heading is sized in points and bodyText in pixels, so the heading follows the screen's font
// resolution and the body does not. Word wrap lets a long text grow downwards inside the card's
// fixed width.
QLabel* heading(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("dialog_heading"));
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSizeF(16);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

QLabel* bodyText(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(15);
  label->setFont(font);
  return label;
}

// A confirmation card: heading, message, then "Cancel" and the action on the right.
void buildConfirmation(QDialog* dialog, const QString& title, const QString& message,
                       const QString& action, const QString& actionKey,
                       std::function<void()> onAction) {
  dialog->setModal(true);
  dialog->setWindowFlag(Qt::FramelessWindowHint);
  // The size does not follow the content, so a longer message has to fit what 360 by 240 leaves
  // after the 24 px margins, the heading and the buttons.
  dialog->setFixedSize(360, 240);
  dialog->setStyleSheet(QString::fromLatin1(kCardStyle));
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 24, 24, 24);
  column->addWidget(heading(dialog, title));
  column->addWidget(bodyText(dialog, message));
  // The stretch takes the spare height, which keeps the buttons at the bottom edge however short
  // the message is.
  column->addStretch(1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new CustomOutlinedButton(QStringLiteral("Cancel"), dialog);
  cancel->setObjectName(QStringLiteral("cancel_button"));
  cancel->setOnPressed([dialog] { dialog->reject(); });
  auto* confirm = new CustomElevatedButton(action, dialog);
  confirm->setObjectName(actionKey);
  setPrimaryAction(confirm);
  // The action runs with the card still open: nothing here calls accept(), so a card whose
  // callback does not close it stays on screen.
  confirm->setOnPressed(std::move(onAction));
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
}

}  // namespace

EditRecordDialog::EditRecordDialog(
    std::shared_ptr<DriveHistoryEntity> historyEntity, std::function<void()> onCopy,
    std::function<void()> onOpen,
    std::function<void(const QString& name, const QString& description)> onUpdate, QWidget* parent)
    : QDialog(parent), _entity(std::move(historyEntity)) {
  setObjectName(QStringLiteral("edit_record_dialog"));
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setFixedSize(560, 470);
  // The focused border grows from 1 to 2 px while the padding shrinks from 6 to 5, so border and
  // padding add up to 7 px either way and the text does not shift when focus arrives.
  setStyleSheet(QString::fromLatin1(kCardStyle) +
                QStringLiteral("QPlainTextEdit { border: 1px solid #9e9e9e; border-radius: 6px;"
                               " padding: 6px; background: white; color: black; }"
                               "QPlainTextEdit:focus { border: 2px solid %1; padding: 5px; }")
                    .arg(velmora::cssColor(velmora::focusMarkColor(
                        velmora::velmoraUIThemeLight().colorScheme.primary, Qt::white))));
  // A record's texts may be far longer than the fields take: each field opens with what it can
  // hold, and only edits of that count as changes.
  _openedName = boundedPrefix(_entity->name, FloatingLabelTextFormField::kDefaultMaxLength);
  // The cut texts are kept as the baseline as well as shown. Comparing with the entity's full
  // description instead would make an overlong record look edited as soon as it opened.
  _openedDescription = boundedPrefix(_entity->description, kDescriptionMaxLength);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(10);
  auto* top = new QHBoxLayout();
  auto* title = new ElidedTextLabel(2, this);
  title->setObjectName(QStringLiteral("record_name"));
  QFont titleFont = title->font();
  titleFont.setPointSizeF(16);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  // The title takes the record's full name, not the bounded one in the field, and does not follow
  // what is typed below.
  title->setFullText(_entity->name);
  top->addWidget(title, 1);
  auto* close = new KeyboardToolButton(this);
  close->setObjectName(QStringLiteral("close_button"));
  // Drawn, as the symbol is missing from the theme's faces.
  close->setIcon(appIcon(AppIcon::close, QColor(0x4D, 0x4D, 0x4D), 20));
  close->setIconSize(QSize(20, 20));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  // Closing this way rejects the dialog and calls none of the three callbacks.
  connect(close, &QToolButton::clicked, this, [this] { reject(); });
  top->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(top);
  column->addWidget(bodyText(this, QStringLiteral("What would you like to do with this Drive?")));

  FloatingLabelTextFormField::Options options;
  options.labelText = QStringLiteral("Drive Name*");
  options.initialValue = _openedName;
  options.autovalidate = true;
  _name = new FloatingLabelTextFormField(options, this);
  _name->setObjectName(QStringLiteral("drive_name_field"));
  // Uses the same test as isUpdateActive, so the message about a missing name and the disabled
  // Update button go together.
  _name->setValidator([](const QString& text) -> std::optional<QString> {
    if (text.trimmed().isEmpty()) return QString::fromLatin1(kDriveNameRequired);
    return std::nullopt;
  });
  column->addWidget(_name);

  _description = new QPlainTextEdit(this);
  _description->setObjectName(QStringLiteral("drive_description_field"));
  _description->setPlaceholderText(QStringLiteral("Drive Description"));
  _description->setTabChangesFocus(true);  // Tab moves on, as in every other field
  // The text goes in before textChanged is connected further down. Connected earlier, this call
  // would run recheck while _update is still null.
  _description->setPlainText(_openedDescription);
  // Typing after a Tab into the field adds to the text rather than putting words before it.
  _description->moveCursor(QTextCursor::End);
  _description->setMinimumHeight(90);
  _description->setMaximumHeight(160);
  column->addWidget(_description, 1);

  auto* buttons = new QHBoxLayout();
  auto* copy = new CustomOutlinedButton(QStringLiteral("Copy"), this);
  copy->setObjectName(QStringLiteral("copy_button"));
  auto* open = new CustomElevatedButton(QStringLiteral("Edit/Open"), this);
  open->setObjectName(QStringLiteral("edit_or_open"));
  setPrimaryAction(open);
  _update = new CustomOutlinedButton(QStringLiteral("Update"), this);
  _update->setObjectName(QStringLiteral("update_button"));
  buttons->addWidget(copy);
  buttons->addWidget(open);
  buttons->addStretch(1);
  buttons->addWidget(_update);
  column->addLayout(buttons);

  // The callback is moved into the button's handler, so the constructor's parameter is empty from
  // here on. An empty callback is allowed: the dialog then just closes.
  copy->setOnPressed([this, onCopy = std::move(onCopy)] {
    accept();
    if (onCopy) onCopy();
  });
  open->setOnPressed([this, onOpen = std::move(onOpen)] {
    accept();
    if (onOpen) onOpen();
  });
  _update->setOnPressed([this, onUpdate = std::move(onUpdate)] {
    // Asks again at the moment of the press, so the callback cannot receive unchanged texts or a
    // blank name even if the press did not depend on the button's enabled state.
    if (!isUpdateActive()) return;
    // Both texts are read before accept(), so what is handed on is what the fields held at the
    // press, whatever closing sets off. The name is passed as typed, with blanks at its ends.
    const QString newName = _name->text();
    const QString newDescription = _description->toPlainText();
    accept();
    if (onUpdate) onUpdate(newName, newDescription);
  });
  // The connections come after _update has been created, because recheck switches that button.
  connect(_name->lineEdit(), &QLineEdit::textChanged, this, [this] {
    _name->validate();
    recheck();
  });
  connect(_description, &QPlainTextEdit::textChanged, this, [this] {
    // Further input past the limit is dropped.
    const QString text = _description->toPlainText();
    if (text.size() > kDescriptionMaxLength) {
      // setPlainText emits textChanged itself, which would enter this handler again from within.
      // The blocker ends with this block, and the recheck below covers the shortened text.
      QSignalBlocker block(_description);
      _description->setPlainText(text.left(kDescriptionMaxLength));
      _description->moveCursor(QTextCursor::End);
    }
    recheck();
  });
  // The connections report only later edits, so the button's first state is set here.
  recheck();
}

// Relies on _hasChanges as recheck last left it; it does not compare the texts itself.
bool EditRecordDialog::isUpdateActive() const {
  // A name of blanks only would be refused by the service and hold the record back, so it
  // counts as no name here, as in the save dialog.
  return _hasChanges && !_name->text().trimmed().isEmpty();
}

// Compares with the opening texts rather than remembering that something was typed. A name changed
// from "Van" to "Vans" and back to "Van" counts as unchanged, and Update goes off again.
void EditRecordDialog::recheck() {
  _hasChanges =
      !(_name->text() == _openedName && _description->toPlainText() == _openedDescription);
  _update->setIsEnabled(isUpdateActive());
}

// Both callbacks may be empty. The handler keeps its own copies, so the opener's function objects
// need not outlive the constructor call.
DeleteConfirmDialog::DeleteConfirmDialog(std::function<void()> onConfirm,
                                         std::function<void(const QString&)> logEvent,
                                         QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("delete_confirm_dialog"));
  buildConfirmation(this, QStringLiteral("Delete Confirmation"),
                    QStringLiteral("Are you sure want to delete?"), QStringLiteral("Yes, Delete"),
                    QStringLiteral("delete_confirm_button"),
                    [onConfirm = std::move(onConfirm), logEvent = std::move(logEvent)] {
                      // The event is logged first because onConfirm may close the dialog.
                      if (logEvent) logEvent(QStringLiteral("delete_drive_history"));
                      if (onConfirm) onConfirm();
                    });
}

// Has no logging, unlike the delete card; an empty onSync makes the button do nothing.
SyncConfirmDialog::SyncConfirmDialog(std::function<void()> onSync, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("sync_confirm_dialog"));
  buildConfirmation(this, QStringLiteral("Sync Pending Records"),
                    QStringLiteral("You have unsynced records that need to be uploaded to the "
                                   "server. Would you like to proceed with syncing now?"),
                    QStringLiteral("Sync"), QStringLiteral("sync_confirm_button"),
                    [onSync = std::move(onSync)] {
                      if (onSync) onSync();
                    });
}

EmptyDriveHistoryWidget::EmptyDriveHistoryWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("no_drive_history"));
  // Clicks and moves pass through to the widget underneath, so the placeholder can lie over a list
  // without taking its mouse input.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  // This stretch and the equal one at the end keep the picture and its text in the middle of the
  // height.
  layout->addStretch(1);
  auto* picture = new QLabel(this);
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(assetPixmap(QStringLiteral("assets/images/folder_search.svg"), QSize(96, 96)));
  layout->addWidget(picture);
  auto* text = new QLabel(QStringLiteral("No records found"), this);
  text->setObjectName(QStringLiteral("no_records_text"));
  text->setAlignment(Qt::AlignCenter);
  QFont font = text->font();
  font.setPixelSize(18);
  font.setWeight(QFont::DemiBold);
  text->setFont(font);
  layout->addWidget(text);
  layout->addStretch(1);
}

// The dialog must come from new and must not be touched after it closes, since closing deletes it.
// open() returns at once, so the user's answer arrives through the dialog's callbacks and not as a
// result here.
void showHistoryDialog(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  returnFocusOnClose(dialog);
  placeBeforeShowing(dialog);
  dialog->open();
}

}  // namespace quorvel
