#include "quorvel/drive_history/providers/drive_history_provider.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include "quorvel/shared/number_text.h"
#include "quorvel/shared/text_limits.h"
#include "zelq/errors.h"
#include "zelq/record_numbers.h"

namespace quorvel {

namespace {

using zelq::Json;

[[noreturn]] void wrongKind(const char* key, const char* kind) {
  throw zelq::MalformedAnswerError(std::string("driveDesignInputs: \"") + key + "\" is not " +
                                   kind);
}

const Json* valueOf(const Json* map, const char* key) {
  if (!map || !map->is_object()) return nullptr;
  auto it = map->find(key);
  if (it == map->end() || it->is_null()) return nullptr;
  return &*it;
}

[[noreturn]] void outOfRange(const char* key) {
  throw zelq::MalformedAnswerError(std::string("driveDesignInputs: \"") + key +
                                   "\" is no number this application can hold");
}

// A JSON number, or a text in plain decimal form (the lengths of an existing drive travel as
// text), by the one rule for record numbers. Absent, null or a text that is no number at all
// reads as 0; a number that is not finite or not in range, and a text that only a looser
// reading takes for a number (hexadecimal, "inf", "nan", padded), make the record unreadable
// rather than turning into another value.
double readNumber(const Json* map, const char* key) {
  const Json* v = valueOf(map, key);
  if (!v) return 0;
  if (!v->is_number() && !v->is_string()) wrongKind(key, "a number");
  return zelq::recordNumber(*v, std::string("driveDesignInputs: \"") + key + "\"").value_or(0);
}

bool readBool(const Json* map, const char* key) {
  const Json* v = valueOf(map, key);
  if (!v) return false;
  if (!v->is_boolean()) wrongKind(key, "a boolean");
  return v->get<bool>();
}

std::string readText(const Json* map, const char* key) {
  const Json* v = valueOf(map, key);
  if (!v) return "";
  if (!v->is_string()) wrongKind(key, "a text");
  return v->get<std::string>();
}

std::optional<std::string> readOptionalText(const Json* map, const char* key) {
  const Json* v = valueOf(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongKind(key, "a text");
  return v->get<std::string>();
}

int readInteger(const Json* map, const char* key) {
  const Json* v = valueOf(map, key);
  if (!v) return 0;
  if (!v->is_number_integer()) wrongKind(key, "an integer");
  const bool fits = v->is_number_unsigned()
                        ? v->get<std::uint64_t>() <= std::uint64_t{INT_MAX}
                        : v->get<std::int64_t>() >= INT_MIN && v->get<std::int64_t>() <= INT_MAX;
  if (!fits) outOfRange(key);
  return static_cast<int>(v->get<std::int64_t>());
}

Json newLayout(const NewDriveDesignData* d) {
  Json m = Json::object();
  auto put = [&](const char* key, auto value) { m[key] = d ? Json(value) : Json(nullptr); };
  NewDriveDesignData none;
  const NewDriveDesignData& v = d ? *d : none;
  put("isElectricMotorStandard", v.isElectricMotorStandard);
  put("driveRSpeed", v.driveRSpeed);
  put("driveNSpeed", v.driveNSpeed);
  put("powerLoad", v.powerLoad);
  put("centerDistance", v.centerDistance);
  put("serviceFactorSynchronousBelt", v.serviceFactorSynchronousBelt);
  put("serviceFactorVBelt", v.serviceFactorVBelt);
  put("serviceFactorOperatingCondition", v.serviceFactorOperatingCondition);
  put("serviceFactorDriveRId", v.serviceFactorDriveRId);
  put("serviceFactorDriveNId", v.serviceFactorDriveNId);
  put("minCCTravelDistance", v.minCCTravelDistance);
  put("maxCCTravelDistance", v.maxCCTravelDistance);
  put("maxDriveRDiameter", v.maxDriveRDiameter);
  put("maxDriveNDiameter", v.maxDriveNDiameter);
  put("maxDriveRWidth", v.maxDriveRWidth);
  put("maxDriveNWidth", v.maxDriveNWidth);
  put("driveRShaftSize", v.driveRShaftSize);
  put("driveRShaftUnit", v.driveRShaftUnit);
  put("driveNShaftSize", v.driveNShaftSize);
  put("driveNShaftUnit", v.driveNShaftUnit);
  put("driveNSpeedPositiveTolerance", v.driveNSpeedPositiveTolerance);
  put("driveNSpeedNegativeTolerance", v.driveNSpeedNegativeTolerance);
  put("maxDriveWidthUnit", v.maxDriveWidthUnit);
  put("maxDriveDiameterUnit", v.maxDriveDiameterUnit);
  put("cCTravelDistanceUnit", v.cCTravelDistanceUnit);
  put("centerDistanceUnit", v.centerDistanceUnit);
  put("powerLoadUnit", v.powerLoadUnit);
  return m;
}

// A length of an existing drive travels as decimal text (decimalText: 100000 mm as "100000.0").
// One that is not finite stays a number, so that the request's check refuses it instead of
// sending the text "nan".
Json lengthText(double value) {
  return std::isfinite(value) ? Json(decimalText(value)) : Json(value);
}

Json existingLayout(const ExistingDriveDesignData* d) {
  Json m = Json::object();
  ExistingDriveDesignData none;
  const ExistingDriveDesignData& v = d ? *d : none;
  auto put = [&](const char* key, Json value) { m[key] = d ? std::move(value) : Json(nullptr); };
  auto optional = [](const std::optional<std::string>& t) { return t ? Json(*t) : Json(nullptr); };
  put("isVBelt", v.isVBelt);
  put("driveRFlanged", v.driveRFlanged);
  put("driveNFlanged", v.driveNFlanged);
  put("isClockWise", v.isClockWise);
  put("serviceFactorSynchronousBelt", v.serviceFactorSynchronousBelt);
  put("serviceFactorVBelt", v.serviceFactorVBelt);
  put("serviceFactorOperatingCondition", v.serviceFactorOperatingCondition);
  put("serviceFactorDriveRId", v.serviceFactorDriveRId);
  put("serviceFactorDriveNId", v.serviceFactorDriveNId);
  put("driveRDiameter", v.driveRDiameter);
  put("driveNDiameter", v.driveNDiameter);
  put("driveRSpeed", v.driveRSpeed);
  put("driveNSpeed", v.driveNSpeed);
  put("adjustablePulleyIndex", v.adjustablePulleyIndex);
  put("beltWidth", v.beltWidth);
  put("beltGrooves", v.beltGrooves);
  put("centerDistance", lengthText(v.centerDistance));
  put("stockBeltLength", lengthText(v.stockBeltLength));
  put("actualBeltLength", lengthText(v.actualBeltLength));
  put("powerLoad", v.powerLoad);
  put("distanceOrBeltLengthCalculationType", v.distanceOrBeltLengthCalculationType);
  put("powerLoadUnit", v.powerLoadUnit);
  put("driveDiameterUnit", optional(v.driveDiameterUnit));
  put("beltWidthUnit", optional(v.beltWidthUnit));
  put("distanceOrBeltLengthCalculationTypeUnit", v.distanceOrBeltLengthCalculationTypeUnit);
  return m;
}

std::shared_ptr<NewDriveDesignData> readNew(const Json* m) {
  auto d = std::make_shared<NewDriveDesignData>();
  d->isElectricMotorStandard = readBool(m, "isElectricMotorStandard");
  d->driveRSpeed = readNumber(m, "driveRSpeed");
  d->driveNSpeed = readNumber(m, "driveNSpeed");
  d->powerLoad = readNumber(m, "powerLoad");
  d->centerDistance = readNumber(m, "centerDistance");
  d->serviceFactorSynchronousBelt = readNumber(m, "serviceFactorSynchronousBelt");
  d->serviceFactorVBelt = readNumber(m, "serviceFactorVBelt");
  d->serviceFactorOperatingCondition = readText(m, "serviceFactorOperatingCondition");
  d->serviceFactorDriveRId = readText(m, "serviceFactorDriveRId");
  d->serviceFactorDriveNId = readText(m, "serviceFactorDriveNId");
  d->minCCTravelDistance = readNumber(m, "minCCTravelDistance");
  d->maxCCTravelDistance = readNumber(m, "maxCCTravelDistance");
  d->maxDriveRDiameter = readNumber(m, "maxDriveRDiameter");
  d->maxDriveNDiameter = readNumber(m, "maxDriveNDiameter");
  d->maxDriveRWidth = readNumber(m, "maxDriveRWidth");
  d->maxDriveNWidth = readNumber(m, "maxDriveNWidth");
  d->driveRShaftSize = readText(m, "driveRShaftSize");
  d->driveRShaftUnit = readText(m, "driveRShaftUnit");
  d->driveNShaftSize = readText(m, "driveNShaftSize");
  d->driveNShaftUnit = readText(m, "driveNShaftUnit");
  d->driveNSpeedPositiveTolerance = readNumber(m, "driveNSpeedPositiveTolerance");
  d->driveNSpeedNegativeTolerance = readNumber(m, "driveNSpeedNegativeTolerance");
  d->maxDriveWidthUnit = readText(m, "maxDriveWidthUnit");
  d->maxDriveDiameterUnit = readText(m, "maxDriveDiameterUnit");
  d->cCTravelDistanceUnit = readText(m, "cCTravelDistanceUnit");
  d->centerDistanceUnit = readText(m, "centerDistanceUnit");
  d->powerLoadUnit = readText(m, "powerLoadUnit");
  return d;
}

std::shared_ptr<ExistingDriveDesignData> readExisting(const Json* m) {
  auto d = std::make_shared<ExistingDriveDesignData>();
  d->isVBelt = readBool(m, "isVBelt");
  d->driveRFlanged = readBool(m, "driveRFlanged");
  d->driveNFlanged = readBool(m, "driveNFlanged");
  d->isClockWise = readBool(m, "isClockWise");
  d->serviceFactorSynchronousBelt = readNumber(m, "serviceFactorSynchronousBelt");
  d->serviceFactorVBelt = readNumber(m, "serviceFactorVBelt");
  d->serviceFactorOperatingCondition = readText(m, "serviceFactorOperatingCondition");
  d->serviceFactorDriveRId = readText(m, "serviceFactorDriveRId");
  d->serviceFactorDriveNId = readText(m, "serviceFactorDriveNId");
  d->driveRDiameter = readNumber(m, "driveRDiameter");
  d->driveNDiameter = readNumber(m, "driveNDiameter");
  d->driveRSpeed = readNumber(m, "driveRSpeed");
  d->driveNSpeed = readNumber(m, "driveNSpeed");
  d->adjustablePulleyIndex = readInteger(m, "adjustablePulleyIndex");
  d->beltWidth = readText(m, "beltWidth");
  d->beltGrooves = readText(m, "beltGrooves");
  d->centerDistance = readNumber(m, "centerDistance");
  d->stockBeltLength = readNumber(m, "stockBeltLength");
  d->actualBeltLength = readNumber(m, "actualBeltLength");
  d->powerLoad = readNumber(m, "powerLoad");
  d->distanceOrBeltLengthCalculationType = readText(m, "distanceOrBeltLengthCalculationType");
  d->powerLoadUnit = readText(m, "powerLoadUnit");
  d->driveDiameterUnit = readOptionalText(m, "driveDiameterUnit");
  d->beltWidthUnit = readOptionalText(m, "beltWidthUnit");
  d->distanceOrBeltLengthCalculationTypeUnit =
      readText(m, "distanceOrBeltLengthCalculationTypeUnit");
  return d;
}

template <typename Energy>
Energy energyOf(const DriveHistoryEntity& record) {
  Energy e;
  if (record.energySavingsData) {
    e.hoursPerWeek = record.energySavingsData->hoursPerWeek;
    e.weeksPerYear = record.energySavingsData->weeksPerYear;
    e.energyCost = record.energySavingsData->energyCost;
  }
  return e;
}

std::vector<std::int64_t> belts(const DriveHistoryEntity& record) {
  if (!record.selectedBelt) return {};
  return {record.selectedBelt->begin(), record.selectedBelt->end()};
}

}  // namespace

std::string sendableText(std::string_view text, int limit) {
  return std::string(utf16Prefix(text, static_cast<std::size_t>(std::max(limit, 0))));
}

Json driveDesignInputs(const DriveHistoryEntity& record) {
  Json inputs = record.solutionType == "NEW_DRIVE_DESIGN"
                    ? newLayout(record.newDriveDesignData.get())
                    : existingLayout(record.existingDriveDesignData.get());
  for (auto& value : inputs) {
    if (value.is_string()) value = sendableText(value.get_ref<const std::string&>());
  }
  return inputs;
}

std::shared_ptr<DriveHistoryEntity> entityFromService(const zelq::DriveHistory& record) {
  // What the SDK could not read holds only some outer members: never a project.
  if (record.unreadable) throw zelq::MalformedAnswerError(*record.unreadable);
  auto entity = std::make_shared<DriveHistoryEntity>();
  const Json* map = record.driveDesignInputs ? &*record.driveDesignInputs : nullptr;
  if (record.solutionType.value_or("") == "NEW_DRIVE_DESIGN") {
    entity->newDriveDesignData = readNew(map);
  } else {
    entity->existingDriveDesignData = readExisting(map);
  }
  entity->historyId = record.historyId.value_or("");
  entity->name = record.name.value_or("");
  entity->dateOfCreation = record.dateOfCreation.value_or(0);
  entity->lastModificationDate = record.lastModificationDate.value_or(0);
  entity->driveType = record.driveType.value_or("");
  entity->solutionType = record.solutionType.value_or("");
  entity->description = record.description.value_or("");
  entity->isDeleted = record.isDeleted.value_or(false);
  auto codes = std::make_shared<std::vector<int>>();
  for (const std::int64_t code : record.selectedBelt) {
    if (code < INT_MIN || code > INT_MAX) {
      throw zelq::MalformedAnswerError("selectedBelt: a belt code is out of range");
    }
    codes->push_back(static_cast<int>(code));
  }
  entity->selectedBelt = std::move(codes);
  const auto& e = record.energySavingsInput;
  for (const auto& value : {e.hoursPerWeek, e.weeksPerYear, e.energyCost}) {
    if (value && !std::isfinite(*value)) {
      throw zelq::MalformedAnswerError("energySavingsInput: a value is not a finite number");
    }
  }
  entity->energySavingsData = std::make_shared<EnergySavingsData>(EnergySavingsData{
      e.hoursPerWeek.value_or(0), e.weeksPerYear.value_or(0), e.energyCost.value_or(0)});
  entity->isSynced = true;
  entity->syncStatus = "synced";
  entity->lastSyncedAt = record.lastModificationDate.value_or(0);
  entity->clientRecordId = record.clientRecordId.value_or("");
  return entity;
}

std::shared_ptr<DriveHistoryEntity> listedEntity(const zelq::DriveHistory& record) {
  std::string reason;
  if (record.unreadable) {
    reason = *record.unreadable;
  } else if (!record.historyId || record.historyId->empty()) {
    // Nothing could ever name it again: no edit, deletion or later version reaches it.
    reason = "the record has no historyId";
  } else {
    try {
      return entityFromService(record);
    } catch (const std::exception& e) {
      // Whatever fails to read costs only this record.
      reason = e.what();
    }
  }
  auto entity = std::make_shared<DriveHistoryEntity>();
  entity->historyId = record.historyId.value_or("");
  entity->name = record.name.value_or("");
  entity->dateOfCreation = record.dateOfCreation.value_or(0);
  entity->lastModificationDate = record.lastModificationDate.value_or(0);
  entity->isDeleted = record.isDeleted.value_or(false);
  entity->isSynced = true;
  entity->syncStatus = "synced";
  entity->lastSyncedAt = entity->lastModificationDate;
  entity->clientRecordId = record.clientRecordId.value_or("");
  entity->unreadableReason = reason.empty() ? "unreadable" : reason;
  return entity;
}

DriveHistoryProvider::DriveHistoryProvider(zelq::ZELQ& zelq, vyrd::VYRD& vyrd)
    : zelq_(zelq), vyrdSdkProvider_(vyrd) {}

SessionAccount DriveHistoryProvider::signedInSession() const {
  return SessionAccount{zelq_.driveHistoryManager().sessionAccount()};
}

template <typename Call>
auto DriveHistoryProvider::guarded(const Session& session, Call call) {
  const zelq::DriveHistoryManager::Account account =
      session ? std::optional<std::string>(session->account) : std::nullopt;
  // Checked before the guard too: another account's session is neither refreshed nor ended by
  // a request it did not make.
  if (account && zelq_.driveHistoryManager().sessionAccount() != *account) {
    throw SessionChangedError("DriveHistoryProvider",
                              "The account signed in is not the one this request was made for; it "
                              "was not sent.");
  }
  return vyrdSdkProvider_.handleApiCallBack(
      [&] { return call(zelq_.driveHistoryManager(), account); });
}

zelq::DriveHistoryCreateResponse DriveHistoryProvider::saveDriveDesignRecord(
    const DriveHistoryEntity& record, std::optional<std::string> clientRecordId, Session session) {
  zelq::DriveHistoryCreateRequest request;
  request.name = sendableText(record.name);
  request.description = sendableText(record.description, kDescriptionMaxLength);
  request.driveType = record.driveType;
  request.solutionType = record.solutionType;
  request.selectedBelt = belts(record);
  request.energySavingsInput = energyOf<zelq::EnergySavingsInput>(record);
  request.driveDesignInputs = driveDesignInputs(record);
  if (clientRecordId && !clientRecordId->empty()) request.clientRecordId = clientRecordId;
  return guarded(session, [&](zelq::DriveHistoryManager& manager, const auto& account) {
    return manager.saveDriveDesignProject(request, account);
  });
}

zelq::DriveHistoryUpdateResponse DriveHistoryProvider::updateDriveDesignRecord(
    const DriveHistoryEntity& record, Session session) {
  zelq::DriveHistoryUpdateRequest request;
  request.name = sendableText(record.name);
  request.driveType = record.driveType;
  request.solutionType = record.solutionType;
  request.selectedBelt = belts(record);
  request.energySavingsInput = energyOf<zelq::EnergySavingsInputs>(record);
  request.driveDesignInputs = driveDesignInputs(record);
  return guarded(session, [&](zelq::DriveHistoryManager& manager, const auto& account) {
    return manager.updateDriveDesignProject(request, record.historyId, account);
  });
}

zelq::DriveHistoryDeleteResponse DriveHistoryProvider::deleteDriveDesignRecord(
    const std::string& historyId, Session session) {
  return guarded(session, [&](zelq::DriveHistoryManager& manager, const auto& account) {
    return manager.deleteDriveDesignProject(historyId, account);
  });
}

HistoryListing DriveHistoryProvider::listHistory(std::int64_t updatedSince, Session session) {
  HistoryListing listing;
  std::set<std::string> cursors;
  std::optional<std::string> offset;
  for (int page = 0;; ++page) {
    if (page >= kMaxPages) {
      throw DriveHistoryPagingError("The drive history listing did not end after " +
                                    std::to_string(kMaxPages) + " pages.");
    }
    zelq::DriveHistoryListRequest request;
    request.limit = kPageLimit;
    // The first page's time only; the cursor of later pages carries the original query.
    request.updatedSince = page == 0 ? updatedSince : 0;
    request.offset = offset;
    request.filter = {{"deleted", "true:false"}};
    auto answer = guarded(session, [&](zelq::DriveHistoryManager& manager, const auto& account) {
      return manager.list(request, account);
    });
    if (page == 0) listing.serviceTime = answer.serviceTime;
    for (const auto& record : answer.data) listing.records.push_back(listedEntity(record));
    const std::string& next = answer.pagination.next;
    if (next.empty()) break;
    if (!cursors.insert(next).second) {
      throw DriveHistoryPagingError("The drive history listing repeated a page.");
    }
    offset = next;
  }
  return listing;
}

std::vector<std::shared_ptr<DriveHistoryEntity>>& DriveHistoryProvider::getHistoryList(
    std::vector<std::shared_ptr<DriveHistoryEntity>>& list,
    std::optional<std::int64_t> updatedSince) {
  HistoryListing listing = listHistory(updatedSince.value_or(0));
  list.insert(list.end(), listing.records.begin(), listing.records.end());
  return list;
}

zelq::DriveHistory DriveHistoryProvider::getHistoryItem(const std::string& historyId,
                                                        Session session) {
  return guarded(session, [&](zelq::DriveHistoryManager& manager, const auto& account) {
    return manager.fetchDriveHistory(historyId, account);
  });
}

}  // namespace quorvel
