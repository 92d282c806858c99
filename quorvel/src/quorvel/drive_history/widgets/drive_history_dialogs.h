// The small elements around the saved-project lists: the dialog of one record (copy, open,
// update of name and description), the delete confirmation, the offer to synchronise pending
// records, and the empty-history placeholder. None of them changes a record: each hands the
// user's decision to a callback of its opener.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <functional>
#include <memory>

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/shared/text_limits.h"

class QPlainTextEdit;

namespace quorvel {

class FloatingLabelTextFormField;
class CustomOutlinedButton;

inline constexpr const char* kDriveNameRequired = "Please enter Drive Name*";

class EditRecordDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDescriptionMaxLength = quorvel::kDescriptionMaxLength;

  // Each callback runs after the dialog has closed itself.
  EditRecordDialog(std::shared_ptr<DriveHistoryEntity> historyEntity, std::function<void()> onCopy,
                   std::function<void()> onOpen,
                   std::function<void(const QString& name, const QString& description)> onUpdate,
                   QWidget* parent = nullptr);

  std::shared_ptr<DriveHistoryEntity> historyEntity() const { return _entity; }
  bool hasChanges() const { return _hasChanges; }
  // "Update" acts only when something changed and the name is more than blanks.
  bool isUpdateActive() const;
  FloatingLabelTextFormField* nameField() const { return _name; }
  QPlainTextEdit* descriptionField() const { return _description; }

 private:
  void recheck();

  std::shared_ptr<DriveHistoryEntity> _entity;
  QString _openedName;
  QString _openedDescription;
  FloatingLabelTextFormField* _name = nullptr;
  QPlainTextEdit* _description = nullptr;
  CustomOutlinedButton* _update = nullptr;
  bool _hasChanges = false;
};

class DeleteConfirmDialog : public QDialog {
  Q_OBJECT

 public:
  // "Yes, Delete" logs the usage event, then calls onConfirm; closing is the opener's business.
  DeleteConfirmDialog(std::function<void()> onConfirm,
                      std::function<void(const QString&)> logEvent = {}, QWidget* parent = nullptr);
};

class SyncConfirmDialog : public QDialog {
  Q_OBJECT

 public:
  // "Sync" calls onSync and leaves closing to it.
  explicit SyncConfirmDialog(std::function<void()> onSync, QWidget* parent = nullptr);
};

// "No records found" under the folder picture.
class EmptyDriveHistoryWidget : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyDriveHistoryWidget(QWidget* parent = nullptr);
};

// Opens the dialog modal; a click outside does not close it.
void showHistoryDialog(QDialog* dialog);

}  // namespace quorvel
