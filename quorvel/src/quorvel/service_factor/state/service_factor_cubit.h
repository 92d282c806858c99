// The app-wide holder behind the service-factor dialog: machine types, their lookup in the
// service-factor table, the operating condition and the chosen factor pair.
#pragma once

#include <optional>
#include <string>

#include "quorvel/service_factor/state/service_factor_state.h"
#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

class ServiceFactorCubit : public Cubit<ServiceFactorState, Identity> {
 public:
  explicit ServiceFactorCubit(QuorvaneBeltDataSdkProvider& beltDataSdkProvider,
                              QObject* parent = nullptr);

  void selectDriverType(const std::string& id);
  void selectDrivenType(const std::string& id);
  void filterDriverType(const std::string& text);
  void filterDrivenType(const std::string& text);
  void selectOperatingCondition(OperatingCondition condition);
  void selectServiceFactor(double sync, double vBelt);
  void updateServiceFactorCustomValues(double sync, double vBelt);
  void resetSelection(const std::optional<ServiceFactorDriveData>& driver,
                      const std::optional<ServiceFactorDriveData>& driven,
                      OperatingCondition condition, double sync, double vBelt);
  // Note the order: the driven machine's id first.
  void setHistoryData(const std::string& drivenId, const std::string& driverId,
                      OperatingCondition condition, double sync, double vBelt);
  void clear();

 private:
  // Looks the six factors up for the current selection and publishes a copy.
  void lookUpAndPublish(ServiceFactorState next);

  QuorvaneBeltDataSdkProvider& _provider;
};

}  // namespace quorvel
