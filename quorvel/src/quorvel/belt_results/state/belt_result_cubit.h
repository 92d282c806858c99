// The app-wide holder of the results: runs a new or an existing drive's calculation on the
// worker, turns the solutions into grid rows and keeps the row selection. A calculation started
// while another is running supersedes it: only the latest run's rows and rejection counts are
// shown. A failed calculation ends loading with an error message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QDateTime>

#include "quorvel/belt_results/repos/belt_report_source.h"
#include "quorvel/belt_results/repos/belt_result_calculator.h"
#include "quorvel/belt_results/state/belt_result_state.h"
#include "quorvel/pdf/repos/pdf_repo.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"
#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

struct DriveDesignState;

inline constexpr double kDefaultVBeltServiceFactor = 1.2;
inline constexpr double kDefaultSyncServiceFactor = 1.7;

class BeltResultCubit : public Cubit<BeltResultState, Identity> {
 public:
  explicit BeltResultCubit(BeltResultCalculator& calculator, QObject* parent = nullptr);
  // With the report services: the report data of the current drive and the PDF pages.
  BeltResultCubit(BeltResultCalculator& calculator, BeltReportSource& reports, PdfRepo& pdfRepo,
                  QObject* parent = nullptr);

  // A new drive's calculation (newDriveInputsFrom builds its inputs from the design).
  QCoro::Task<> calculateResult(NewDriveInputs inputs);
  QCoro::Task<> calculateExistingSolutionResult(std::optional<double> vBeltServiceFactor,
                                                std::optional<double> syncServiceFactor);
  // The results page opening on `design`: the customer information starts empty, then the
  // calculation starts (a new drive from the design's inputs, an existing one with its service
  // factors).
  void calculateDesign(const DriveDesignState& design);
  // Flips the limited flag and recalculates the existing drive without waiting.
  void toggleLimitingSolution(std::optional<double> vBeltServiceFactor,
                              std::optional<double> syncServiceFactor);

  void changeBeltResultSelection(const std::string& id);
  void clearFilter();
  void clearPreviousResultData();
  void setHistoryData(std::shared_ptr<const DriveHistoryEntity> record);
  void updateDriveLayoutImage(QByteArray png);
  void updateCustomerInformation(std::string text);

  // Report formats; "All" is set exactly when the three pages are.
  void toggleAllPDFFormat(bool value);
  void toggleTablePDFFormat(bool value);
  void toggleDriveLayoutPDFFormat(bool value);
  void toggleBeltTensionPDFFormat(bool value);
  // Renders the chosen pages of the selected solution with the profile's settings (a copy of
  // the profile map). Ignored without a selected row or a chosen page. A page that cannot be
  // rendered is named in reportError; the others are delivered.
  QCoro::Task<> generatePdf(ReportSettings settings);
  void clearPdfData();

 private:
  QCoro::Task<> run(QCoro::Task<CalculationOutcome> calculation, bool sortByCostIndex);
  void startRun();

  BeltResultCalculator& _calculator;
  BeltReportSource* _reports = nullptr;
  PdfRepo* _pdfRepo = nullptr;
  std::uint64_t _latestRun = 0;
};

}  // namespace quorvel

namespace quorvel {

// The report settings of a request: the profile's entries with "dimension", "power" and
// "force" rewritten to the report units and "customerInfo" added.
ReportSettings reportSettingsOf(ReportSettings profile, const std::string& customerInformation);

// The report file name of `kind` ("driveLayout", "beltTensioning", "resultTable") at `time`.
QString reportFileName(const QString& kind, const QDateTime& time);

}  // namespace quorvel
