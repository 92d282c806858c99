/*
 * Runs belt calculations as coroutines and publishes their progress and results as states. Both
 * calculations call startRun, which raises the run number and shows loading, and then run, which
 * waits for the outcome and drops it when the number has moved on. Most other changes take
 * state().next(), alter a field and emit it. The run number is a plain integer without a lock, so
 * these methods belong on one thread.
 */
#include "belt_results/state/belt_result_cubit.h"

#include <exception>
#include <utility>

#include <QLoggingCategory>

#include "shared/async/off_thread.h"

namespace quorvel {

namespace {
Q_LOGGING_CATEGORY(lcResults, "quorvel.belt_results")
}  // namespace

// The calculator is kept by reference and has to outlive this holder.
BeltResultCubit::BeltResultCubit(BeltResultCalculator& calculator, QObject* parent)
    : Cubit(BeltResultState::empty(), parent), _calculator(calculator) {}

// Clears the rows and the old error at once; the selection and the solution data are settled when
// the run ends.
void BeltResultCubit::startRun() {
  ++_latestRun;
  BeltResultState next = state().next();
  next.beltResultList.reset();
  next.isLoading = true;
  next.errorMessage.reset();
  emitState(std::move(next));
}

QCoro::Task<> BeltResultCubit::calculateResult(NewDriveRequest request) {
  startRun();
  // The inputs stay in this coroutine's frame until run has finished, so a calculation that refers
  // to them remains valid.
  const NewDriveInputs inputs = toAdapterInputs(request);
  auto calculation = _calculator.calculateResult(inputs);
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
  // Taken before the first wait, while it is still the number that startRun has just set.
  const std::uint64_t thisRun = _latestRun;
  CalculationOutcome outcome;
  std::optional<std::string> failure;
  try {
    outcome = co_await guarded(this, std::move(calculation));
  } catch (const ContextDestroyed&) {
    co_return;  // the holder is gone: touch nothing
  } catch (const std::exception& error) {
    // The failure is only noted here, so that the check below also silences the error of a
    // superseded run.
    failure = error.what();
  } catch (...) {
    failure = "unknown error";
  }
  // A newer calculation was started meanwhile: its result is the one to show.
  if (thisRun != _latestRun) co_return;

  // The state is read after the wait, which keeps changes made meanwhile, such as new customer
  // text.
  BeltResultState next = state().next();
  next.isLoading = false;
  if (failure) {
    qCWarning(lcResults) << "calculation failed:" << failure->c_str();
    // Everything from an earlier run goes together, so that no old row, selection or rejection
    // count stands beside the error.
    next.beltResultList.reset();
    next.solutionDataList.reset();
    next.selectedResultId.reset();
    next.shouldShowWarningMessages = false;
    next.rejections = {};
    next.errorMessage = "The calculation failed: " + *failure;
    emitState(std::move(next));
    co_return;
  }
  // The rows move out of the outcome first, because the grid rows are built from this shared list.
  auto solutions = std::make_shared<const std::vector<SolutionData>>(std::move(outcome.rows));
  auto rows = std::make_shared<const std::vector<BeltResult>>(
      buildBeltResults(*solutions, sortByCostIndex));
  next.rejections = outcome.rejections;
  if (rows->empty()) {
    next.beltResultList.reset();
    next.solutionDataList.reset();
    next.selectedResultId.reset();  // no stale id may index a later list
    // A run without rows is not an error: it raises the warning flag and leaves the error message
    // unset.
    next.shouldShowWarningMessages = true;
  } else {
    // The first row becomes the selection. Its id has to be read before rows is moved from on the
    // next line.
    next.selectedResultId = rows->front().id;
    next.beltResultList = std::move(rows);
    next.solutionDataList = std::move(solutions);
    next.shouldShowWarningMessages = false;
  }
  emitState(std::move(next));
}

void BeltResultCubit::toggleLimitingSolution(std::optional<double> vBeltServiceFactor,
                                             std::optional<double> syncServiceFactor) {
  BeltResultState next = state().next();
  next.isLimitedSolution = !next.isLimitedSolution;
  emitState(std::move(next));
  // The flipped flag has to be emitted first, because the recalculation reads it from state(). The
  // returned task can be dropped, as a QCoro task starts at once and runs on without being
  // awaited.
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
  // This change does not build on next(): the customer information is the one value handed over
  // from the old state.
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
