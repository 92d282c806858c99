/*
 * Keeps the drive history shown to the user in step with the local store and the server. An edit
 * or deletion is first marked on the record and written locally, then a synchronisation is started
 * and the lists are published again, so the result reported to the caller depends on the local
 * write alone. Reading goes through one refresh step that throws, with wrappers that turn its
 * failure into state or a log entry. A profile has to be opened with initializeRepo before records
 * are used, and clear undoes that at sign-out.
 */
#include "drive_history/state/drive_history_cubit.h"

#include <algorithm>
#include <stdexcept>

#include "drive_design/state/drive_design_state.h"
#include "drive_history/state/drive_history_errors.h"
#include "service_factor/state/service_factor_state.h"
#include "shared/async/off_thread.h"

namespace quorvel {

namespace {

using Records = std::vector<std::shared_ptr<DriveHistoryEntity>>;

// Throws std::invalid_argument when the key is absent or its value is not a string. An empty
// string is accepted as it is.
std::string requiredText(const nlohmann::json& map, const char* key) {
  const auto found = map.find(key);
  if (found == map.end() || !found->is_string()) {
    throw std::invalid_argument(std::string("the profile has no text under \"") + key + "\"");
  }
  return found->get<std::string>();
}

// Gives "" both when the state carries no unit map and when the map lacks the field, so callers
// can store the result without a check.
std::string unitOrEmpty(const DriveDesignState& state, DriveSpecField field) {
  if (!state.fieldToUnitMap) return "";
  const auto found = state.fieldToUnitMap->find(field);
  return found == state.fieldToUnitMap->end() ? "" : found->second;
}

}  // namespace

// Keeps references to the service and the secure store, so both must outlive this object.
DriveHistoryCubit::DriveHistoryCubit(DriveHistoryService& driveHistoryService,
                                     vyrd_store::Store<std::string>& secureStore, QObject* parent)
    : Cubit(DriveHistoryState{}, parent),
      _service(driveHistoryService),
      _secureStore(secureStore) {}

void DriveHistoryCubit::initializeRepo(const nlohmann::json& profileMap) {
  if (profileMap.is_null() || profileMap.empty()) return;
  // Both texts are read before the service is touched: a profile that lacks either one throws here
  // and leaves the repository and _isRepoInitialized as they were.
  const std::string userId = requiredText(profileMap, "userId");
  const std::string uniqueKey = requiredText(profileMap, "uniqueKey");
  _service.initialize(userId, uniqueKey);
  // The background work captures the store's address and a finished text, not this object or the
  // caller's map. The store must therefore stay alive until the write ends.
  vyrd_store::Store<std::string>* store = &_secureStore;
  const std::string text = profileMap.dump();
  offThread(
      this, [store, text] { store->add(kProfileMapKey, text); }, [] {});
  // Set without waiting for the profile to be written to the secure store, and not reached when
  // initialize throws.
  _isRepoInitialized = true;
}

// Throws when a read fails and then emits nothing, so the state on show stays untouched and each
// caller decides how to report the error.
QCoro::Task<> DriveHistoryCubit::_refreshLists() {
  Records list = co_await guarded(this, _service.loadNonDeletedRecords());
  const std::size_t unreadable =
      co_await guarded(this, _service.driveHistoryRepo().unreadableRecordCount());
  // Newest first. The sort is stable, so records with the same modification date keep the order in
  // which the service returned them.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a->lastModificationDate > b->lastModificationDate;
  });
  // The length is capped at the list size because an iterator moved beyond end() is undefined. The
  // copies share their entities with the full list, so a change to a record is seen through both.
  Records recent(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min(list.size(), kRecentHistoryCount)));
  // Has to be worked out before the next statement moves recent away.
  const bool empty = recent.empty();
  DriveHistoryState next = state().copyWith(std::move(list), std::move(recent), false, empty);
  next.storeError.clear();
  next.unreadableRecordCount = unreadable;
  emitState(std::move(next));
}

QCoro::Task<> DriveHistoryCubit::loadNonDeletedRecords() {
  emitState(state().copyWith(std::nullopt, std::nullopt, true));
  co_await _reloadLists();
}

// The non-throwing form of _refreshLists. On failure it ends the loading state that
// loadNonDeletedRecords or syncWithServer began, and only a storage failure puts its message into
// storeError; other kinds are just logged.
QCoro::Task<> DriveHistoryCubit::_reloadLists() {
  const std::exception_ptr error = (co_await attempt(_refreshLists())).error;
  if (!error) co_return;
  logHistoryFailure("Loading Failed: ", error);
  DriveHistoryState next = state().copyWith(std::nullopt, std::nullopt, false);
  const Failure failure = historyFailure(error);
  if (failure.kind == FailureKind::storage) next.storeError = failure.message;
  emitState(std::move(next));
}

QCoro::Task<std::vector<std::shared_ptr<DriveHistoryEntity>>>
DriveHistoryCubit::loadUnSyncedRecords() {
  // A failed read is logged and answered with an empty list, which the caller cannot tell from
  // having nothing to synchronise.
  Attempt<Records> loaded = co_await attempt(guarded(this, _service.loadUnSyncedRecords()));
  if (loaded.error) {
    logHistoryFailure("Loading Failed: ", loaded.error);
    co_return Records{};
  }
  co_return std::move(*loaded.value);
}

QCoro::Task<Result<void>> DriveHistoryCubit::deleteRecord(
    std::shared_ptr<DriveHistoryEntity> record) {
  DriveHistoryRepo& repo = _service.driveHistoryRepo();
  if (record->syncStatus == sync_status::created) {
    // No create of it was confirmed, but one may have been stored with its answer lost: it
    // stays hidden until the next synchronisation, whose pull finds such a copy (then deleted
    // at the service) and whose push removes it otherwise, sending nothing.
    record->syncStatus = sync_status::deleted;
    record->isDeleted = true;
    record->isSynced = false;
    record->lastModificationDate = _service.now();
    // The record must be fully marked before this call, because a QCoro task starts running when
    // it is called and not when it is awaited.
    QCoro::Task<> mark = repo.updateDriveHistory(record);
    co_return co_await _storeAndSync(std::move(mark), "Deletion Failed: ");
  }
  // The service has a copy (the record was synced once, even if edited since): it is deleted
  // there by the next push, so that a full pull does not bring it back.
  record->syncStatus = sync_status::deleted;
  record->isDeleted = true;
  record->isSynced = true;
  record->lastModificationDate = _service.now();
  QCoro::Task<> mark = repo.updateDriveHistory(record);
  co_return co_await _storeAndSync(std::move(mark), "Deletion Failed: ");
}

QCoro::Task<Result<void>> DriveHistoryCubit::updateRecord(
    std::shared_ptr<DriveHistoryEntity> record) {
  if (!record->isInBox()) {
    // An edit that comes as a new object of a stored project goes into the box's own object:
    // a synchronisation that holds that object (its upload on the way) then sees the edit, and
    // never writes its older copy over it. Its id and sync state are the box's, which may have
    // moved on since the edit's object was made.
    Attempt<std::shared_ptr<DriveHistoryEntity>> found = co_await attempt(
        guarded(this, _service.driveHistoryRepo().findLiveRecord(record->historyId)));
    if (found.error) {
      logHistoryFailure("Update Failed: ", found.error);
      co_return historyFailure(found.error);
    }
    // Null when the repository finds no live record with this id; the caller's object is then
    // written itself.
    std::shared_ptr<DriveHistoryEntity> live = std::move(*found.value);
    if (live) {
      // Only the content of the edit is copied. For example, if the box's record became synced
      // while the form was open, it keeps that status and the test further down sees it.
      live->name = record->name;
      live->description = record->description;
      live->driveType = record->driveType;
      live->solutionType = record->solutionType;
      live->selectedBelt = record->selectedBelt;
      live->newDriveDesignData = record->newDriveDesignData;
      live->existingDriveDesignData = record->existingDriveDesignData;
      live->energySavingsData = record->energySavingsData;
      record = live;
    }
  }
  // Must run before isSynced is cleared. A synced record becomes modified; one still marked
  // created keeps that status, so that deleteRecord goes on treating it as unknown to the service.
  if (record->isSynced) record->syncStatus = sync_status::modified;
  record->lastModificationDate = _service.now();
  record->isSynced = false;
  QCoro::Task<> write = _service.driveHistoryRepo().updateDriveHistory(record);
  co_return co_await _storeAndSync(std::move(write), "Update Failed: ");
}

// Success means that the write reached the local store. Only a failed write yields a failure;
// trouble in the synchronisation or the reload does not change the result.
QCoro::Task<Result<void>> DriveHistoryCubit::_storeAndSync(QCoro::Task<> write,
                                                           const char* failurePrefix) {
  const std::exception_ptr error = (co_await attempt(guarded(this, std::move(write)))).error;
  if (error) {
    logHistoryFailure(failurePrefix, error);
    co_return historyFailure(error);
  }
  // Deliberately not awaited: the task runs on by itself and reports through the state, so the
  // caller does not wait for the network.
  syncWithServer();
  // Shows the stored change at once; the synchronisation refreshes the lists again when it
  // succeeds.
  const std::exception_ptr reload = (co_await attempt(_refreshLists())).error;
  if (reload) logHistoryFailure(failurePrefix, reload);
  co_return Result<void>::success();
}

// The two state references are read only before the first co_await. As a QCoro task runs at once
// up to that point, they need to stay valid just for the call itself, while the record and texts
// are held by value.
QCoro::Task<Result<void>> DriveHistoryCubit::createUpdatedRecord(
    std::shared_ptr<DriveHistoryEntity> record, std::string name, std::string description,
    const DriveDesignState& s, const ServiceFactorState& factors) {
  record->name = std::move(name);
  record->description = std::move(description);
  // Always a list, empty when no belt is selected, so an earlier selection on the record is
  // replaced and not kept.
  auto belts = std::make_shared<std::vector<int>>();
  if (s.selectedBelts) {
    for (const auto& belt : *s.selectedBelts) belts->push_back(belt.code);
  }
  record->selectedBelt = belts;
  record->energySavingsData = std::make_shared<EnergySavingsData>(
      EnergySavingsData{s.hoursPerWeek, s.weeksPerYear, s.energyCost});
  const auto driver = factors.getSelectedDriverType();
  const auto driven = factors.getSelectedDrivenType();
  const std::string driverId = driver ? driver->id : "";
  const std::string drivenId = driven ? driven->id : "";
  const std::string condition = operatingConditionName(factors.operatingCondition);
  // Only the data block that belongs to the solution type is rebuilt; the other one on the record
  // is left alone. Any other type text takes the existing-drive branch.
  if (record->solutionType == "NEW_DRIVE_DESIGN") {
    auto d = std::make_shared<NewDriveDesignData>();
    // "mm" gives "MilliMeter"; any other unit, including a missing one, gives "Inch". The unit of
    // the one shaft size field serves both shafts.
    const std::string shaftUnit =
        unitOrEmpty(s, DriveSpecField::driveShaftSize) == "mm" ? "MilliMeter" : "Inch";
    d->isElectricMotorStandard = s.isElectricMotorStandard;
    d->driveRSpeed = s.driveRSpeed;
    d->driveNSpeed = s.driveNSpeed;
    d->powerLoad = s.engineLoad;
    d->centerDistance = s.centerDistance;
    // The new design takes its service factors from the design state, with 0 for one not set,
    // while the existing design below takes them from the service factor state.
    d->serviceFactorSynchronousBelt = s.serviceFactorSynchronous.value_or(0);
    d->serviceFactorVBelt = s.serviceFactorVBelt.value_or(0);
    d->serviceFactorOperatingCondition = condition;
    d->serviceFactorDriveRId = driverId;
    d->serviceFactorDriveNId = drivenId;
    d->minCCTravelDistance = s.minCCTravelDistance;
    d->maxCCTravelDistance = s.maxCCTravelDistance;
    d->maxDriveRDiameter = s.maxDriveRDiameter;
    d->maxDriveNDiameter = s.maxDriveNDiameter;
    d->maxDriveRWidth = s.maxDriveRWidth;
    d->maxDriveNWidth = s.maxDriveNWidth;
    d->driveRShaftSize = s.selectedDriveRShaftSize;
    d->driveRShaftUnit = shaftUnit;
    d->driveNSpeedPositiveTolerance = s.driveNSpeedPositiveTolerance;
    d->driveNSpeedNegativeTolerance = s.driveNSpeedNegativeTolerance;
    d->driveNShaftSize = s.selectedDriveNShaftSize;
    d->driveNShaftUnit = shaftUnit;
    // One unit is stored per pair of limits: the DriveR field speaks for DriveN too, and the
    // maximum travel for the minimum.
    d->maxDriveWidthUnit = unitOrEmpty(s, DriveSpecField::maxDriveRWidth);
    d->maxDriveDiameterUnit = unitOrEmpty(s, DriveSpecField::maxDriveRDiameter);
    d->cCTravelDistanceUnit = unitOrEmpty(s, DriveSpecField::maxCCTravelDistance);
    d->centerDistanceUnit = unitOrEmpty(s, DriveSpecField::centerDistance);
    d->powerLoadUnit = unitOrEmpty(s, DriveSpecField::load);
    record->newDriveDesignData = d;
  } else {
    auto d = std::make_shared<ExistingDriveDesignData>();
    // Two separate tests, because a design type that is neither leaves both false, and then both
    // the belt width and the grooves are stored empty.
    const bool vBelt = s.driveDesignType == DriveDesignType::existingTwoPulleyVBelt;
    const bool synchronous = s.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt;
    d->isVBelt = vBelt;
    d->driveRFlanged = s.isDriverFlanged;
    d->driveNFlanged = s.isDrivenFlanged;
    d->isClockWise = s.driveDirection == "Clockwise";
    d->serviceFactorSynchronousBelt = factors.selectedSyncServiceFactor;
    d->serviceFactorVBelt = factors.selectedVBeltServiceFactor;
    d->serviceFactorOperatingCondition = condition;
    d->serviceFactorDriveRId = driverId;
    d->serviceFactorDriveNId = drivenId;
    d->driveRDiameter = s.selectedDriveRDiameterOrTeeth;
    d->driveNDiameter = s.selectedDriveNDiameterOrTeeth;
    d->driveRSpeed = s.driveRSpeed;
    d->driveNSpeed = s.driveNSpeed;
    // 0 stands for "DriveR"; any other text, including an empty one, gives 1.
    d->adjustablePulleyIndex = s.adjustableDrive == "DriveR" ? 0 : 1;
    // The state holds width and groove count in one field, so the belt type decides which of the
    // two stored fields receives it.
    d->beltWidth = synchronous ? s.selectedBeltWidthOrGroove : "";
    d->beltGrooves = vBelt ? s.selectedBeltWidthOrGroove : "";
    d->centerDistance = s.centerDistance;
    d->stockBeltLength = s.stockBeltLength;
    d->actualBeltLength = s.actualBeltLength;
    d->powerLoad = s.engineLoad;
    d->distanceOrBeltLengthCalculationType = driveSpecTypeText(s.driveSpecForCalculation);
    d->powerLoadUnit = unitOrEmpty(s, DriveSpecField::load);
    d->driveDiameterUnit = unitOrEmpty(s, DriveSpecField::driveRDiameter);
    d->beltWidthUnit = unitOrEmpty(s, DriveSpecField::beltWidth);
    d->distanceOrBeltLengthCalculationTypeUnit = unitOrEmpty(s, DriveSpecField::centerDistance);
    record->existingDriveDesignData = d;
  }
  co_return co_await updateRecord(record);
}

// Returns true only if both the exchange with the server and the reload after it succeeded.
QCoro::Task<bool> DriveHistoryCubit::syncWithServer() {
  // A count and not a flag, since synchronisations can overlap: after two quick edits it goes 1,
  // 2, then 1 when the first ends, and still shows one running.
  ++_syncing;
  emitState(state().copyWith(std::nullopt, std::nullopt, true));
  std::exception_ptr error = (co_await attempt(guarded(this, _service.syncWithServer()))).error;
  if (!error) error = (co_await attempt(_refreshLists())).error;
  // Reached after a failure as well, because attempt hands the exception back as a value.
  --_syncing;
  if (!error) co_return true;
  logHistoryFailure("Sync Failed -> ", error);
  // A lost session is announced in the state and the lists are not reloaded; other failures fall
  // through to a reload from the local store.
  if (isLostSession(error)) {
    emitState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true));
    co_return false;
  }
  co_await _reloadLists();
  co_return false;
}

// Sets the visibility to the given value; it does not flip the current one.
void DriveHistoryCubit::toggleBannerVisibilityStatus(bool value) {
  emitState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             value));
}

void DriveHistoryCubit::clear() {
  // Signed out: until the next profile opens its user's box, nothing may be read from or
  // written to the previous user's.
  _isRepoInitialized = false;
  _service.driveHistoryRepo().closeRepo();
  // A fresh state drops the previous user's lists, messages and flags together.
  emitState(DriveHistoryState{});
}

}  // namespace quorvel
