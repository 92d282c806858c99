#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quorvane_belt_data/provider/service_factor_provider.h"

namespace quorvane {

// The six service factors of a driver and driven machine pair, keyed and ordered as the
// service-factor dialog shows them.
using ServiceFactorValues = std::vector<std::pair<std::string, double>>;

// Entry point of the service-factor dialog: the machine lists and the factor lookup.
class ServiceFactorDataManager {
 public:
  ServiceFactorDataManager() = default;
  explicit ServiceFactorDataManager(ServiceFactorProvider provider);

  // Loads the factor table; failures propagate and leave the table as it was.
  void loadServiceFactorData();

  const std::vector<ServiceFactorDriveData>& getDriveRList() const;
  const std::vector<ServiceFactorDriveData>& getDriveNList() const;

  // The factors of the first row for this driven and driver category, with the gear-reducer
  // reduction when `reduce` is set; nullopt when there is no row (for instance before the load)
  // or when a factor is below 1.
  std::optional<ServiceFactorValues> getServiceFactorData(int drivenCategory, int driverCategory,
                                                          bool reduce) const;

  ServiceFactorProvider serviceFactorProvider;
};

}  // namespace quorvane
