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

#include "belt_results/repos/belt_result_calculator.h"
#include "belt_results/state/belt_result_state.h"
#include "belt_results/state/result_inputs.h"
#include "shared/state/state_holder.h"

namespace quorvel {

class BeltResultCubit : public Cubit<BeltResultState, Identity> {
 public:
  explicit BeltResultCubit(BeltResultCalculator& calculator, QObject* parent = nullptr);

  QCoro::Task<> calculateResult(NewDriveRequest request);
  QCoro::Task<> calculateExistingSolutionResult(std::optional<double> vBeltServiceFactor,
                                                std::optional<double> syncServiceFactor);
  // Flips the limited flag and recalculates the existing drive without waiting.
  void toggleLimitingSolution(std::optional<double> vBeltServiceFactor,
                              std::optional<double> syncServiceFactor);

  void changeBeltResultSelection(const std::string& id);
  void clearFilter();
  void clearPreviousResultData();
  void setHistoryData(std::shared_ptr<const DriveHistoryEntity> record);
  void updateDriveLayoutImage(QByteArray png);
  void updateCustomerInformation(std::string text);

 private:
  QCoro::Task<> run(QCoro::Task<CalculationOutcome> calculation, bool sortByCostIndex);
  void startRun();

  BeltResultCalculator& _calculator;
  std::uint64_t _latestRun = 0;
};

}  // namespace quorvel
