#pragma once

#include <qcoro/qcorotask.h>

#include "quorvel/belt_results/repos/belt_result_calculator.h"

namespace quorvel_test {

// A calculator for holders whose tests never calculate: every run gives no rows.
class NoCalculator : public quorvel::BeltResultCalculator {
 public:
  QCoro::Task<quorvel::CalculationOutcome> calculateResult(quorvel::NewDriveInputs) override {
    co_return {};
  }
  QCoro::Task<quorvel::CalculationOutcome> calculateExistingSolutionResult(bool, double,
                                                                           double) override {
    co_return {};
  }
};

}  // namespace quorvel_test
