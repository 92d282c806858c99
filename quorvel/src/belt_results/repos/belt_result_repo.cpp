/*
 * Turns design inputs into the request that creates a drive-history project, sends it on a worker
 * thread, and tells whether the current inputs still match a saved record. Inputs pass through a
 * DriveHistoryEntity on their way to JSON, so saving, copying and comparing share the keys that
 * driveDesignInputs writes. saveProject builds a local record before it sends, so the project is
 * there even when the service cannot be reached. The response, the refusal message and the client
 * record id stay in fields of the repository, which both save methods clear before they start.
 */
#include "belt_results/repos/belt_result_repo.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <set>
#include <utility>

#include "drive_history/providers/drive_history_provider.h"
#include "errors/errors.h"
#include "shared/async/off_thread.h"
#include "zelq/errors.h"

namespace quorvel {

namespace {

using zelq::Json;

Json textOrNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// Fills a record, lets driveDesignInputs write it as JSON, and then overrides what the record's
// plain fields cannot express. An unset service factor is 0 in the record only for the moment;
// without the later null it would read as a factor of zero.
Json newDriveInputs(const SavedProjectInputs& in) {
  auto d = std::make_shared<NewDriveDesignData>();
  d->isElectricMotorStandard = in.isElectricMotorStandard;
  d->driveRSpeed = in.driveRSpeed;
  d->driveNSpeed = in.driveNSpeed;
  d->powerLoad = in.engineLoad;
  d->centerDistance = in.centerDistance;
  d->serviceFactorSynchronousBelt = in.serviceFactorSynchronous.value_or(0);
  d->serviceFactorVBelt = in.serviceFactorVBelt.value_or(0);
  d->serviceFactorOperatingCondition = in.operatingCondition;
  d->minCCTravelDistance = in.minCCTravelDistance;
  d->maxCCTravelDistance = in.maxCCTravelDistance;
  d->maxDriveRDiameter = in.maxDriveRDiameter;
  d->maxDriveNDiameter = in.maxDriveNDiameter;
  d->maxDriveRWidth = in.maxDriveRWidth;
  d->maxDriveNWidth = in.maxDriveNWidth;
  d->driveRShaftSize = in.selectedDriveRShaftSize;
  d->driveNShaftSize = in.selectedDriveNShaftSize;
  // Both shafts share the one shaft-size unit.
  const bool metricShafts = in.unitOf(DriveSpecField::driveShaftSize) == std::string("mm");
  d->driveRShaftUnit = metricShafts ? "MilliMeter" : "Inch";
  d->driveNShaftUnit = d->driveRShaftUnit;
  d->driveNSpeedPositiveTolerance = in.driveNSpeedPositiveTolerance;
  d->driveNSpeedNegativeTolerance = in.driveNSpeedNegativeTolerance;

  DriveHistoryEntity record;
  record.solutionType = "NEW_DRIVE_DESIGN";
  record.newDriveDesignData = d;
  Json m = driveDesignInputs(record);
  // What the form has not set travels as null; assigning keeps each key's place.
  if (!in.serviceFactorSynchronous) m["serviceFactorSynchronousBelt"] = nullptr;
  if (!in.serviceFactorVBelt) m["serviceFactorVBelt"] = nullptr;
  m["serviceFactorDriveRId"] = textOrNull(in.driverTypeId);
  m["serviceFactorDriveNId"] = textOrNull(in.drivenTypeId);
  m["maxDriveWidthUnit"] = textOrNull(in.unitOf(DriveSpecField::maxDriveRWidth));
  m["maxDriveDiameterUnit"] = textOrNull(in.unitOf(DriveSpecField::maxDriveRDiameter));
  m["cCTravelDistanceUnit"] = textOrNull(in.unitOf(DriveSpecField::maxCCTravelDistance));
  m["centerDistanceUnit"] = textOrNull(in.unitOf(DriveSpecField::centerDistance));
  m["powerLoadUnit"] = textOrNull(in.unitOf(DriveSpecField::load));
  return m;
}

// Follows the same route as newDriveInputs. A type that is neither the V-belt nor the synchronous
// one still gets a record here, with isVBelt false and both belt size entries null.
Json existingDriveInputs(const SavedProjectInputs& in) {
  const bool isVBelt = in.driveDesignType == DriveDesignType::existingTwoPulleyVBelt;
  const bool isSync = in.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt;
  auto d = std::make_shared<ExistingDriveDesignData>();
  d->isVBelt = isVBelt;
  d->driveRFlanged = in.isDriverFlanged;
  d->driveNFlanged = in.isDrivenFlanged;
  d->isClockWise = in.driveDirection == "Clockwise";
  d->serviceFactorSynchronousBelt = in.selectedSyncServiceFactor;
  d->serviceFactorVBelt = in.selectedVBeltServiceFactor;
  d->serviceFactorOperatingCondition = in.operatingCondition;
  d->driveRDiameter = in.selectedDriveRDiameterOrTeeth;
  d->driveNDiameter = in.selectedDriveNDiameterOrTeeth;
  d->driveRSpeed = in.driveRSpeed;
  d->driveNSpeed = in.driveNSpeed;
  // Index 0 stands for "DriveR"; any other text, the empty one included, gives 1.
  d->adjustablePulleyIndex = in.adjustableDrive == "DriveR" ? 0 : 1;
  // The one text goes into both fields because the inputs do not say which it is; the belt type
  // decides below. For a V-belt, "3" stays under beltGrooves and beltWidth becomes null, and for a
  // synchronous belt it is the other way round.
  d->beltWidth = in.selectedBeltWidthOrGroove;
  d->beltGrooves = in.selectedBeltWidthOrGroove;
  d->centerDistance = in.centerDistance;
  d->stockBeltLength = in.stockBeltLength;
  d->actualBeltLength = in.actualBeltLength;
  d->powerLoad = in.engineLoad;
  d->distanceOrBeltLengthCalculationType = driveSpecTypeText(in.driveSpecForCalculation);

  DriveHistoryEntity record;
  record.solutionType = "EXISTING_DRIVE_DESIGN";
  record.existingDriveDesignData = d;
  Json m = driveDesignInputs(record);
  m["serviceFactorDriveRId"] = textOrNull(in.driverTypeId);
  m["serviceFactorDriveNId"] = textOrNull(in.drivenTypeId);
  if (!isSync) m["beltWidth"] = nullptr;
  if (!isVBelt) m["beltGrooves"] = nullptr;
  m["powerLoadUnit"] = textOrNull(in.unitOf(DriveSpecField::load));
  m["driveDiameterUnit"] = textOrNull(in.unitOf(DriveSpecField::driveRDiameter));
  m["beltWidthUnit"] = textOrNull(in.unitOf(DriveSpecField::beltWidth));
  // The centre-distance unit is written here whichever calculation type was chosen.
  m["distanceOrBeltLengthCalculationTypeUnit"] =
      textOrNull(in.unitOf(DriveSpecField::centerDistance));
  return m;
}

std::int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A value compared as a number: a number, or a text that reads wholly as one.
std::optional<double> numberOf(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return std::nullopt;
  const std::string text = v.get<std::string>();
  char* end = nullptr;
  // The parse has to end exactly at the end of the text: "12.5" gives 12.5, while "12.5 mm" stops
  // at the space and gives none. Empty text needs its own test, because strtod consumes nothing
  // and the end pointer would match.
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// A null on either side counts as different, even against another null, so the caller first turns
// the nulls that should match into empty texts. With asNumber, 25 equals the text "25.0"; without
// it, a number never equals a text.
bool sameValue(const Json& current, const Json& stored, bool asNumber) {
  if (current.is_null() || stored.is_null()) return false;
  if (asNumber || (current.is_number() && stored.is_number())) {
    const auto a = numberOf(current);
    const auto b = numberOf(stored);
    return a && b && *a == *b;  // exact; a NaN equals nothing
  }
  return current == stored;
}

// The result starts as failure, so a handler that sets nothing still reports one. A refusal keeps
// that failure and adds its message in invalid; response is filled only on success.
struct SendOutcome {
  std::optional<zelq::DriveHistoryCreateResponse> response;
  vyrd::ApiResult result = vyrd::ApiResult::failure;
  std::optional<std::string> invalid;
};

// Both statuses reject the request itself, unlike 401, which is reported as unauthorized, or 500,
// which stays a plain failure.
bool refusedAsInvalid(std::int64_t status) {
  return status == 400 || status == 422;
}

// Runs on the worker and turns whatever the sender throws into a SendOutcome, so send has one
// value to unpack. Handlers are tried in order, which is why the specific types stand before the
// general HTTP errors.
SendOutcome sendCaught(const BeltResultRepo::Sender& sender,
                       const zelq::DriveHistoryCreateRequest& request) {
  SendOutcome out;
  try {
    out.response = sender(request);
    out.result = vyrd::ApiResult::success;
  } catch (const vyrd::UnauthorizedException&) {
    out.result = vyrd::ApiResult::unauthorized;
  } catch (const zelq::UnauthorizedException&) {
    out.result = vyrd::ApiResult::unauthorized;
  } catch (const zelq::InvalidRequestException& e) {
    out.invalid = e.message;
  } catch (const vyrd::InvalidRequestException& e) {
    out.invalid = e.message;
  } catch (const zelq::HttpRequestError& e) {
    // A 401 changes the result and leaves no message, a 422 leaves the result at failure and sets
    // one, and a 500 changes neither.
    if (e.statusCode == 401) out.result = vyrd::ApiResult::unauthorized;
    if (refusedAsInvalid(e.statusCode)) out.invalid = "the service refused the project as invalid";
  } catch (const vyrd::HttpRequestError& e) {
    if (e.statusCode == 401) out.result = vyrd::ApiResult::unauthorized;
  } catch (...) {
    // No network, a malformed answer, anything else: a failure the caller may keep locally.
  }
  return out;
}

}  // namespace

// Every type other than newDriveDesign takes the existing-drive form. saveRequestOf makes the same
// test for solutionType, so the label and the set of keys agree; a change to one needs the other.
zelq::Json saveDesignInputs(const SavedProjectInputs& inputs) {
  return inputs.driveDesignType == DriveDesignType::newDriveDesign ? newDriveInputs(inputs)
                                                                   : existingDriveInputs(inputs);
}

zelq::DriveHistoryCreateRequest saveRequestOf(const std::string& name,
                                              const std::string& description,
                                              const SavedProjectInputs& inputs) {
  zelq::DriveHistoryCreateRequest request;
  request.name = name;
  request.description = description;
  request.driveType = "TWO_PULLEY";
  request.solutionType = inputs.driveDesignType == DriveDesignType::newDriveDesign
                             ? "NEW_DRIVE_DESIGN"
                             : "EXISTING_DRIVE_DESIGN";
  request.selectedBelt.assign(inputs.selectedBeltCodes.begin(), inputs.selectedBeltCodes.end());
  request.energySavingsInput.hoursPerWeek = inputs.hoursPerWeek;
  request.energySavingsInput.weeksPerYear = inputs.weeksPerYear;
  request.energySavingsInput.energyCost = inputs.energyCost;
  request.driveDesignInputs = saveDesignInputs(inputs);
  return request;
}

// Takes only the design, the selected belts and the energy figures from the record. Its id, dates
// and sync state stay behind, so the copy goes out as a new project. Where the record has no belts
// or energy data, the request keeps its defaults.
zelq::DriveHistoryCreateRequest copyRequestOf(const DriveHistoryEntity& record,
                                              const std::string& name,
                                              const std::string& description) {
  zelq::DriveHistoryCreateRequest request;
  request.name = name;
  request.description = description;
  request.driveType = record.driveType;
  request.solutionType = record.solutionType;
  if (record.selectedBelt) {
    request.selectedBelt.assign(record.selectedBelt->begin(), record.selectedBelt->end());
  }
  if (record.energySavingsData) {
    request.energySavingsInput.hoursPerWeek = record.energySavingsData->hoursPerWeek;
    request.energySavingsInput.weeksPerYear = record.energySavingsData->weeksPerYear;
    request.energySavingsInput.energyCost = record.energySavingsData->energyCost;
  }
  request.driveDesignInputs = driveDesignInputs(record);
  return request;
}

// Gives true for a difference, false for a match, and none when the record lacks the design data
// its solution type calls for. Belts and energy are compared first, so a record without design
// data can still give true.
std::optional<bool> designDiffersFromRecord(const DriveHistoryEntity& record,
                                            const SavedProjectInputs& inputs) {
  const std::set<int> savedBelts =
      record.selectedBelt ? std::set<int>(record.selectedBelt->begin(), record.selectedBelt->end())
                          : std::set<int>{};
  // Sets ignore order and repeats: codes 7, 3, 3 match 3, 7. A record without a selection matches
  // an empty one.
  if (savedBelts !=
      std::set<int>(inputs.selectedBeltCodes.begin(), inputs.selectedBeltCodes.end())) {
    return true;
  }
  const auto& energy = record.energySavingsData;
  // The figures are compared exactly, and a record without energy data counts as different even
  // when all the inputs are 0.
  if (!energy || energy->weeksPerYear != inputs.weeksPerYear ||
      energy->hoursPerWeek != inputs.hoursPerWeek || energy->energyCost != inputs.energyCost) {
    return true;
  }
  const bool isNew = record.solutionType == "NEW_DRIVE_DESIGN";
  if (isNew ? !record.newDriveDesignData : !record.existingDriveDesignData) return std::nullopt;

  // The current values under the keys a save would write, against the record's own.
  SavedProjectInputs asType = inputs;
  // The inputs are written in the form of the record's solution type, not their own, so that both
  // sides carry the same keys. A new design held against an existing-drive record is written as a
  // synchronous belt.
  if (isNew) {
    asType.driveDesignType = DriveDesignType::newDriveDesign;
  } else if (inputs.driveDesignType == DriveDesignType::newDriveDesign) {
    asType.driveDesignType = DriveDesignType::existingTowPulleySynchronousBelt;
  }
  Json current = saveDesignInputs(asType);
  Json stored = driveDesignInputs(record);
  // Without a selection an id compares as the empty text.
  for (const char* key : {"serviceFactorDriveRId", "serviceFactorDriveNId"}) {
    if (current[key].is_null()) current[key] = "";
  }
  if (!isNew) {
    if (inputs.driveDesignType == DriveDesignType::newDriveDesign) {
      // A new design has no belt width or groove count of its own, so text left in
      // selectedBeltWidthOrGroove must not take part in the comparison.
      current["beltWidth"] = "";
      current["beltGrooves"] = "";
    }
    for (const char* key : {"beltWidth", "beltGrooves", "powerLoadUnit", "driveDiameterUnit",
                            "beltWidthUnit", "distanceOrBeltLengthCalculationTypeUnit"}) {
      if (current[key].is_null()) current[key] = "";
    }
    // A unit the record keeps as null was saved from a missing entry.
    for (const char* key : {"driveDiameterUnit", "beltWidthUnit"}) {
      // Indexing adds a missing key as null, so a record without these units also ends up with the
      // empty text.
      if (stored[key].is_null()) stored[key] = "";
    }
  }
  // The walk covers the keys of the current side only. A key missing from the record is a
  // difference, whereas an extra key in the record goes unnoticed. The first mismatch ends the
  // walk.
  for (auto it = current.begin(); it != current.end(); ++it) {
    const std::string& key = it.key();
    // In an existing-drive record these three lengths may be stored as text, so they are compared
    // as numbers: the text "1200" matches 1200.0.
    const bool lengthText = !isNew && (key == "centerDistance" || key == "stockBeltLength" ||
                                       key == "actualBeltLength");
    const auto found = stored.find(key);
    if (found == stored.end() || !sameValue(it.value(), *found, lengthText)) return true;
  }
  return false;
}

BeltResultRepo::BeltResultRepo(zelq::ZELQ& zelq, vyrd::VYRD& vyrd)
    : _vyrdSdkProvider(std::make_unique<vyrd::VyrdSdkProvider>(vyrd)) {
  // The sender keeps this repository and the zelq object by address, and the copy that send gives
  // to the worker does too, so both have to outlive any send in progress.
  _sender = [this, &zelq](const zelq::DriveHistoryCreateRequest& request) {
    return _vyrdSdkProvider->handleApiCallBack(
        [&] { return zelq.driveHistoryManager().saveDriveDesignProject(request); });
  };
}

// With a ready sender no SDK object is needed, and sendCaught still sorts whatever it throws.
BeltResultRepo::BeltResultRepo(Sender sender) : _sender(std::move(sender)) {}

std::shared_ptr<DriveHistoryEntity> BeltResultRepo::createDriveHistoryEntity(
    const zelq::DriveHistoryCreateRequest& request) {
  // Read back the way a service record is: numbers from their text, null ids as "".
  zelq::DriveHistory asRead;
  asRead.selectedBelt = request.selectedBelt;
  asRead.name = request.name;
  asRead.description = request.description;
  asRead.solutionType = request.solutionType;
  asRead.driveType = request.driveType;
  asRead.energySavingsInput = request.energySavingsInput;
  asRead.driveDesignInputs = request.driveDesignInputs;
  auto record = entityFromService(asRead);
  // The request is const, and indexing a const JSON object by a missing key is undefined, so
  // contains has to be tested first. The fallback text applies only to a record that has
  // existing-drive data.
  if (!request.driveDesignInputs.contains("distanceOrBeltLengthCalculationType") ||
      request.driveDesignInputs["distanceOrBeltLengthCalculationType"].is_null()) {
    if (record->existingDriveDesignData) {
      record->existingDriveDesignData->distanceOrBeltLengthCalculationType = "center Distance";
    }
  }
  // The service has not answered at this point, so the record starts with no id, unsynced and with
  // a sync time of zero.
  record->historyId = "";
  record->dateOfCreation = nowSeconds();
  record->lastModificationDate = nowSeconds();
  record->isDeleted = false;
  record->isSynced = false;
  record->syncStatus = "created";
  record->lastSyncedAt = 0;
  return record;
}

QCoro::Task<vyrd::ApiResult> BeltResultRepo::send(zelq::DriveHistoryCreateRequest request) {
  using namespace std::chrono;
  // The id is the current time in microseconds, written as text. It is kept in the field as well
  // as in the request, so the caller can tell which id was sent.
  clientRecordId =
      std::to_string(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
  request.clientRecordId = clientRecordId;
  // The worker gets its own copies of the sender and the request. The result fields are written
  // only after the wait, not from inside the work.
  auto work = [sender = _sender, request = std::move(request)] {
    return sendCaught(sender, request);
  };
  SendOutcome outcome = co_await offThread(_context.get(), work);
  createResponse = outcome.response;
  invalidRequestMessage = outcome.invalid;
  co_return outcome.result;
}

// The parameters are taken by value because a coroutine can outlive the caller's arguments. If
// building the request or the local record throws, the call fails with that message, nothing is
// sent and historyEntity stays null.
QCoro::Task<vyrd::ApiResult> BeltResultRepo::saveProject(std::string name, std::string description,
                                                         SavedProjectInputs inputs) {
  createResponse.reset();
  invalidRequestMessage.reset();
  historyEntity.reset();
  clientRecordId.clear();
  zelq::DriveHistoryCreateRequest request;
  try {
    request = saveRequestOf(name, description, inputs);
    // The local record exists whatever the service answers.
    historyEntity = createDriveHistoryEntity(request);
  } catch (const std::exception& e) {
    invalidRequestMessage = e.what();
    co_return vyrd::ApiResult::failure;
  }
  co_return co_await send(std::move(request));
}

// Sends a copy of a stored record under a new name. A null record gives a failure without a
// message, and historyEntity is left as it was, since no local record is built here.
QCoro::Task<vyrd::ApiResult> BeltResultRepo::saveDriveDesignRecord(
    std::shared_ptr<const DriveHistoryEntity> record, std::string name, std::string description) {
  createResponse.reset();
  invalidRequestMessage.reset();
  clientRecordId.clear();
  if (!record) co_return vyrd::ApiResult::failure;
  zelq::DriveHistoryCreateRequest request = copyRequestOf(*record, name, description);
  co_return co_await send(std::move(request));
}

}  // namespace quorvel
