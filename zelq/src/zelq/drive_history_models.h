// Requests, answers and the record of the drive-history service, with their wire forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zelq/drive_history/models/drive_history_create_response.h"
#include "zelq/http.h"
#include "zelq/request.h"
#include "zelq/response.h"

namespace zelq {

// Energy-cost inputs read from service records and sent with create requests.
struct EnergySavingsInput {
  std::optional<double> hoursPerWeek;
  std::optional<double> weeksPerYear;
  std::optional<double> energyCost;

  // Each of "hoursPerWeek", "weeksPerYear" and "EneryCost" read by the rule of recordNumber
  // (record_numbers.h); absent, null, no number at all, or a block that is no object: absent.
  // A value that only a looser reading takes for a number throws MalformedAnswerError.
  static EnergySavingsInput fromJson(const Json& json);
  // {"weeksPerYear", "EneryCost", "hoursPerWeek"} in that order, null for an absent value.
  Json toJson() const;
};

// The same block as sent with update requests.
struct EnergySavingsInputs {
  std::optional<double> hoursPerWeek;
  std::optional<double> weeksPerYear;
  std::optional<double> energyCost;
  Json toJson() const;
};

struct DriveHistoryCreateRequest : Request {
  std::string name;
  std::string description;  // kept locally, never sent
  std::string driveType;
  std::string solutionType;
  std::vector<std::int64_t> selectedBelt;
  EnergySavingsInput energySavingsInput;
  Json driveDesignInputs = Json::object();
  // Made by the client once per project and sent with every attempt to create it, under
  // "clientRecordId": the service stores the project once per account and id and answers a
  // repeat with the id it gave the first, so a create whose answer was lost can be sent again.
  std::optional<std::string> clientRecordId = std::nullopt;

  // Throws InvalidRequestException ("DriveHistoryCreateRequest", ...) at the first failed check;
  // a number that is not finite, in the energy block or the design inputs, is never sent.
  bool isValid() const;
  Json toJson() const;
};

struct DriveHistoryUpdateRequest : Request {
  std::string name;
  std::string driveType;
  std::string solutionType;
  std::vector<std::int64_t> selectedBelt;
  EnergySavingsInputs energySavingsInput;
  Json driveDesignInputs = Json::object();

  bool isValid() const;
  Json toJson() const;
};

struct DriveHistoryListRequest : Request {
  std::int64_t limit = 1000;
  std::int64_t updatedSince = 0;
  std::optional<std::string> offset;
  // Extra query pairs, sent in this order.
  std::vector<std::pair<std::string, Json>> filter;

  // "?limit=..&updatedSince=..[&offset=..]{&key=value}", values encoded as query components.
  std::string query() const;
};

struct DriveHistory {
  std::vector<std::int64_t> selectedBelt;
  std::optional<std::int64_t> dateOfCreation;
  std::optional<std::int64_t> lastModificationDate = std::nullopt;
  std::optional<bool> isDeleted;
  std::optional<std::string> historyId;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> solutionType;
  std::optional<std::string> driveType;
  EnergySavingsInput energySavingsInput;
  std::optional<Json> driveDesignInputs;
  // The "clientRecordId" the record was created with, when it was created with one.
  std::optional<std::string> clientRecordId = std::nullopt;
  // Set for a record of a listing, or one read by id, that could not be read: why. The record
  // then holds only those of its id, name, times, deletion mark and client record id that are of
  // their own kind.
  std::optional<std::string> unreadable = std::nullopt;

  // Throws MalformedAnswerError for a value of another kind than the record allows.
  static DriveHistory fromJson(const Json& json);
  // A record of a listing: as fromJson, except that one it cannot read is given with
  // `unreadable` set instead of failing (so that one record never fails its page).
  static DriveHistory fromListItem(const Json& json);
  // A listed record that could not be read, for `reason`: only those of its id (a text or a
  // whole number), name and client record id (the same), times (integers of 64 signed bits) and
  // deletion mark (a boolean) that `json` holds in their own kind; nothing else.
  static DriveHistory unreadableItem(const Json& json, std::string reason);
};

struct DriveHistoryUpdateResponse : Response {
  std::optional<std::string> driveSolutionId;
  // The service's modification time of the updated record, when the answer gives it as an
  // integer under "lastModificationDate".
  std::optional<std::int64_t> lastModificationDate = std::nullopt;
  static DriveHistoryUpdateResponse fromJson(const Json& json);
};

struct DriveHistoryDeleteResponse : Response {
  static DriveHistoryDeleteResponse fromJson(const Json&) { return {}; }
};

struct Pagination {
  // The offset of the next page; empty on the last page (and when the answer has none).
  std::string next;

  // Throws MalformedAnswerError for a "limit" or "count" that is neither an integer nor null.
  static Pagination fromJson(const Json& json);
};

struct DriveHistoryListResponse : ListResponse<DriveHistory> {
  Pagination pagination;
  // The service's time when it answered (its "Date" header), when it said.
  std::optional<std::int64_t> serviceTime = std::nullopt;
  // Throws MalformedAnswerError without "data" or "pagination"; each record is read on its
  // own (DriveHistory::fromListItem).
  static DriveHistoryListResponse fromJson(const Json& json);
};

}  // namespace zelq
