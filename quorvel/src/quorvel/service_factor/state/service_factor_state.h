// The machine types of the service-factor table, which of them are chosen, the operating
// condition and the factors of each condition. Successive states share the item lists and
// their items; selection flags and filtered lists change in place and a copy is published.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

namespace quorvel {

enum class OperatingCondition { intermittent, normal, continuous };

// "intermittent", "normal"; any other text is continuous.
OperatingCondition operatingConditionFromName(const std::string& name);
std::string operatingConditionName(OperatingCondition condition);

struct DriveTypeItem {
  ServiceFactorDriveData driveData;
  bool isSelected = false;
};

using DriveTypeItems = std::shared_ptr<std::vector<std::shared_ptr<DriveTypeItem>>>;

struct ServiceFactorState {
  DriveTypeItems driverTypes;
  DriveTypeItems drivenTypes;
  OperatingCondition operatingCondition = OperatingCondition::normal;
  DriveTypeItems filteredDriverTypes;
  DriveTypeItems filteredDrivenTypes;
  double intermittentSyncServiceFactor = 1.5;
  double intermittentVBeltServiceFactor = 1.0;
  double normalSyncServiceFactor = 1.7;
  double normalVBeltServiceFactor = 1.2;
  double continuousSyncServiceFactor = 1.9;
  double continuousVBeltServiceFactor = 1.4;
  double selectedSyncServiceFactor = 1.7;
  double selectedVBeltServiceFactor = 1.2;

  static ServiceFactorState initial(const QuorvaneBeltDataSdkProvider& provider);

  std::optional<ServiceFactorDriveData> getSelectedDriverType() const;
  std::optional<ServiceFactorDriveData> getSelectedDrivenType() const;

  // The (synchronous, V-belt) pair of `condition`.
  std::pair<double, double> factorsOf(OperatingCondition condition) const;
};

}  // namespace quorvel
