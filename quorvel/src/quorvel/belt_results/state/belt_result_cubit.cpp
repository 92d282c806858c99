#include "quorvel/belt_results/state/belt_result_cubit.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QLoggingCategory>

#include "quorvel/belt_results/state/new_drive_inputs.h"
#include "quorvel/drive_design/models/drive_design_type.h"
#include "quorvel/pdf/models/report_units.h"
#include "quorvel/provider/report_data_mapping.h"
#include "quorvel/shared/async/off_thread.h"

namespace quorvel {

namespace {
Q_LOGGING_CATEGORY(lcResults, "quorvel.belt_results")

// The one place where the belt library's failures (a calculation's, a row's report data) become
// this holder's failure text: the exception's own message, or "unknown error".
std::string failureText(const std::exception_ptr& error) {
  return detail::describe(error);
}
}  // namespace

BeltResultCubit::BeltResultCubit(BeltResultCalculator& calculator, QObject* parent)
    : Cubit(BeltResultState::empty(), parent), _calculator(calculator) {}

void BeltResultCubit::startRun() {
  ++_latestRun;
  BeltResultState next = state().next();
  next.beltResultList.reset();
  next.isLoading = true;
  next.errorMessage.reset();
  emitState(std::move(next));
}

QCoro::Task<> BeltResultCubit::calculateResult(NewDriveInputs inputs) {
  startRun();
  auto calculation = _calculator.calculateResult(std::move(inputs));
  co_await run(std::move(calculation), true);
}

QCoro::Task<> BeltResultCubit::calculateExistingSolutionResult(
    std::optional<double> vBeltServiceFactor, std::optional<double> syncServiceFactor) {
  startRun();
  auto calculation = _calculator.calculateExistingSolutionResult(
      state().isLimitedSolution, vBeltServiceFactor.value_or(kDefaultVBeltServiceFactor),
      syncServiceFactor.value_or(kDefaultSyncServiceFactor));
  co_await run(std::move(calculation), false);
}

QCoro::Task<> BeltResultCubit::run(QCoro::Task<CalculationOutcome> calculation,
                                   bool sortByCostIndex) {
  const std::uint64_t thisRun = _latestRun;
  CalculationOutcome outcome;
  std::optional<std::string> failure;
  try {
    outcome = co_await guarded(this, std::move(calculation));
  } catch (const ContextDestroyed&) {
    co_return;  // the holder is gone: touch nothing
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  // A newer calculation was started meanwhile: its result is the one to show.
  if (thisRun != _latestRun) co_return;

  BeltResultState next = state().next();
  next.isLoading = false;
  if (failure) {
    qCWarning(lcResults) << "calculation failed:" << failure->c_str();
    next.beltResultList.reset();
    next.solutionDataList.reset();
    next.selectedResultId.reset();
    next.shouldShowWarningMessages = false;
    next.rejections = {};
    next.errorMessage = "The calculation failed: " + *failure;
    emitState(std::move(next));
    co_return;
  }
  auto solutions = std::make_shared<const std::vector<SolutionData>>(std::move(outcome.rows));
  auto rows = std::make_shared<const std::vector<BeltResult>>(
      buildBeltResults(*solutions, sortByCostIndex));
  next.rejections = outcome.rejections;
  if (rows->empty()) {
    next.beltResultList.reset();
    next.solutionDataList.reset();
    next.selectedResultId.reset();  // no stale id may index a later list
    next.shouldShowWarningMessages = true;
  } else {
    next.selectedResultId = rows->front().id;
    next.beltResultList = std::move(rows);
    next.solutionDataList = std::move(solutions);
    next.shouldShowWarningMessages = false;
  }
  emitState(std::move(next));
}

void BeltResultCubit::calculateDesign(const DriveDesignState& design) {
  updateCustomerInformation("");
  if (design.driveDesignType == DriveDesignType::newDriveDesign) {
    calculateResult(newDriveInputsFrom(design));
  } else {
    calculateExistingSolutionResult(design.serviceFactorVBelt, design.serviceFactorSynchronous);
  }
}

void BeltResultCubit::toggleLimitingSolution(std::optional<double> vBeltServiceFactor,
                                             std::optional<double> syncServiceFactor) {
  BeltResultState next = state().next();
  next.isLimitedSolution = !next.isLimitedSolution;
  emitState(std::move(next));
  calculateExistingSolutionResult(vBeltServiceFactor, syncServiceFactor);
}

void BeltResultCubit::changeBeltResultSelection(const std::string& id) {
  BeltResultState next = state().next();
  next.selectedResultId = id;
  emitState(std::move(next));
}

void BeltResultCubit::clearFilter() {
  BeltResultState next = state().next();
  next.clearFilter = true;
  emitState(std::move(next));
}

void BeltResultCubit::clearPreviousResultData() {
  // A calculation still running belongs to the design being left.
  ++_latestRun;
  emitState(BeltResultState::clear(state().customerInformation));
}

void BeltResultCubit::setHistoryData(std::shared_ptr<const DriveHistoryEntity> record) {
  BeltResultState next = state().next();
  next.historyEntity = std::move(record);
  emitState(std::move(next));
}

void BeltResultCubit::updateDriveLayoutImage(QByteArray png) {
  BeltResultState next = state().next();
  next.driveLayoutImage = std::move(png);
  emitState(std::move(next));
}

void BeltResultCubit::updateCustomerInformation(std::string text) {
  BeltResultState next = state().next();
  next.customerInformation = std::move(text);
  emitState(std::move(next));
}

}  // namespace quorvel

namespace quorvel {

BeltResultCubit::BeltResultCubit(BeltResultCalculator& calculator, BeltReportSource& reports,
                                 PdfRepo& pdfRepo, QObject* parent)
    : BeltResultCubit(calculator, parent) {
  _reports = &reports;
  _pdfRepo = &pdfRepo;
}

void BeltResultCubit::toggleAllPDFFormat(bool value) {
  BeltResultState next = state().next();
  next.isAllFormatSelected = value;
  next.isTableFormatSelected = value;
  next.isDriveLayoutFormatSelected = value;
  next.isBeltTensionFormatSelected = value;
  emitState(std::move(next));
}

void BeltResultCubit::toggleTablePDFFormat(bool value) {
  BeltResultState next = state().next();
  next.isTableFormatSelected = value;
  next.isAllFormatSelected =
      value && next.isDriveLayoutFormatSelected && next.isBeltTensionFormatSelected;
  emitState(std::move(next));
}

void BeltResultCubit::toggleDriveLayoutPDFFormat(bool value) {
  BeltResultState next = state().next();
  next.isDriveLayoutFormatSelected = value;
  next.isAllFormatSelected =
      value && next.isTableFormatSelected && next.isBeltTensionFormatSelected;
  emitState(std::move(next));
}

void BeltResultCubit::toggleBeltTensionPDFFormat(bool value) {
  BeltResultState next = state().next();
  next.isBeltTensionFormatSelected = value;
  next.isAllFormatSelected =
      value && next.isTableFormatSelected && next.isDriveLayoutFormatSelected;
  emitState(std::move(next));
}

void BeltResultCubit::clearPdfData() {
  BeltResultState next = state().next();
  next.isPdfGenerationCompleted = false;
  next.driveLayoutBytes.reset();
  next.beltTensioningBytes.reset();
  next.resultTableBytes.reset();
  next.reportError.reset();
  next.isLoading = false;
  emitState(std::move(next));
}

ReportSettings reportSettingsOf(ReportSettings profile, const std::string& customerInformation) {
  // The profile's units as the design took them (a text naming none gives its default there, and
  // the design screen told the user).
  const auto text = [&](const char* key) -> std::optional<std::string> {
    const QVariant value = profile.value(QString::fromLatin1(key));
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
  };
  const ProfileUnitChoice units =
      profileUnitChoice(text("dimension"), text("power"), text("force"));
  profile[QStringLiteral("dimension")] = reportUnitText(units.length);
  profile[QStringLiteral("power")] = reportUnitText(units.power);
  profile[QStringLiteral("force")] = reportUnitText(units.force);
  profile[QStringLiteral("customerInfo")] = QString::fromStdString(customerInformation);
  return profile;
}

QString reportFileName(const QString& kind, const QDateTime& time) {
  return kind + QLatin1Char('_') + time.toString(QStringLiteral("yyyyMMdd_HHmm")) +
         QStringLiteral(".pdf");
}

QCoro::Task<> BeltResultCubit::generatePdf(ReportSettings settings) {
  const BeltResultState start = state();
  const bool table = start.isTableFormatSelected || start.isAllFormatSelected;
  const bool layout = start.isDriveLayoutFormatSelected || start.isAllFormatSelected;
  const bool tension = start.isBeltTensionFormatSelected || start.isAllFormatSelected;
  if (!start.selectedResultId || start.selectedResultId->empty()) co_return;
  if (!table && !layout && !tension) co_return;
  {
    BeltResultState next = start.next();
    next.isLoading = true;
    next.reportError.reset();
    emitState(std::move(next));
  }
  settings = reportSettingsOf(std::move(settings), start.customerInformation);

  std::vector<std::string> failures;
  std::optional<QByteArray> layoutBytes;
  std::optional<QByteArray> tensionBytes;
  std::optional<QByteArray> tableBytes;
  const SolutionData* solution = start.selectedSolution();
  std::optional<ReportData> data;
  std::optional<std::string> dataFailure;
  if (!_reports || !_pdfRepo) {
    dataFailure = "the report services are not available";
  } else if (!solution) {
    dataFailure = "the selected row is not among the solutions";
  } else if (layout || tension) {
    try {
      data = _reports->calculatePdfValues(tension, layout, settings, *solution);
      if (!data) dataFailure = "no report data for this solution";
    } catch (...) {
      dataFailure = failureText(std::current_exception());
    }
  }
  // Each page on its own: one that fails does not keep the others back.
  const auto render = [&](QCoro::Task<Result<QByteArray>> task, const char* page,
                          std::optional<QByteArray>& out) -> QCoro::Task<> {
    const Result<QByteArray> result = co_await guarded(this, std::move(task));
    if (result) {
      out = result.value();
    } else {
      failures.push_back(std::string(page) + ": " + result.failure().message);
    }
  };
  try {
    if (layout) {
      if (dataFailure) {
        failures.push_back("Drive layout: " + *dataFailure);
      } else if (!start.driveLayoutImage || start.driveLayoutImage->isEmpty()) {
        failures.push_back("Drive layout: the drive drawing was not captured");
      } else {
        co_await render(_pdfRepo->generateLayoutPDF(*start.driveLayoutImage, *data, settings),
                        "Drive layout", layoutBytes);
      }
    }
    if (tension) {
      if (dataFailure) {
        failures.push_back("Belt tensioning: " + *dataFailure);
      } else {
        co_await render(_pdfRepo->generateTensioningPDF(*data, settings), "Belt tensioning",
                        tensionBytes);
      }
    }
    if (table) {
      if (!_pdfRepo) {
        failures.push_back("Result table: the report services are not available");
      } else {
        // Cheapest first, solutions without a cost (-1) before all; equal costs keep their
        // order. The list the rows' ids index stays as it is.
        std::vector<SolutionData> ordered = start.solutions();
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.driveCost < b.driveCost; });
        co_await render(_pdfRepo->generateResultTablePDF(settings, toReportSolutionRows(ordered)),
                        "Result table", tableBytes);
      }
    }
  } catch (const ContextDestroyed&) {
    co_return;
  }

  // A copy of the state as it is now: a selection made meanwhile survives.
  BeltResultState next = state().next();
  next.driveLayoutBytes = std::move(layoutBytes);
  next.beltTensioningBytes = std::move(tensionBytes);
  next.resultTableBytes = std::move(tableBytes);
  next.isPdfGenerationCompleted = true;
  if (!failures.empty()) {
    std::string text = "These reports could not be produced: ";
    for (std::size_t i = 0; i < failures.size(); ++i) {
      text += (i ? "; " : "") + failures[i];
    }
    qCWarning(lcResults) << text.c_str();
    next.reportError = text;
  }
  emitState(std::move(next));
}

}  // namespace quorvel
