#include "quorvane_belt_data/service_factor_data_manager.h"

#include <algorithm>

namespace quorvane {

namespace {

// A gear reducer between motor and drive smooths the load the belt sees.
constexpr double kGearReducerFactor = 0.97;
// V-belts tolerate overload better than synchronous belts.
constexpr double kVBeltAllowance = 0.5;

double vBeltFactor(double syncFactor) {
  return std::max(1.0, syncFactor - kVBeltAllowance);
}

}  // namespace

ServiceFactorDataManager::ServiceFactorDataManager(ServiceFactorProvider provider)
    : serviceFactorProvider(std::move(provider)) {}

void ServiceFactorDataManager::loadServiceFactorData() {
  serviceFactorProvider.loadServiceFactorData();
}

const std::vector<ServiceFactorDriveData>& ServiceFactorDataManager::getDriveRList() const {
  return serviceFactorProvider.driveRList;
}

const std::vector<ServiceFactorDriveData>& ServiceFactorDataManager::getDriveNList() const {
  return serviceFactorProvider.driveNList;
}

std::optional<ServiceFactorValues> ServiceFactorDataManager::getServiceFactorData(
    int drivenCategory, int driverCategory, bool reduce) const {
  const auto& rows = serviceFactorProvider.data;
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const ServiceFactorMapData& r) {
    return r.driveRCategory == driverCategory && r.driveNCategory == drivenCategory;
  });
  if (row == rows.end()) return std::nullopt;

  double intermittent = row->intermittentService;
  double normal = row->normalService;
  double continuous = row->continuousService;
  if (reduce) {
    intermittent = std::max(1.0, intermittent * kGearReducerFactor);
    normal = std::max(1.0, normal * kGearReducerFactor);
    continuous = std::max(1.0, continuous * kGearReducerFactor);
  }
  if (intermittent < 1 || normal < 1 || continuous < 1) return std::nullopt;

  return ServiceFactorValues{
      {"intermittentSyncServiceFactor", intermittent},
      {"intermittentVBeltServiceFactor", vBeltFactor(intermittent)},
      {"normalSyncServiceFactor", normal},
      {"normalVBeltServiceFactor", vBeltFactor(normal)},
      {"continuousSyncServiceFactor", continuous},
      {"continuousVBeltServiceFactor", vBeltFactor(continuous)},
  };
}

}  // namespace quorvane
