/*
 * Converts between a drive-design record in memory and the JSON map and request objects exchanged
 * with the service. Outgoing data starts in one of two layout builders, has its texts cut in
 * driveDesignInputs, and for a design on screen then has unset entries turned to null before it
 * goes into a request. Incoming data passes through typed readers that give absent or null values
 * a default and throw on a wrong kind, so a failed read hands out no half-filled entity. The two
 * directions meet in unsyncedRecordOf, which reads a request back as if the service had sent it. A
 * key must therefore be spelt and typed alike in its layout builder and its reader. Nothing is
 * kept between calls.
 */
#include "quorvel/drive_history/providers/record_wire_form.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <vector>

#include "quorvel/shared/clock.h"
#include "quorvel/shared/number_text.h"
#include "zelq/errors.h"
#include "zelq/record_numbers.h"

namespace quorvel {

namespace {

using zelq::Json;

// Never returns, which is what lets the readers below use the value directly after their kind
// check. The message names the key, and listedEntity keeps it as the reason the record could not
// be read.
[[noreturn]] void wrongKind(const char* key, const char* kind) {
  throw zelq::MalformedAnswerError(std::string("driveDesignInputs: \"") + key + "\" is not " +
                                   kind);
}

// Folds four cases into nullptr: no map, a map that is not an object, a missing key and a JSON
// null. The readers thus need one test for "not given". The pointer refers into the caller's map,
// so it holds only while that map lives and is not changed.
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
  // Booleans, arrays and objects are refused here, so recordNumber only ever gets a number or a
  // text. An empty result from it becomes 0 through value_or.
  if (!v->is_number() && !v->is_string()) wrongKind(key, "a number");
  return zelq::recordNumber(*v, std::string("driveDesignInputs: \"") + key + "\"").value_or(0);
}

// Nothing is coerced: a 0, a 1 or the text "true" throws, while an absent or null value reads as
// false.
bool readBool(const Json* map, const char* key) {
  const Json* v = valueOf(map, key);
  if (!v) return false;
  if (!v->is_boolean()) wrongKind(key, "a boolean");
  return v->get<bool>();
}

// Null and the empty text become the same value here, so a field read this way cannot tell later
// which one the service sent. readOptionalText keeps the two apart.
std::string readText(const Json* map, const char* key) {
  const Json* v = valueOf(map, key);
  if (!v) return "";
  if (!v->is_string()) wrongKind(key, "a text");
  return v->get<std::string>();
}

// Keeps null distinct from "", so that a unit stored as null is written as null again by
// existingLayout. readExisting uses it for driveDiameterUnit and beltWidthUnit, the two fields
// that are optional in the entity.
std::optional<std::string> readOptionalText(const Json* map, const char* key) {
  const Json* v = valueOf(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongKind(key, "a text");
  return v->get<std::string>();
}

// Accepts JSON integers only, so 3.0 is refused as the wrong kind even though its value is whole.
// Absent or null reads as 0.
int readInteger(const Json* map, const char* key) {
  const Json* v = valueOf(map, key);
  if (!v) return 0;
  if (!v->is_number_integer()) wrongKind(key, "an integer");
  // Unsigned values are compared as unsigned first. Read as a signed 64-bit number,
  // 18446744073709551615 would turn into -1 and pass the range test; compared as unsigned it
  // exceeds INT_MAX and is refused. The signed read at the end is then within range for either
  // kind.
  const bool fits = v->is_number_unsigned()
                        ? v->get<std::uint64_t>() <= std::uint64_t{INT_MAX}
                        : v->get<std::int64_t>() >= INT_MIN && v->get<std::int64_t>() <= INT_MAX;
  if (!fits) outOfRange(key);
  return static_cast<int>(v->get<std::int64_t>());
}

// With a null d every key is still written, each with null, so the map has the same keys whether
// or not the record has its sub-record. The keys must match those readNew asks for: a misspelt one
// would raise no error but read back as 0, false or "".
Json newLayout(const NewDriveDesignData* d) {
  Json m = Json::object();
  auto put = [&](const char* key, auto value) { m[key] = d ? Json(value) : Json(nullptr); };
  // Stands in so that v can always be bound and the put calls below need no null test. Its values
  // never reach the map, because put writes null whenever d is null.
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

// Same scheme as newLayout, except that put takes a ready Json, since some values arrive already
// turned into length text or into null. The three lengths go out as text while the diameters,
// speeds and load stay numbers; readNumber takes both forms, so readExisting treats them alike.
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

// Always returns a sub-record: with a null map every reader gives its default, so the result holds
// zeros, false and empty texts. It throws on the first value of the wrong kind.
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

// Like readNew, gives a defaulted sub-record for a null map. adjustablePulleyIndex goes through
// readInteger, so a fraction or a text there makes the whole record unreadable, whereas the
// lengths may be numbers or texts.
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

// Without energy data the result stays as default-constructed, so no numbers are made up for the
// request.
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

// Widens the int codes to the 64-bit ones of the request. A record without a belt list gives an
// empty list, the same as one whose list is empty.
std::vector<std::int64_t> beltsOf(const DriveHistoryEntity& record) {
  if (!record.selectedBelt) return {};
  return {record.selectedBelt->begin(), record.selectedBelt->end()};
}

// The design on screen sends what its form has not set as null: a record keeps such an id or
// unit as the empty text and a new drive's missing factor as 0. Assigning keeps each key's place.
void nullWhereEmpty(Json& m, std::initializer_list<const char*> keys) {
  // The subscript adds a missing key as null, so callers must name only keys their layout has, or
  // the map would gain an extra pair.
  for (const char* key : keys) {
    if (m[key].is_null() || (m[key].is_string() && m[key].get<std::string>().empty())) {
      m[key] = nullptr;
    }
  }
}

Json newDriveInputs(const DriveHistoryEntity& design) {
  Json m = driveDesignInputs(design);
  // A factor of 0 means "not set" for a new drive and goes as null; readNumber turns that null
  // back into 0. existingDriveInputs has no such step, so there a 0 is sent as 0.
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
  // A belt has either a width or a number of grooves, so the entry of the other kind is blanked
  // even if the design still holds a text for it. A V-belt with beltWidth "25" and beltGrooves "3"
  // sends null and "3". Without a sub-record isVBelt is false, which changes nothing, as every
  // value is null already.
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
  // The whole text must be consumed: for "12.5mm" strtod stops at the "m" and the result is none.
  // The empty text needs its own test, because there strtod reads nothing and the end pointer
  // equals the end of the text, which would otherwise pass as 0.
  if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// A null on either side counts as different, even when both are null, so designDiffersFromRecord
// first replaces the nulls that should equal an empty text. With asNumber set, "100" equals
// "100.0"; without it two texts must match exactly, while two numbers are compared as doubles, so
// 1 equals 1.0.
bool sameValue(const Json& current, const Json& stored, bool asNumber) {
  if (current.is_null() || stored.is_null()) return false;
  if (asNumber || (current.is_number() && stored.is_number())) {
    const auto a = numberOf(current);
    const auto b = numberOf(stored);
    return a && b && *a == *b;  // exact; a NaN equals nothing
  }
  return current == stored;
}

}  // namespace

std::string sendableText(std::string_view text, int limit) {
  // A negative limit is raised to 0 before the cast; converted directly to size_t it would become
  // a huge number and nothing would be cut.
  return std::string(utf16Prefix(text, static_cast<std::size_t>(std::max(limit, 0))));
}

Json driveDesignInputs(const DriveHistoryEntity& record) {
  // Any solutionType other than "NEW_DRIVE_DESIGN", the empty one included, takes the
  // existing-drive layout. entityFromService and saveDesignInputs split the same way, and the
  // three must stay in step so that a map is read and adjusted under the layout it was written in.
  Json inputs = record.solutionType == "NEW_DRIVE_DESIGN"
                    ? newLayout(record.newDriveDesignData.get())
                    : existingLayout(record.existingDriveDesignData.get());
  for (auto& value : inputs) {
    // sendableText returns a new string before the assignment replaces the one the reference
    // points to, so the value is not overwritten while it is being read.
    if (value.is_string()) value = sendableText(value.get_ref<const std::string&>());
  }
  return inputs;
}

// Builds exactly one of the two sub-records, even when the service sent no inputs. A missing id is
// accepted here and becomes "": unsyncedRecordOf relies on that, and listedEntity does its own id
// check before calling.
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
    // Checked before the cast, because a code beyond int would be narrowed into a different number
    // and so name another belt.
    if (code < INT_MIN || code > INT_MAX) {
      throw zelq::MalformedAnswerError("selectedBelt: a belt code is out of range");
    }
    codes->push_back(static_cast<int>(code));
  }
  entity->selectedBelt = std::move(codes);
  const auto& e = record.energySavingsInput;
  // Only values that are present are tested; a missing one passes and is stored as 0 below.
  for (const auto& value : {e.hoursPerWeek, e.weeksPerYear, e.energyCost}) {
    if (value && !std::isfinite(*value)) {
      throw zelq::MalformedAnswerError("energySavingsInput: a value is not a finite number");
    }
  }
  entity->energySavingsData = std::make_shared<EnergySavingsData>(EnergySavingsData{
      e.hoursPerWeek.value_or(0), e.weeksPerYear.value_or(0), e.energyCost.value_or(0)});
  entity->isSynced = true;
  entity->syncStatus = "synced";
  // The sync time is the service's own modification time, not this computer's clock, so on a
  // freshly read entity the two times are equal.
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
  // Starts from a new entity, so nothing from a partly successful read gets in. It has no
  // sub-record, belts or energy values, but keeps the deletion mark, so a deleted record is still
  // seen as deleted although its contents cannot be read.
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
  // An exception may carry an empty message; the fallback text keeps the reason from being blank,
  // so the entity can still be told from a readable one.
  entity->unreadableReason = reason.empty() ? "unreadable" : reason;
  return entity;
}

// The test must agree with the one in driveDesignInputs. If they differed, the null steps would
// subscript keys of the other layout and add them to the map.
zelq::Json saveDesignInputs(const DriveHistoryEntity& design) {
  return design.solutionType == "NEW_DRIVE_DESIGN" ? newDriveInputs(design)
                                                   : existingDriveInputs(design);
}

zelq::DriveHistoryCreateRequest saveRequestOf(const std::string& name,
                                              const std::string& description,
                                              const DriveHistoryEntity& design) {
  // Takes the names, belts and energy values from copyRequestOf, then replaces its map with the
  // one that has unset entries as null. The assignment must come after the copy, which fills in
  // the plain map.
  zelq::DriveHistoryCreateRequest request = copyRequestOf(design, name, description);
  request.driveDesignInputs = saveDesignInputs(design);
  return request;
}

// The description has its own limit, while the name is cut to sendableText's default one. Empty
// ids and units stay empty texts here, unlike in saveRequestOf. Neither the record's id nor its
// dates are passed on.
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

// Compares cheapest first: belts, then energy values, then the maps. The answer "none" is
// therefore reached only when belts and energy values already agree; a difference there gives true
// even if the record has no inputs.
std::optional<bool> designDiffersFromRecord(const DriveHistoryEntity& record,
                                            const DriveHistoryEntity& design) {
  // As sets, order and repeats do not count: belts 5, 3, 3 equal 3, 5. A missing list equals an
  // empty one.
  const auto beltSet = [](const DriveHistoryEntity& r) {
    return r.selectedBelt ? std::set<int>(r.selectedBelt->begin(), r.selectedBelt->end())
                          : std::set<int>{};
  };
  if (beltSet(record) != beltSet(design)) return true;
  const auto& energy = record.energySavingsData;
  const auto& now = design.energySavingsData;
  // Energy data missing on either side counts as a difference, also when both lack it. The values
  // are compared exactly, without a tolerance.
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
    // saveDesignInputs made these null where the form left them empty or the belt kind does not
    // use them, while the record usually holds "". Without this step sameValue would report a
    // difference for a design nobody touched.
    for (const char* key : {"beltWidth", "beltGrooves", "powerLoadUnit", "driveDiameterUnit",
                            "beltWidthUnit", "distanceOrBeltLengthCalculationTypeUnit"}) {
      if (current[key].is_null()) current[key] = "";
    }
    // A unit the record keeps as null was saved from a missing entry.
    for (const char* key : {"driveDiameterUnit", "beltWidthUnit"}) {
      if (stored[key].is_null()) stored[key] = "";
    }
  }
  // Walking the keys of one map is enough, since both have the same layout once the solution types
  // are equal. A design without its sub-record has nulls left in its map and so comes out as
  // different.
  for (auto it = current.begin(); it != current.end(); ++it) {
    const std::string& key = it.key();
    // These three travel as decimal text, so they are compared by value and not by spelling.
    const bool lengthText = !isNew && (key == "centerDistance" || key == "stockBeltLength" ||
                                       key == "actualBeltLength");
    const auto found = stored.find(key);
    if (found == stored.end() || !sameValue(it.value(), *found, lengthText)) return true;
  }
  return false;
}

// Uses the plain map, so an empty id or unit goes as "" and not as null. The description is not
// set here, in contrast to copyRequestOf.
zelq::DriveHistoryUpdateRequest updateRequestOf(const DriveHistoryEntity& record) {
  zelq::DriveHistoryUpdateRequest request;
  request.name = sendableText(record.name);
  request.driveType = record.driveType;
  request.solutionType = record.solutionType;
  request.selectedBelt = beltsOf(record);
  request.energySavingsInput = energyOf<zelq::EnergySavingsInputs>(record);
  request.driveDesignInputs = driveDesignInputs(record);
  return request;
}

// Passing through entityFromService gives the local record the form it would have after a
// download: a length sent as "100000.0" becomes the number 100000, and a null factor becomes 0. It
// also brings that function's checks, so a request with an energy value that is not finite throws
// instead of giving a record.
std::shared_ptr<DriveHistoryEntity> unsyncedRecordOf(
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
  // The presence test must come first, because subscripting a const JSON object with a missing key
  // is undefined. A new drive's map has no such key and enters this branch too, but the inner test
  // leaves it alone as it has no existing-drive data.
  if (!request.driveDesignInputs.contains("distanceOrBeltLengthCalculationType") ||
      request.driveDesignInputs["distanceOrBeltLengthCalculationType"].is_null()) {
    if (record->existingDriveDesignData) {
      record->existingDriveDesignData->distanceOrBeltLengthCalculationType = "center Distance";
    }
  }
  // entityFromService has just marked the record as synced, so these assignments must follow it.
  // They turn it into a local record with the status "created", no id and a sync time of 0.
  record->historyId = "";
  record->dateOfCreation = unixSecondsNow();
  record->lastModificationDate = unixSecondsNow();
  record->isDeleted = false;
  record->isSynced = false;
  record->syncStatus = "created";
  record->lastSyncedAt = 0;
  return record;
}

}  // namespace quorvel
