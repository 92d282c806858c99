#include "quorvel/belt_results/widgets/save_result_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "quorvel/shared/display_text.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/progress_ring.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/toast_manager.h"

namespace quorvel {

namespace {

std::string trimmed(const std::string& text) {
  return QString::fromStdString(text).trimmed().toStdString();
}

QLabel* makeLabel(const QString& text, const char* name, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setStyleSheet(style);
  label->setWordWrap(true);
  return label;
}

// The update's real outcome, told once the store has it (the dialog is closed by then).
QCoro::Task<> runUpdate(SavedProjectHistory* history, QPointer<ToastManager> toasts,
                        std::shared_ptr<const DriveHistoryEntity> record, std::string name,
                        std::string description, DriveHistoryEntity design) {
  const Result<void> result = co_await history->createUpdatedRecord(
      std::move(record), std::move(name), std::move(description), std::move(design));
  if (!toasts) co_return;  // the window has closed
  if (result) {
    toasts->showSuccess(QStringLiteral("Record updated successfully"), QStringLiteral("Update"));
  } else {
    toasts->showWarning(QStringLiteral("The project could not be updated: %1")
                            .arg(QString::fromStdString(result.failure().message)),
                        QStringLiteral("Update"));
  }
}

}  // namespace

SaveResultDialog::SaveResultDialog(SaveDialogScope scope, std::optional<std::string> name,
                                   std::optional<std::string> description,
                                   std::shared_ptr<const DriveHistoryEntity> historyEntity,
                                   bool isCopy, bool isUpdate, QWidget* parent)
    : QDialog(parent),
      _scope(std::move(scope)),
      _name(std::move(name)),
      _description(std::move(description)),
      _historyEntity(std::move(historyEntity)),
      _isCopy(isCopy),
      _isUpdate(isUpdate) {
  if (!_scope.toasts) throw std::invalid_argument("the save dialog has no toasts to tell outcomes");
  setObjectName(QStringLiteral("save_result_dialog"));
  setModal(true);
  setWindowTitle(isUpdate ? QStringLiteral("Update Confirmation")
                          : QStringLiteral("Save Confirmation"));
  setStyleSheet(QStringLiteral("QDialog#save_result_dialog{background:white;}"));
  setMinimumWidth(520);
  // The fields and the holder start from the same texts: what the fields can hold.
  if (_name) _name = boundedPrefix(*_name, kMaxNameLength).toStdString();
  if (_description) {
    _description = boundedPrefix(*_description, kMaxDescriptionLength).toStdString();
  }
  _cubit = new SaveProjectCubit(*_scope.beltResultRepo, *_scope.driveHistoryRepo, _name,
                                _description, isProjectDetailsUpdated(), this);
  if (!_isCopy && !_isUpdate) _cubit->setOnProjectStored(_scope.onProjectSaved);
  // Told here while the dialog shows; once it is gone, or the session ended (the sign-in page
  // comes next), on whatever screen the user is.
  _cubit->setOnProjectNotSaved(
      [toasts = QPointer<ToastManager>(_scope.toasts), dialog = QPointer<SaveResultDialog>(this)](
          const std::string& notice, bool sessionEnded) {
        if (!toasts || (!sessionEnded && dialog && dialog->isVisible())) return;
        toasts->showWarning(QString::fromStdString(notice), QStringLiteral("Save"));
      });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(32, 28, 32, 28);
  // The form and the success panel, one shown at a time; a hidden page takes no room, so the
  // dialog fits the page on show (a stacked widget would keep the taller form's height).
  _pages = new QWidget(this);
  auto* pages = new QVBoxLayout(_pages);
  pages->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_pages);

  // The form.
  auto* form = new QWidget(_pages);
  form->setObjectName(QStringLiteral("save_form"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(makeLabel(windowTitle(), "save_dialog_title",
                              QStringLiteral("font-size:22px;font-weight:700;color:black;"), form));
  column->addWidget(
      makeLabel(isUpdate ? QStringLiteral("You would like to update Drive information?")
                         : QStringLiteral("You would like to save Drive information?"),
                "save_dialog_question", QStringLiteral("font-size:16px;color:#4D4D4D;"), form));

  FloatingLabelTextFormField::Options nameOptions;
  nameOptions.labelText = QStringLiteral("Drive Name*");
  // A record's texts may be far longer than the fields take; a field opens with what it holds.
  nameOptions.maxLength = kMaxNameLength;
  nameOptions.initialValue = QString::fromStdString(_cubit->state().name);
  nameOptions.autovalidate = true;
  _nameField = new FloatingLabelTextFormField(nameOptions, form);
  _nameField->setObjectName(QStringLiteral("drive_name_field"));
  _nameField->setValidator([](const QString& text) -> std::optional<QString> {
    if (text.trimmed().isEmpty()) return QStringLiteral("Please enter Drive Name*");
    return std::nullopt;
  });
  _nameField->setOnChanged([this](const QString& text) {
    if (_cubit) _cubit->updateDriveName(text.toStdString());
  });
  column->addWidget(_nameField);

  _descriptionField = new QPlainTextEdit(form);
  _descriptionField->setObjectName(QStringLiteral("drive_description_field"));
  _descriptionField->setPlaceholderText(QStringLiteral("Drive Description"));
  _descriptionField->setToolTip(QStringLiteral("Drive Description"));
  _descriptionField->setPlainText(QString::fromStdString(_cubit->state().description));
  // Typing after a Tab into the field adds to the text rather than putting words before it.
  _descriptionField->moveCursor(QTextCursor::End);
  _descriptionField->setMaximumHeight(140);
  _descriptionField->setStyleSheet(
      QStringLiteral("QPlainTextEdit{border:1px solid #9F9DA2;border-radius:4px;padding:6px;"
                     "font-size:15px;background:white;}"));
  connect(_descriptionField, &QPlainTextEdit::textChanged, this, [this] {
    QString text = _descriptionField->toPlainText();
    if (text.size() > kMaxDescriptionLength) {
      // Refuse what goes past the limit, keeping the cursor at the end of the kept text.
      text.truncate(kMaxDescriptionLength);
      const QSignalBlocker block(_descriptionField);
      _descriptionField->setPlainText(text);
      _descriptionField->moveCursor(QTextCursor::End);
    }
    if (_cubit) _cubit->updateDriveDescription(text.toStdString());
  });
  column->addWidget(_descriptionField);

  _errorLabel = makeLabel({}, "save_project_error", QStringLiteral("color:#FF2D37;"), form);
  _errorLabel->hide();
  column->addWidget(_errorLabel);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new CustomOutlinedButton(QStringLiteral("Cancel"), form);
  cancel->setObjectName(QStringLiteral("save_cancel_button"));
  cancel->setOnPressed([this] { finish({}); });
  _saveButton = new CustomElevatedButton(QStringLiteral("Save && Proceed"), form);
  _saveButton->setObjectName(QStringLiteral("save_and_proceed_button"));
  setPrimaryAction(_saveButton);
  _saveButton->setMinimumWidth(160);
  _saveButton->setOnPressed([this] { saveAndProceed(); });
  _saveProgress = new ProgressRing(_saveButton);  // the application's own busy indicator
  _saveProgress->setObjectName(QStringLiteral("save_progress"));
  _saveProgress->hide();
  buttons->addWidget(cancel);
  buttons->addSpacing(12);
  buttons->addWidget(_saveButton);
  column->addLayout(buttons);
  // Tab leaves the description (a tab character is no part of one) for the action Enter takes,
  // then "Cancel".
  _descriptionField->setTabChangesFocus(true);
  setTabOrder(_nameField->lineEdit(), _descriptionField);
  setTabOrder(_descriptionField, _saveButton);
  setTabOrder(_saveButton, cancel);
  pages->addWidget(form);
  _formPage = form;

  // The success panel: as tall as its content.
  auto* success = new QWidget(_pages);
  success->setObjectName(QStringLiteral("save_success_panel"));
  success->hide();
  auto* successColumn = new QVBoxLayout(success);
  successColumn->setContentsMargins(0, 0, 0, 0);
  successColumn->setSpacing(16);
  auto* picture = new QLabel(success);
  picture->setObjectName(QStringLiteral("image_registration_successful"));
  picture->setPixmap(assetPixmap(QStringLiteral("assets/images/success_image.png"), QSize(120, 120),
                                 devicePixelRatioF()));
  picture->setAlignment(Qt::AlignCenter);
  successColumn->addWidget(picture);
  _successTitle = makeLabel(QStringLiteral("Project Saved Successfully"), "save_success_title",
                            QStringLiteral("font-size:22px;font-weight:700;color:black;"), success);
  _successTitle->setAlignment(Qt::AlignCenter);
  _successMessage = makeLabel({}, "save_success_message",
                              QStringLiteral("font-size:15px;color:#4D4D4D;"), success);
  _successMessage->setAlignment(Qt::AlignCenter);
  auto* ok = new CustomElevatedButton(QStringLiteral("OK"), success);
  ok->setObjectName(QStringLiteral("save_success_ok_button"));
  setPrimaryAction(ok);
  ok->setIsEnabled(true);
  ok->setMinimumWidth(140);
  ok->setOnPressed([this] { finish(QString::fromLatin1(kSuccess)); });
  successColumn->addWidget(_successTitle);
  successColumn->addWidget(_successMessage);
  successColumn->addSpacing(8);
  successColumn->addWidget(ok, 0, Qt::AlignCenter);
  pages->addWidget(success);
  _successPage = success;

  consumeState(
      *_cubit, this, [this](const SaveProjectState& s) { onState(s); },
      [this](const SaveProjectState& s) { build(s); });
}

std::optional<bool> SaveResultDialog::isProjectDetailsUpdated() const {
  if (!_isUpdate || !_historyEntity || !_scope.currentDesign) return std::nullopt;
  return designDiffersFromRecord(*_historyEntity, _scope.currentDesign());
}

bool SaveResultDialog::isUpdateEnabled(const SaveProjectState& state) const {
  const std::string name = trimmed(state.name);
  if (name.empty()) return false;
  if (!_isUpdate) return true;
  if (state.isProjectDetailsUpdated) return true;
  // Against what the fields opened with: only edits of that count as changes.
  if (!_historyEntity) return true;
  const auto opened = [](const std::string& text, int limit) {
    return trimmed(boundedPrefix(text, limit).toStdString());
  };
  if (opened(_historyEntity->name, kMaxNameLength) != name) return true;
  return opened(_historyEntity->description, kMaxDescriptionLength) != trimmed(state.description);
}

void SaveResultDialog::saveAndProceed() {
  const SaveProjectState state = _cubit->state();
  if (!isUpdateEnabled(state) || state.kind == SaveProjectState::Kind::requested) return;
  const auto log = [this](const char* name) {
    if (_scope.logEvent) _scope.logEvent(QString::fromLatin1(name));
  };
  if (_isUpdate && _historyEntity) {
    runUpdate(_scope.history, _scope.toasts, _historyEntity, state.name, state.description,
              _scope.currentDesign());
    log("update_drive_history");
    finish({});
    return;
  }
  if (!_isCopy) {
    log("save_drive_project");
    _cubit->saveProject(state.name, state.description, _scope.currentDesign());
    return;
  }
  if (_historyEntity) {
    log("copy_drive_history");
    _cubit->saveCopyProject(_historyEntity, state.name, state.description);
  }
}

void SaveResultDialog::onState(const SaveProjectState& state) {
  if (state.kind == SaveProjectState::Kind::unAuthorised && _scope.onSessionLost) {
    _scope.onSessionLost();
    return;
  }
  if (state.kind != SaveProjectState::Kind::saved) return;
  // Kept on this computer only: the service has just proved unreachable, so a synchronisation
  // now would only fail, or, still waiting when the connection returns, upload the record
  // behind the main frame's offer to synchronise. The record waits for that offer.
  if (_scope.history && !state.savedOnThisComputerOnly) _scope.history->syncWithServer();
  if (_isCopy) {
    if (state.savedOnThisComputerOnly) {
      if (_scope.toasts)
        _scope.toasts->showWarning(
            QStringLiteral("The copy was saved on this computer and will be uploaded at the next "
                           "synchronisation."),
            QStringLiteral("Copy"));
    }
    finish(QString::fromLatin1(kSuccess));
  }
}

void SaveResultDialog::build(const SaveProjectState& state) {
  using Kind = SaveProjectState::Kind;
  if (state.kind == Kind::saved && !_isCopy) {
    if (state.savedOnThisComputerOnly) {
      _successTitle->setText(QStringLiteral("Project Saved on This Computer"));
      _successMessage->setText(
          QStringLiteral("The service could not be reached. The project was saved on this "
                         "computer and will be uploaded at the next synchronisation."));
      _successMessage->show();
    } else {
      _successTitle->setText(QStringLiteral("Project Saved Successfully"));
      _successMessage->hide();
    }
    showPage(1);
    return;
  }
  showPage(0);
  const bool running = state.kind == Kind::requested;
  _saveButton->setIsEnabled(isUpdateEnabled(state) && !running);
  _saveButton->setText(running ? QString() : QStringLiteral("Save && Proceed"));
  _saveProgress->move(_saveButton->rect().center() - _saveProgress->rect().center());
  _saveProgress->setVisible(running);
  _errorLabel->setVisible(state.kind == Kind::failed || state.kind == Kind::unAuthorised);
  _errorLabel->setText(state.kind == Kind::unAuthorised
                           ? QStringLiteral("Your session has ended. Please sign in again.")
                           : QString::fromStdString(state.message));
}

void SaveResultDialog::showPage(int index) {
  QWidget* shown = index == 0 ? _formPage : _successPage;
  QWidget* hidden = index == 0 ? _successPage : _formPage;
  if (!shown->isHidden() && hidden->isHidden()) return;
  hidden->hide();
  shown->show();
  // Fitted at once, centred where the dialog stood.
  if (layout()) layout()->activate();
  const QPoint centre = geometry().center();
  adjustSize();
  if (isVisible()) move(centre - QPoint(width() / 2, height() / 2));
}

void SaveResultDialog::reject() {
  if (_successPage && !_successPage->isHidden()) {
    finish(QString::fromLatin1(kSuccess));
    return;
  }
  QDialog::reject();
}

void SaveResultDialog::finish(const QString& result) {
  _resultText = result;
  if (result.isEmpty()) {
    reject();
  } else {
    accept();
  }
}

}  // namespace quorvel
