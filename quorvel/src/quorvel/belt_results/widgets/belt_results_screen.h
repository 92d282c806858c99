// Step 3 of the design road: opened once its calculation has started (the route starts it through
// the results holder), shows the rows in the grid (a busy indicator while calculating), explains in
// red why nothing was found, and leads back or to a new calculation.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_results/widgets/belt_result_download_layout.h"
#include "quorvel/belt_results/widgets/drive_solution_summary_header.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/pdf/repos/pdf_download_handler.h"
#include "quorvel/shared/models/usage_events.h"
#include "quorvel/shared/widgets/toast_manager.h"

namespace quorvel {

class BeltResultGrid;

class BeltResultsScreen : public QWidget {
 public:
  struct Actions {
    std::function<void()> back;                // return to the drive design
    std::function<void()> goToDashboard;       // replaces the current location
    std::function<void()> clearBeltSelection;  // the belt selection's clear event
    UsageLogger logEvent;
    UsageLogger logScreenView;
    // Where the reports' downloads and failures are told (required: std::invalid_argument).
    QPointer<ToastManager> toasts;
    // Saving, help and reports; without them the header and the download bar are not shown.
    std::optional<SummaryHeaderScope> header;
    std::optional<DownloadLayoutScope> downloads;
  };

  BeltResultsScreen(BeltResultCubit& results, DriveDesignCubit& design,
                    std::optional<std::string> id, std::optional<std::string> profileDimension,
                    Actions actions, QWidget* parent = nullptr);

  BeltResultGrid* grid() const { return _grid; }
  const std::optional<QString>& warningMessage() const { return _warningMessage; }
  // The reports of the last finished generation, in saving order.
  const std::vector<PdfDownloadHandler::Item>& pdfItems() const { return _pdfItems; }

 private:
  void onState(const BeltResultState& state);
  // The no-solution explanation of the run `state` shows.
  void updateWarning(const BeltResultState& state);
  void build(const BeltResultState& state);
  void beginNewCalculation();
  void queueReports(const BeltResultState& state);
  QWidget* makeFooter();

  BeltResultCubit& _results;
  DriveDesignCubit& _design;
  std::optional<std::string> _id;
  std::optional<std::string> _profileDimension;
  Actions _actions;
  std::optional<QString> _warningMessage;
  QLabel* _warningLabel = nullptr;
  QLabel* _errorLabel = nullptr;
  QStackedWidget* _gridArea = nullptr;
  QWidget* _busy = nullptr;
  QPointer<BeltResultGrid> _grid;
  std::vector<PdfDownloadHandler::Item> _pdfItems;
};

}  // namespace quorvel
