// The dialog that saves the design on screen as a new project, updates the saved project the
// results were opened from, or saves a copy of a saved project under a new name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>
#include <QPointer>

#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/state/save_project_cubit.h"
#include "quorvel/belt_results/state/saved_project_history.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/shared/text_limits.h"
#include "quorvel/shared/widgets/toast_manager.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace quorvel {

class CustomElevatedButton;
class FloatingLabelTextFormField;

// What the dialog uses of the application: the repositories, the drive history, the design
// on screen (read when needed) and the usage-event logger.
struct SaveDialogScope {
  BeltResultRepo* beltResultRepo = nullptr;
  DriveHistoryRepo* driveHistoryRepo = nullptr;
  SavedProjectHistory* history = nullptr;
  std::function<DriveHistoryEntity()> currentDesign;
  std::function<void(const QString&)> logEvent;
  // Where an update's outcome and a copy kept on this computer are told (required).
  QPointer<ToastManager> toasts;
  // A new project was stored (not a copy, not an update), told even when the dialog has closed
  // meanwhile (may be empty).
  std::function<void(std::shared_ptr<const DriveHistoryEntity>)> onProjectSaved;
  // The session was lost during a save: the shell signs the user out (may be empty).
  std::function<void()> onSessionLost;
};

class SaveResultDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kSuccess = "SUCCESS";
  static constexpr int kMaxNameLength = kSaveNameMaxLength;
  static constexpr int kMaxDescriptionLength = kDescriptionMaxLength;

  // A name or description longer than its field holds is cut as an edit of the record cuts it
  // (what the field shows is what is saved).
  SaveResultDialog(SaveDialogScope scope, std::optional<std::string> name,
                   std::optional<std::string> description,
                   std::shared_ptr<const DriveHistoryEntity> historyEntity, bool isCopy,
                   bool isUpdate, QWidget* parent = nullptr);

  // Whether Save & Proceed may be pressed in `state`.
  bool isUpdateEnabled(const SaveProjectState& state) const;
  // Whether the design on screen differs from the saved record; none outside the update use.
  std::optional<bool> isProjectDetailsUpdated() const;

  // "SUCCESS" after a save confirmed with OK, or a copy; empty otherwise.
  const QString& resultText() const { return _resultText; }
  SaveProjectCubit& cubit() const { return *_cubit; }

  // Escape on the success panel confirms it, as its OK does.
  void reject() override;

 private:
  void saveAndProceed();
  void onState(const SaveProjectState& state);
  void build(const SaveProjectState& state);
  void showPage(int index);
  void finish(const QString& result);

  SaveDialogScope _scope;
  std::optional<std::string> _name;
  std::optional<std::string> _description;
  std::shared_ptr<const DriveHistoryEntity> _historyEntity;
  bool _isCopy;
  bool _isUpdate;
  QPointer<SaveProjectCubit> _cubit;
  QString _resultText;

  QWidget* _pages = nullptr;
  QWidget* _formPage = nullptr;
  QWidget* _successPage = nullptr;
  FloatingLabelTextFormField* _nameField = nullptr;
  QPlainTextEdit* _descriptionField = nullptr;
  CustomElevatedButton* _saveButton = nullptr;
  QWidget* _saveProgress = nullptr;
  QLabel* _errorLabel = nullptr;
  QLabel* _successTitle = nullptr;
  QLabel* _successMessage = nullptr;
};

}  // namespace quorvel
