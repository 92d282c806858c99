#include "quorvel/belt_results/repos/belt_result_repo.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <set>
#include <utility>

#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/clock.h"
#include "vyrd/errors/errors.h"
#include "zelq/errors.h"

namespace quorvel {

namespace {

using zelq::Json;

// The design on screen sends what its form has not set as null: a record keeps such an id or
// unit as the empty text and a new drive's missing factor as 0. Assigning keeps each key's place.
void nullWhereEmpty(Json& m, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (m[key].is_null() || (m[key].is_string() && m[key].get<std::string>().empty())) {
      m[key] = nullptr;
    }
  }
}

Json newDriveInputs(const DriveHistoryEntity& design) {
  Json m = driveDesignInputs(design);
  for (const char* key : {"serviceFactorSynchronousBelt", "serviceFactorVBelt"}) {
    if (m[key].is_number() && m[key].get<double>() == 0) m[key] = nullptr;
  }
  nullWhereEmpty(
      m, {"serviceFactorDriveRId", "serviceFactorDriveNId", "maxDriveWidthUnit",
          "maxDriveDiameterUnit", "cCTravelDistanceUnit", "centerDistanceUnit", "powerLoadUnit"});
  return m;
}

Json existingDriveInputs(const DriveHistoryEntity& design) {
  Json m = driveDesignInputs(design);
  const bool isVBelt = design.existingDriveDesignData && design.existingDriveDesignData->isVBelt;
  if (isVBelt) m["beltWidth"] = nullptr;
  if (!isVBelt) m["beltGrooves"] = nullptr;
  nullWhereEmpty(
      m, {"serviceFactorDriveRId", "serviceFactorDriveNId", "powerLoadUnit", "driveDiameterUnit",
          "beltWidthUnit", "distanceOrBeltLengthCalculationTypeUnit"});
  return m;
}

// A value compared as a number: a number, or a text that reads wholly as one.
std::optional<double> numberOf(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return std::nullopt;
  const std::string text = v.get<std::string>();
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

bool sameValue(const Json& current, const Json& stored, bool asNumber) {
  if (current.is_null() || stored.is_null()) return false;
  if (asNumber || (current.is_number() && stored.is_number())) {
    const auto a = numberOf(current);
    const auto b = numberOf(stored);
    return a && b && *a == *b;  // exact; a NaN equals nothing
  }
  return current == stored;
}

struct SendOutcome {
  std::optional<zelq::DriveHistoryCreateResponse> response;
  vyrd::ApiResult result = vyrd::ApiResult::failure;
  std::optional<std::string> invalid;
};

bool refusedAsInvalid(std::int64_t status) {
  return status == 400 || status == 422;
}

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
    if (e.statusCode == 401) out.result = vyrd::ApiResult::unauthorized;
    if (refusedAsInvalid(e.statusCode)) out.invalid = "the service refused the project as invalid";
  } catch (const vyrd::HttpRequestError& e) {
    if (e.statusCode == 401) out.result = vyrd::ApiResult::unauthorized;
  } catch (...) {
    // No network, a malformed answer, anything else: a failure the caller may keep locally.
  }
  return out;
}

// What a save stores as far as a retry is concerned: everything the request carries but the
// name and description (a retry may rename it), and the results row it was chosen from.
std::string saveSubjectOf(const zelq::DriveHistoryCreateRequest& request,
                          const std::string& chosenRow) {
  Json content = request.toJson();
  content.erase("name");
  content.erase("clientRecordId");
  return Json{{"save", std::move(content)}, {"row", chosenRow}}.dump();
}

// A copy: the project copied and the name it is copied under.
std::string copySubjectOf(const DriveHistoryEntity& source, const std::string& name) {
  return Json{{"copy", source.historyId}, {"name", name}}.dump();
}

}  // namespace

zelq::Json saveDesignInputs(const DriveHistoryEntity& design) {
  return design.solutionType == "NEW_DRIVE_DESIGN" ? newDriveInputs(design)
                                                   : existingDriveInputs(design);
}

zelq::DriveHistoryCreateRequest saveRequestOf(const std::string& name,
                                              const std::string& description,
                                              const DriveHistoryEntity& design) {
  zelq::DriveHistoryCreateRequest request = copyRequestOf(design, name, description);
  request.driveDesignInputs = saveDesignInputs(design);
  return request;
}

zelq::DriveHistoryCreateRequest copyRequestOf(const DriveHistoryEntity& record,
                                              const std::string& name,
                                              const std::string& description) {
  zelq::DriveHistoryCreateRequest request;
  request.name = sendableText(name);
  request.description = sendableText(description, kDescriptionMaxLength);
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

std::optional<bool> designDiffersFromRecord(const DriveHistoryEntity& record,
                                            const DriveHistoryEntity& design) {
  const auto beltSet = [](const DriveHistoryEntity& r) {
    return r.selectedBelt ? std::set<int>(r.selectedBelt->begin(), r.selectedBelt->end())
                          : std::set<int>{};
  };
  if (beltSet(record) != beltSet(design)) return true;
  const auto& energy = record.energySavingsData;
  const auto& now = design.energySavingsData;
  if (!energy || !now || energy->weeksPerYear != now->weeksPerYear ||
      energy->hoursPerWeek != now->hoursPerWeek || energy->energyCost != now->energyCost) {
    return true;
  }
  const bool isNew = record.solutionType == "NEW_DRIVE_DESIGN";
  if (isNew ? !record.newDriveDesignData : !record.existingDriveDesignData) return std::nullopt;
  // A design of the other solution type is another project.
  if (design.solutionType != record.solutionType) return true;

  // The current values under the keys a save would write, against the record's own.
  Json current = saveDesignInputs(design);
  Json stored = driveDesignInputs(record);
  // Without a selection an id compares as the empty text.
  for (const char* key : {"serviceFactorDriveRId", "serviceFactorDriveNId"}) {
    if (current[key].is_null()) current[key] = "";
  }
  if (!isNew) {
    for (const char* key : {"beltWidth", "beltGrooves", "powerLoadUnit", "driveDiameterUnit",
                            "beltWidthUnit", "distanceOrBeltLengthCalculationTypeUnit"}) {
      if (current[key].is_null()) current[key] = "";
    }
    // A unit the record keeps as null was saved from a missing entry.
    for (const char* key : {"driveDiameterUnit", "beltWidthUnit"}) {
      if (stored[key].is_null()) stored[key] = "";
    }
  }
  for (auto it = current.begin(); it != current.end(); ++it) {
    const std::string& key = it.key();
    const bool lengthText = !isNew && (key == "centerDistance" || key == "stockBeltLength" ||
                                       key == "actualBeltLength");
    const auto found = stored.find(key);
    if (found == stored.end() || !sameValue(it.value(), *found, lengthText)) return true;
  }
  return false;
}

BeltResultRepo::BeltResultRepo(zelq::ZELQ& zelq, vyrd::VYRD& vyrd)
    : _vyrdSdkProvider(std::make_unique<vyrd::VyrdSdkProvider>(vyrd)) {
  _sender = [this, &zelq](const zelq::DriveHistoryCreateRequest& request) {
    return _vyrdSdkProvider->handleApiCallBack(
        [&] { return zelq.driveHistoryManager().saveDriveDesignProject(request); });
  };
}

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
  if (!request.driveDesignInputs.contains("distanceOrBeltLengthCalculationType") ||
      request.driveDesignInputs["distanceOrBeltLengthCalculationType"].is_null()) {
    if (record->existingDriveDesignData) {
      record->existingDriveDesignData->distanceOrBeltLengthCalculationType = "center Distance";
    }
  }
  record->historyId = "";
  record->dateOfCreation = unixSecondsNow();
  record->lastModificationDate = unixSecondsNow();
  record->isDeleted = false;
  record->isSynced = false;
  record->syncStatus = "created";
  record->lastSyncedAt = 0;
  return record;
}

std::string BeltResultRepo::newClientRecordId() {
  using namespace std::chrono;
  // Never the same id twice in one process, even within one microsecond.
  const std::int64_t now =
      duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  _lastIdMicros = std::max(now, _lastIdMicros + 1);
  return std::to_string(_lastIdMicros);
}

void BeltResultRepo::attemptEnded(const std::string& subject, const std::string& sentId,
                                  bool storedHere) {
  if (subject.empty() || sentId.empty()) return;
  const auto found = _unsettled.find(subject);
  if (storedHere) {
    // Another attempt of the same save may have sent another id meanwhile: that one stays.
    if (found != _unsettled.end() && found->second == sentId) _unsettled.erase(found);
    return;
  }
  if (found == _unsettled.end()) _unsettled.emplace(subject, sentId);
}

QCoro::Task<vyrd::ApiResult> BeltResultRepo::send(zelq::DriveHistoryCreateRequest request,
                                                  std::string saveSubject) {
  // Taken before the request goes out: a second attempt started while this one is on its way
  // sends the same id.
  std::string& unsettled = _unsettled[saveSubject];
  if (unsettled.empty()) unsettled = newClientRecordId();
  clientRecordId = unsettled;
  subject = std::move(saveSubject);
  request.clientRecordId = clientRecordId;
  auto work = [sender = _sender, request = std::move(request)] {
    return sendCaught(sender, request);
  };
  SendOutcome outcome = co_await offThread(_context.get(), work);
  createResponse = outcome.response;
  invalidRequestMessage = outcome.invalid;
  co_return outcome.result;
}

QCoro::Task<vyrd::ApiResult> BeltResultRepo::saveProject(std::string name, std::string description,
                                                         DriveHistoryEntity design,
                                                         std::string chosenRow) {
  createResponse.reset();
  invalidRequestMessage.reset();
  historyEntity.reset();
  clientRecordId.clear();
  subject.clear();
  zelq::DriveHistoryCreateRequest request;
  std::string saveSubject;
  try {
    request = saveRequestOf(name, description, design);
    // The local record exists whatever the service answers.
    historyEntity = createDriveHistoryEntity(request);
    saveSubject = saveSubjectOf(request, chosenRow);
  } catch (const std::exception& e) {
    invalidRequestMessage = e.what();
    co_return vyrd::ApiResult::failure;
  }
  co_return co_await send(std::move(request), std::move(saveSubject));
}

QCoro::Task<vyrd::ApiResult> BeltResultRepo::saveDriveDesignRecord(
    std::shared_ptr<const DriveHistoryEntity> record, std::string name, std::string description) {
  createResponse.reset();
  invalidRequestMessage.reset();
  clientRecordId.clear();
  subject.clear();
  if (!record) co_return vyrd::ApiResult::failure;
  zelq::DriveHistoryCreateRequest request = copyRequestOf(*record, name, description);
  co_return co_await send(std::move(request), copySubjectOf(*record, name));
}

}  // namespace quorvel
