// The row under the results screen's step header: the title, the two distributor links, help
// and saving (or updating) the project.
#pragma once

#include <functional>
#include <memory>

#include <QPushButton>
#include <QWidget>

#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_results/widgets/save_result_dialog.h"
#include "quorvel/shared/widgets/help_info_layout.h"

namespace quorvel {

// What the header uses of the application.
struct SummaryHeaderScope {
  SaveDialogScope save;
  HelpScope help;
};

class DriveSolutionSummaryHeader : public QWidget {
 public:
  DriveSolutionSummaryHeader(BeltResultCubit& results,
                             std::shared_ptr<const DriveHistoryEntity> historyEntity,
                             SummaryHeaderScope scope, QWidget* parent = nullptr);

  // "Save Project", or "Update Project" once the results have a saved project.
  QString saveButtonText() const;

  // Opens the save or update dialog as the save button does; the dialog is returned for tests
  // (null when the press was ignored or another dialog was shown instead).
  QPointer<QDialog> lastDialog() const { return _lastDialog; }

 private:
  void saveOrUpdate();
  void openDialog(QDialog* dialog, std::function<void(QDialog*)> onClosed);

  BeltResultCubit& _results;
  // Follows the results state: a first save makes the results know their project.
  std::shared_ptr<const DriveHistoryEntity> _historyEntity;
  QPushButton* _saveButton = nullptr;
  SummaryHeaderScope _scope;
  QPointer<QDialog> _lastDialog;
};

}  // namespace quorvel
