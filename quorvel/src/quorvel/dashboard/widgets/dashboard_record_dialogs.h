// The dashboard's own edit and delete dialogs for a recent project, used unless the shell hands
// it the drive-history screens' dialogs.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>

#include "quorvel/drive_history/models/drive_history_entity.h"

class QLabel;
class QPlainTextEdit;

namespace quorvel {

class CustomElevatedButton;
class FloatingLabelTextFormField;

class DashboardEditDialog : public QDialog {
 public:
  struct Actions {
    std::function<void()> copy;  // none: no Copy button
    std::function<void()> open;
    std::function<void(const QString& name, const QString& description)> update;
  };
  DashboardEditDialog(const DriveHistoryEntity& record, Actions actions, QWidget* parent = nullptr);

  // "Update" needs a changed name or description and a name that is not blank.
  bool isUpdateEnabled() const;

 private:
  void refresh();

  QString _name;
  QString _description;
  Actions _actions;
  FloatingLabelTextFormField* _nameField;
  QPlainTextEdit* _descriptionField;
  CustomElevatedButton* _update;
};

class DashboardDeleteDialog : public QDialog {
 public:
  // "Yes, Delete" logs through `logEvent`, then runs `onConfirm` and closes.
  DashboardDeleteDialog(std::function<void()> onConfirm,
                        std::function<void(const QString&)> logEvent, QWidget* parent = nullptr);
};

}  // namespace quorvel
