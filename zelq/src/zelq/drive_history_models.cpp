/*
 * Requests are checked and turned into JSON or a query text here, and answers are read back into
 * records. Outgoing projects share one set of checks and one body builder, so create and update
 * differ only in the create id and the name put into errors. Reading is strict inside
 * DriveHistory::fromJson, which throws at the first value of a wrong kind, while fromListItem
 * turns that failure into a record marked unreadable. A listing therefore fails as a whole only
 * when its outer shape is wrong.
 */
#include "zelq/drive_history_models.h"

#include <cmath>

#include "vyrd/utils/json_text.h"
#include "zelq/errors.h"
#include "zelq/record_numbers.h"

namespace zelq {

namespace {

// A value of the energy block, by the one rule for record numbers: a text that holds no number
// is absent, one that only a looser reading takes for a number fails the record.
std::optional<double> decimal(const Json& block, const char* key) {
  // The second argument to recordNumber names the block and the key, so that an error can point to
  // the value at fault. JSON null is sorted out beforehand and counts as absent.
  auto it = block.find(key);
  if (it == block.end() || it->is_null()) return std::nullopt;
  return recordNumber(*it, std::string("energySavingsInput: \"") + key + "\"");
}

// An absent value keeps its key with null, so an energy block goes out with its three keys even
// when nothing was entered.
Json orNull(const std::optional<double>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// The three parameters have one type and their order differs from the order of insertion, so the
// compiler will not notice swapped arguments. "EneryCost" is the wire key, spelled the same way in
// EnergySavingsInput::fromJson; changing it in one place only would lose the cost on a round trip.
Json energyJson(const std::optional<double>& hours, const std::optional<double>& weeks,
                const std::optional<double>& cost) {
  Json block = Json::object();
  block["weeksPerYear"] = orNull(weeks);
  block["EneryCost"] = orNull(cost);
  block["hoursPerWeek"] = orNull(hours);
  return block;
}

// The energy block comes in ready-made as JSON because create and update hold it in two different
// types. Both kinds of request get the same six members from here.
Json body(const std::string& name, const std::string& driveType, const std::string& solutionType,
          const std::vector<std::int64_t>& belts, Json energy, const Json& inputs) {
  Json out = Json::object();
  out["name"] = name;
  out["driveType"] = driveType;
  out["solutionType"] = solutionType;
  out["selectedBelt"] = belts;
  out["energySavingsInput"] = std::move(energy);
  out["driveDesignInputs"] = inputs;
  return out;
}

// The name of the first number of the value that is not finite (JSON has no such number: it
// would go out as null, or as the text "nan" where a number travels as text).
std::optional<std::string> nonFinite(const Json& value, const std::string& where) {
  // Walks the value depth first and builds the path on the way down, so the first hit names its
  // place. With inputs {"a": {"b": [1.5, NaN]}} the result is driveDesignInputs."a"."b"[]; array
  // positions are not given. Integers are skipped, since they cannot be infinite or NaN.
  if (value.is_number_float() && !std::isfinite(value.get<double>())) return where;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (auto found = nonFinite(it.value(), where + ".\"" + it.key() + "\"")) return found;
    }
  }
  if (value.is_array()) {
    for (const auto& item : value) {
      if (auto found = nonFinite(item, where + "[]")) return found;
    }
  }
  return std::nullopt;
}

// The energy block is searched first, and the design inputs only when it holds no such number, so
// one error names one value. The block arrives in its wire form, so an infinite energyCost is
// reported as energySavingsInput."EneryCost".
void checkFinite(const char* thrower, const Json& energy, const Json& inputs) {
  auto found = nonFinite(energy, "energySavingsInput");
  if (!found) found = nonFinite(inputs, "driveDesignInputs");
  if (found) throw InvalidRequestException(thrower, *found + " is not a finite number");
}

void check(const char* thrower, const std::string& name, const std::string& driveType,
           const std::string& solutionType, const std::vector<std::int64_t>& belts,
           const Json& inputs) {
  // Both an empty name and one of white space alone give npos here. The name is only tested, not
  // trimmed: " A " passes and is sent with its spaces.
  if (name.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
    throw InvalidRequestException(thrower, "name is missing");
  }
  if (driveType != "TWO_PULLEY" && driveType != "MULTI_PULLEY") {
    throw InvalidRequestException(thrower, "invalid drive type");
  }
  if (solutionType != "NEW_DRIVE_DESIGN" && solutionType != "EXISTING_DRIVE_DESIGN") {
    throw InvalidRequestException(thrower, "invalid solution type");
  }
  if (belts.empty()) throw InvalidRequestException(thrower, "belt list missing");
  // An empty object is what driveDesignInputs holds by default, so a request whose inputs were
  // never filled in stops here.
  if (!inputs.is_object() || inputs.empty()) {
    throw InvalidRequestException(thrower, "drive design input values missing");
  }
}

// No kind is refused: whatever is neither absent nor null goes through jsonText. A caller for whom
// the kind matters has to test it first, as DriveHistory::fromJson does for "historyId".
std::optional<std::string> optionalText(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  return vyrd::jsonText(*it);
}

[[noreturn]] void malformed(const std::string& what) {
  throw MalformedAnswerError("DriveHistory: " + what);
}

// Two separate tests are needed because the JSON library also counts unsigned values as integers.
// 5.5 fails the first; 9223372036854775808 passes it but is one more than a signed 64-bit integer
// can hold, so it fails the second.
std::optional<std::int64_t> optionalInteger(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_number_integer()) malformed(std::string("\"") + key + "\" is not an integer");
  const std::optional<std::int64_t> value = recordInteger(*it);
  if (!value) malformed(std::string("\"") + key + "\" is beyond 64 bits");
  return *value;
}

}  // namespace

EnergySavingsInput EnergySavingsInput::fromJson(const Json& json) {
  EnergySavingsInput input;
  // DriveHistory::fromJson has already refused a block that is no object, so this empty result
  // concerns direct callers.
  if (!json.is_object()) return input;
  input.hoursPerWeek = decimal(json, "hoursPerWeek");
  input.weeksPerYear = decimal(json, "weeksPerYear");
  input.energyCost = decimal(json, "EneryCost");
  return input;
}

Json EnergySavingsInput::toJson() const {
  return energyJson(hoursPerWeek, weeksPerYear, energyCost);
}

Json EnergySavingsInputs::toJson() const {
  return energyJson(hoursPerWeek, weeksPerYear, energyCost);
}

bool DriveHistoryCreateRequest::isValid() const {
  check("DriveHistoryCreateRequest", name, driveType, solutionType, selectedBelt,
        driveDesignInputs);
  // Runs after the plain field checks, so a missing name is reported before a number that is not
  // finite. The energy block is converted to JSON just to go through the same search as the design
  // inputs.
  checkFinite("DriveHistoryCreateRequest", energySavingsInput.toJson(), driveDesignInputs);
  return true;
}

Json DriveHistoryCreateRequest::toJson() const {
  Json out = body(name, driveType, solutionType, selectedBelt, energySavingsInput.toJson(),
                  driveDesignInputs);
  // Without an id the key is left out altogether, unlike the energy values, which go out as null.
  if (clientRecordId) out["clientRecordId"] = *clientRecordId;
  return out;
}

bool DriveHistoryUpdateRequest::isValid() const {
  check("DriveHistoryUpdateRequest", name, driveType, solutionType, selectedBelt,
        driveDesignInputs);
  checkFinite("DriveHistoryUpdateRequest", energySavingsInput.toJson(), driveDesignInputs);
  return true;
}

Json DriveHistoryUpdateRequest::toJson() const {
  return body(name, driveType, solutionType, selectedBelt, energySavingsInput.toJson(),
              driveDesignInputs);
}

// With the defaults and an offset of "a b" this gives "?limit=1000&updatedSince=0&offset=a+b".
// Filter keys are appended as given, so they must already be fit for a query; only the values are
// encoded.
std::string DriveHistoryListRequest::query() const {
  std::string out =
      "?limit=" + std::to_string(limit) + "&updatedSince=" + std::to_string(updatedSince);
  if (offset) out += "&offset=" + encodeQueryComponent(*offset);
  for (const auto& [key, value] : filter) {
    out += "&" + key + "=" + encodeQueryComponent(vyrd::jsonText(value));
  }
  return out;
}

// Absent and null members leave their field unset, or the belt list empty; a present value of a
// refused kind ends the reading with an exception, and no partly filled record is returned.
DriveHistory DriveHistory::fromJson(const Json& json) {
  if (!json.is_object()) malformed("record is not an object");
  DriveHistory record;
  if (auto it = json.find("selectedBelt"); it != json.end() && !it->is_null()) {
    if (!it->is_array()) malformed("\"selectedBelt\" is not an array");
    for (const auto& code : *it) {
      // One bad code fails the whole record rather than being dropped, since a shortened belt list
      // would look like a valid one.
      if (!code.is_number_integer()) malformed("a belt code is not an integer");
      const std::optional<std::int64_t> value = recordInteger(code);
      if (!value) malformed("a belt code is beyond 64 bits");
      record.selectedBelt.push_back(*value);
    }
  }
  record.dateOfCreation = optionalInteger(json, "dateOfCreation");
  record.lastModificationDate = optionalInteger(json, "lastModificationDate");
  if (auto it = json.find("isDeleted"); it != json.end() && !it->is_null()) {
    if (!it->is_boolean()) malformed("\"isDeleted\" is not a boolean");
    record.isDeleted = it->get<bool>();
  }
  // This has to be tested apart because optionalText would turn a boolean or an object into a
  // text, which would then pass for an id.
  if (auto it = json.find("historyId");
      it != json.end() && !it->is_null() && !it->is_string() && !it->is_number_integer()) {
    malformed("\"historyId\" is neither a text nor a whole number");
  }
  record.historyId = optionalText(json, "historyId");
  record.name = optionalText(json, "name");
  record.description = optionalText(json, "description");
  record.solutionType = optionalText(json, "solutionType");
  record.driveType = optionalText(json, "driveType");
  if (auto it = json.find("energySavingsInput"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) malformed("\"energySavingsInput\" is not an object");
    record.energySavingsInput = EnergySavingsInput::fromJson(*it);
  }
  if (auto it = json.find("driveDesignInputs"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) malformed("\"driveDesignInputs\" is not an object");
    // Kept as the JSON that came, without looking inside. An empty object stays distinct from an
    // absent member, which leaves the optional unset.
    record.driveDesignInputs = *it;
  }
  record.clientRecordId = optionalText(json, "clientRecordId");
  return record;
}

DriveHistory DriveHistory::fromListItem(const Json& json) {
  try {
    return fromJson(json);
  } catch (const std::exception& e) {
    return unreadableItem(json, e.what());
  }
}

// Works with its own lenient readers instead of optionalText and optionalInteger: it runs inside
// the handler of fromListItem, and a MalformedAnswerError thrown here would escape and fail the
// page after all.
DriveHistory DriveHistory::unreadableItem(const Json& json, std::string reason) {
  DriveHistory record;
  record.unreadable = std::move(reason);
  if (!json.is_object()) return record;
  auto text = [&json](const char* key) -> std::optional<std::string> {
    auto it = json.find(key);
    if (it == json.end() || !(it->is_string() || it->is_number_integer())) return std::nullopt;
    return vyrd::jsonText(*it);
  };
  // A time beyond 64 signed bits is left out, never wrapped round to another time.
  auto integer = [&json](const char* key) -> std::optional<std::int64_t> {
    auto it = json.find(key);
    if (it == json.end()) return std::nullopt;
    return recordInteger(*it);
  };
  record.historyId = text("historyId");
  record.name = text("name");
  record.clientRecordId = text("clientRecordId");
  record.dateOfCreation = integer("dateOfCreation");
  record.lastModificationDate = integer("lastModificationDate");
  if (auto it = json.find("isDeleted"); it != json.end() && it->is_boolean()) {
    record.isDeleted = it->get<bool>();
  }
  return record;
}

// Lenient where DriveHistory::fromJson is strict: an answer that is no object, or a time that is
// no fitting integer, leaves the fields unset instead of throwing. The empty object that HTTP::put
// gives for an empty body reads as a response with both fields unset.
DriveHistoryUpdateResponse DriveHistoryUpdateResponse::fromJson(const Json& json) {
  DriveHistoryUpdateResponse response;
  if (!json.is_object()) return response;
  response.driveSolutionId = optionalText(json, "driveSolutionId");
  if (auto it = json.find("lastModificationDate"); it != json.end()) {
    response.lastModificationDate = recordInteger(*it);
  }
  return response;
}

Pagination Pagination::fromJson(const Json& json) {
  // These two are checked for their kind only; their values are not kept.
  for (const char* key : {"limit", "count"}) {
    auto it = json.find(key);
    if (it != json.end() && !it->is_null() && !it->is_number_integer()) {
      throw MalformedAnswerError(std::string("DriveHistoryListResponse: \"") + key +
                                 "\" is not an integer");
    }
  }
  Pagination pagination;
  auto next = json.find("next");
  if (next != json.end() && !next->is_null()) pagination.next = vyrd::jsonText(*next);
  return pagination;
}

// Looking up a key in a value that is no object finds nothing, so such an answer fails at the
// "data" test without a check of its own.
DriveHistoryListResponse DriveHistoryListResponse::fromJson(const Json& json) {
  auto data = json.find("data");
  auto pagination = json.find("pagination");
  if (data == json.end() || !data->is_array()) {
    throw MalformedAnswerError("DriveHistoryListResponse: \"data\" is missing or no array");
  }
  if (pagination == json.end() || !pagination->is_object()) {
    throw MalformedAnswerError("DriveHistoryListResponse: \"pagination\" is missing");
  }
  DriveHistoryListResponse response;
  response.pagination = Pagination::fromJson(*pagination);
  // Every item yields one record in the order received, the unreadable ones included, so the
  // result has as many records as the page.
  for (const auto& item : *data) response.data.push_back(DriveHistory::fromListItem(item));
  return response;
}

}  // namespace zelq
