#include "quorvel/service_factor/state/service_factor_cubit.h"

#include <algorithm>
#include <cctype>

namespace quorvel {

namespace {

DriveTypeItems wrap(const std::vector<ServiceFactorDriveData>& entries) {
  auto items = std::make_shared<std::vector<std::shared_ptr<DriveTypeItem>>>();
  for (const auto& entry : entries) {
    items->push_back(std::make_shared<DriveTypeItem>(DriveTypeItem{entry, false}));
  }
  return items;
}

std::optional<ServiceFactorDriveData> firstSelected(const DriveTypeItems& items) {
  if (!items) return std::nullopt;
  for (const auto& item : *items) {
    if (item->isSelected) return item->driveData;
  }
  return std::nullopt;
}

void clearSelection(const DriveTypeItems& items) {
  for (auto& item : *items) item->isSelected = false;
}

// Marks the first item with `id`; false when there is none.
bool mark(const DriveTypeItems& items, const std::string& id) {
  for (auto& item : *items) {
    if (item->driveData.id == id) {
      item->isSelected = true;
      return true;
    }
  }
  return false;
}

std::string lowerTrimmed(const std::string& text) {
  auto begin =
      std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  auto end = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) {
               return std::isspace(c);
             }).base();
  std::string out = begin < end ? std::string(begin, end) : std::string();
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

DriveTypeItems filtered(const DriveTypeItems& items, const std::string& text) {
  const std::string needle = lowerTrimmed(text);
  if (needle.empty()) return items;
  auto result = std::make_shared<std::vector<std::shared_ptr<DriveTypeItem>>>();
  for (const auto& item : *items) {
    std::string name = item->driveData.name;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.find(needle) != std::string::npos) result->push_back(item);
  }
  return result;
}

}  // namespace

OperatingCondition operatingConditionFromName(const std::string& name) {
  if (name == "intermittent") return OperatingCondition::intermittent;
  if (name == "normal") return OperatingCondition::normal;
  return OperatingCondition::continuous;
}

std::string operatingConditionName(OperatingCondition condition) {
  switch (condition) {
    case OperatingCondition::intermittent:
      return "intermittent";
    case OperatingCondition::normal:
      return "normal";
    case OperatingCondition::continuous:
      break;
  }
  return "continuous";
}

ServiceFactorState ServiceFactorState::initial(const QuorvaneBeltDataSdkProvider& provider) {
  ServiceFactorState state;
  state.driverTypes = wrap(provider.getDriveRList());
  state.drivenTypes = wrap(provider.getDriveNList());
  state.filteredDriverTypes = state.driverTypes;
  state.filteredDrivenTypes = state.drivenTypes;
  return state;
}

std::optional<ServiceFactorDriveData> ServiceFactorState::getSelectedDriverType() const {
  return firstSelected(driverTypes);
}

std::optional<ServiceFactorDriveData> ServiceFactorState::getSelectedDrivenType() const {
  return firstSelected(drivenTypes);
}

std::pair<double, double> ServiceFactorState::factorsOf(OperatingCondition condition) const {
  switch (condition) {
    case OperatingCondition::intermittent:
      return {intermittentSyncServiceFactor, intermittentVBeltServiceFactor};
    case OperatingCondition::normal:
      return {normalSyncServiceFactor, normalVBeltServiceFactor};
    case OperatingCondition::continuous:
      break;
  }
  return {continuousSyncServiceFactor, continuousVBeltServiceFactor};
}

ServiceFactorCubit::ServiceFactorCubit(QuorvaneBeltDataSdkProvider& beltDataSdkProvider,
                                       QObject* parent)
    : Cubit(ServiceFactorState::initial(beltDataSdkProvider), parent),
      _provider(beltDataSdkProvider) {}

void ServiceFactorCubit::lookUpAndPublish(ServiceFactorState next) {
  const auto driver = next.getSelectedDriverType();
  const auto driven = next.getSelectedDrivenType();
  const auto values =
      _provider.getServiceFactorData(driven ? driven->category : 1, driver ? driver->category : 1,
                                     driver ? driver->isGearReducer : false);
  if (values) {
    auto take = [&](const char* key, double& field) {
      if (auto it = values->find(key); it != values->end()) field = it->second;
    };
    take("intermittentSyncServiceFactor", next.intermittentSyncServiceFactor);
    take("intermittentVBeltServiceFactor", next.intermittentVBeltServiceFactor);
    take("normalSyncServiceFactor", next.normalSyncServiceFactor);
    take("normalVBeltServiceFactor", next.normalVBeltServiceFactor);
    take("continuousSyncServiceFactor", next.continuousSyncServiceFactor);
    take("continuousVBeltServiceFactor", next.continuousVBeltServiceFactor);
  }
  emitState(std::move(next));
}

void ServiceFactorCubit::selectDriverType(const std::string& id) {
  clearSelection(state().driverTypes);
  mark(state().driverTypes, id);
  lookUpAndPublish(state());
}

void ServiceFactorCubit::selectDrivenType(const std::string& id) {
  clearSelection(state().drivenTypes);
  mark(state().drivenTypes, id);
  lookUpAndPublish(state());
}

void ServiceFactorCubit::filterDriverType(const std::string& text) {
  mutableState().filteredDriverTypes = filtered(state().driverTypes, text);
  emitState(ServiceFactorState(state()));
}

void ServiceFactorCubit::filterDrivenType(const std::string& text) {
  mutableState().filteredDrivenTypes = filtered(state().drivenTypes, text);
  emitState(ServiceFactorState(state()));
}

void ServiceFactorCubit::selectOperatingCondition(OperatingCondition condition) {
  ServiceFactorState next = state();
  next.operatingCondition = condition;
  emitState(std::move(next));
}

void ServiceFactorCubit::selectServiceFactor(double sync, double vBelt) {
  ServiceFactorState next = state();
  next.selectedSyncServiceFactor = sync;
  next.selectedVBeltServiceFactor = vBelt;
  emitState(std::move(next));
}

void ServiceFactorCubit::updateServiceFactorCustomValues(double sync, double vBelt) {
  ServiceFactorState next = state();
  // Derived conditions never fall below 1: a factor below 1 would under-size the drive.
  auto up = [](double v, int steps) {
    for (int i = 0; i < steps; ++i) v += 0.2;
    return v;
  };
  auto down = [](double v, int steps) {
    for (int i = 0; i < steps; ++i) v -= 0.2;
    return std::max(v, 1.0);
  };
  int index = static_cast<int>(next.operatingCondition);
  auto derive = [&](double v, int target) {
    if (target == index) return v;
    return target > index ? up(v, target - index) : down(v, index - target);
  };
  next.intermittentSyncServiceFactor = derive(sync, 0);
  next.intermittentVBeltServiceFactor = derive(vBelt, 0);
  next.normalSyncServiceFactor = derive(sync, 1);
  next.normalVBeltServiceFactor = derive(vBelt, 1);
  next.continuousSyncServiceFactor = derive(sync, 2);
  next.continuousVBeltServiceFactor = derive(vBelt, 2);
  clearSelection(next.driverTypes);
  clearSelection(next.drivenTypes);
  next.selectedSyncServiceFactor = sync;
  next.selectedVBeltServiceFactor = vBelt;
  emitState(std::move(next));
}

void ServiceFactorCubit::resetSelection(const std::optional<ServiceFactorDriveData>& driver,
                                        const std::optional<ServiceFactorDriveData>& driven,
                                        OperatingCondition condition, double sync, double vBelt) {
  clearSelection(state().driverTypes);
  clearSelection(state().drivenTypes);
  bool marked = false;
  if (driver) marked = mark(state().driverTypes, driver->id) || marked;
  if (driven) marked = mark(state().drivenTypes, driven->id) || marked;
  mutableState().operatingCondition = condition;
  if (!marked) {
    updateServiceFactorCustomValues(sync, vBelt);
  } else {
    lookUpAndPublish(state());
  }
}

void ServiceFactorCubit::setHistoryData(const std::string& drivenId, const std::string& driverId,
                                        OperatingCondition condition, double sync, double vBelt) {
  mutableState().filteredDriverTypes = state().driverTypes;
  mutableState().filteredDrivenTypes = state().drivenTypes;
  clearSelection(state().driverTypes);
  clearSelection(state().drivenTypes);
  const bool driverFound = !driverId.empty() && mark(state().driverTypes, driverId);
  const bool drivenFound = !drivenId.empty() && mark(state().drivenTypes, drivenId);
  mutableState().operatingCondition = condition;
  if (!driverFound && !drivenFound) {
    updateServiceFactorCustomValues(sync, vBelt);
    return;
  }
  ServiceFactorState next = state();
  next.selectedSyncServiceFactor = sync;
  next.selectedVBeltServiceFactor = vBelt;
  lookUpAndPublish(std::move(next));
}

void ServiceFactorCubit::clear() {
  emitState(ServiceFactorState::initial(_provider));
}

}  // namespace quorvel
