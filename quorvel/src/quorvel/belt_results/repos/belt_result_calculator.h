// The calculations the results need, behind a seam so the results state can be tested with a
// calculator that fails or answers out of order. The real one is the design adapter.
#pragma once

#include <qcoro/qcorotask.h>

#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

namespace quorvel {

class BeltResultCalculator {
 public:
  virtual ~BeltResultCalculator() = default;
  // Both may throw what the belt data package throws.
  virtual QCoro::Task<CalculationOutcome> calculateResult(NewDriveInputs inputs) = 0;
  virtual QCoro::Task<CalculationOutcome> calculateExistingSolutionResult(
      bool strict, double vBeltServiceFactor, double syncServiceFactor) = 0;
};

// The adapter's worker-thread calculations, one at a time.
class ProviderResultCalculator : public BeltResultCalculator {
 public:
  explicit ProviderResultCalculator(QuorvaneBeltDataSdkProvider& provider) : _provider(provider) {}
  QCoro::Task<CalculationOutcome> calculateResult(NewDriveInputs inputs) override {
    return _provider.calculateResult(std::move(inputs));
  }
  QCoro::Task<CalculationOutcome> calculateExistingSolutionResult(bool strict, double v,
                                                                  double s) override {
    return _provider.calculateExistingSolutionResult(strict, v, s);
  }

 private:
  QuorvaneBeltDataSdkProvider& _provider;
};

}  // namespace quorvel
