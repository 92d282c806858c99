// Drive-history service: each user's saved projects, soft deletes, and paged listing by
// modification time with opaque cursors.
#include "service_emulator/crypto_util.h"
#include "service_emulator/emulator.h"
#include "service_emulator/route_helpers.h"

#include <charconv>
#include <stdexcept>

namespace service_emulator {
namespace {

constexpr const char* kCollection = "/drive-history/+drive-history";
constexpr std::int64_t kMaxLimit = 1000;

std::optional<std::int64_t> parseInteger(const std::string& text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

// Characters of a UTF-8 text (code points, counted by their lead bytes).
std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  for (const unsigned char byte : text) count += (byte & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The checks the client runs before sending, repeated here: the first failure answers 400.
std::optional<std::string> invalidBody(const Json& body) {
  const auto name = textMember(body, "name");
  if (!name || trim(*name).empty()) {
    return "name is missing";
  }
  const auto driveType = textMember(body, "driveType");
  if (!driveType || (*driveType != "TWO_PULLEY" && *driveType != "MULTI_PULLEY")) {
    return "invalid drive type";
  }
  const auto solutionType = textMember(body, "solutionType");
  if (!solutionType ||
      (*solutionType != "NEW_DRIVE_DESIGN" && *solutionType != "EXISTING_DRIVE_DESIGN")) {
    return "invalid solution type";
  }
  const auto belts = body.find("selectedBelt");
  if (belts == body.end() || !belts->is_array() || belts->empty()) {
    return "belt list missing";
  }
  for (const auto& belt : *belts) {
    if (!belt.is_number_integer()) {
      return "belt list must hold integers";
    }
  }
  const auto inputs = body.find("driveDesignInputs");
  if (inputs == body.end() || !inputs->is_object() || inputs->empty()) {
    return "drive design input values missing";
  }
  const auto energy = body.find("energySavingsInput");
  if (energy != body.end() && !energy->is_null() && !energy->is_object()) {
    return "energySavingsInput must be an object";
  }
  const auto description = body.find("description");
  if (description != body.end() && !description->is_null() && !description->is_string()) {
    return "description must be a text";
  }
  const auto clientRecordId = body.find("clientRecordId");
  if (clientRecordId != body.end() && !clientRecordId->is_null() &&
      (!clientRecordId->is_string() || clientRecordId->get<std::string>().empty() ||
       characterCount(clientRecordId->get<std::string>()) > 200)) {
    return "clientRecordId must be a text of 1 to 200 characters";
  }
  return std::nullopt;
}

// A record as served: the columns a route reads, and its body text. The stored JSON columns go
// into that text as stored, never parsed, so a value the JSON library cannot hold (1e400) is
// served as it is rather than failing the listing.
struct Record {
  std::string id;
  std::string text;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  bool isDeleted = false;
};

// Which record each client-made id created, per account: a create that repeats one is answered
// with that record instead of storing the project again. A raw body, stored through the
// controls, replaces the record's own fields in what is served; an exact one is all that is
// served.
constexpr const char* kClientIdSchema = R"sql(
CREATE TABLE IF NOT EXISTS drive_history_client_ids (
  user_id TEXT NOT NULL, client_record_id TEXT NOT NULL, id TEXT NOT NULL,
  PRIMARY KEY (user_id, client_record_id));
CREATE TABLE IF NOT EXISTS drive_history_raw (
  user_id TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL, PRIMARY KEY (user_id, id));
CREATE TABLE IF NOT EXISTS drive_history_raw_exact (
  user_id TEXT NOT NULL, id TEXT NOT NULL, PRIMARY KEY (user_id, id));
)sql";

constexpr const char* kRecordColumns =
    "SELECT id, name, description, drive_type, solution_type, selected_belt, energy, inputs, "
    "created_at, updated_at, is_deleted, (SELECT c.client_record_id FROM "
    "drive_history_client_ids c WHERE c.user_id = drive_history.user_id AND c.id = "
    "drive_history.id), (SELECT r.body FROM drive_history_raw r WHERE r.user_id = "
    "drive_history.user_id AND r.id = drive_history.id), EXISTS (SELECT 1 FROM "
    "drive_history_raw_exact e WHERE e.user_id = drive_history.user_id AND e.id = "
    "drive_history.id) FROM drive_history";

// The members of a JSON object text without its braces (empty for "{}"); nullopt for a text
// that is no object.
std::optional<std::string> objectMembers(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  if (first == std::string::npos || text[first] != '{' || text[last] != '}' || last == first) {
    return std::nullopt;
  }
  std::string inner = text.substr(first + 1, last - first - 1);
  if (inner.find_first_not_of(" \t\r\n") == std::string::npos) inner.clear();
  return inner;
}

// A stored raw body as served: as stored, followed by the service's own id and time, and its
// deletion mark once deleted (a reader takes the last of repeated members). A body that is no
// object is served exactly as stored.
std::string rawText(const std::string& raw, const Record& r) {
  const auto members = objectMembers(raw);
  if (!members) return raw;
  Json own;
  own["historyId"] = r.id;
  own["lastModificationDate"] = r.updatedAt;
  if (r.isDeleted) own["isDeleted"] = true;
  const auto ownMembers = objectMembers(own.dump());
  return "{" + *members + (members->empty() ? "" : ",") + *ownMembers + "}";
}

Record readRecord(const SqliteStatement& stmt) {
  Record r;
  r.id = stmt.text(0);
  r.createdAt = stmt.integer(8);
  r.updatedAt = stmt.integer(9);
  r.isDeleted = stmt.integer(10) != 0;
  if (const auto raw = stmt.optionalText(12)) {
    r.text = stmt.integer(13) != 0 ? *raw : rawText(*raw, r);
    return r;
  }
  Json j;
  j["historyId"] = r.id;
  j["name"] = stmt.text(1);
  if (const auto description = stmt.optionalText(2)) {
    j["description"] = *description;
  }
  j["solutionType"] = stmt.text(4);
  j["driveType"] = stmt.text(3);
  j["dateOfCreation"] = r.createdAt;
  j["lastModificationDate"] = r.updatedAt;
  j["isDeleted"] = r.isDeleted;
  if (const auto clientRecordId = stmt.optionalText(11)) {
    j["clientRecordId"] = *clientRecordId;
  }
  const auto energy = stmt.optionalText(6);
  r.text = "{" + *objectMembers(j.dump()) + ",\"selectedBelt\":" + stmt.text(5) +
           ",\"energySavingsInput\":" + (energy ? *energy : std::string("null")) +
           ",\"driveDesignInputs\":" + stmt.text(7) + "}";
  return r;
}

void sendRecordText(httplib::Response& res, const std::string& text) {
  res.status = 200;
  res.set_content(text, "application/json");
}

// Opaque cursor: the listing's own updatedSince and deleted filter plus the last position,
// tagged so that only cursors this state issued are accepted.
struct Cursor {
  std::int64_t since = 0;
  std::string deleted;
  std::int64_t lastTime = -1;
  std::string lastId;
};

std::string encodeCursor(const Emulator& em, const Cursor& c) {
  Json j;
  j["s"] = c.since;
  j["d"] = c.deleted;
  j["t"] = c.lastTime;
  j["i"] = c.lastId;
  const std::string payload = base64UrlEncode(j.dump());
  return payload + "." + em.tag(payload);
}

std::optional<Cursor> decodeCursor(const Emulator& em, const std::string& text) {
  const auto dot = text.find('.');
  if (dot == std::string::npos) {
    return std::nullopt;
  }
  const std::string payload = text.substr(0, dot);
  if (!constantTimeEquals(text.substr(dot + 1), em.tag(payload))) {
    return std::nullopt;
  }
  const auto decoded = base64UrlDecode(payload);
  if (!decoded) {
    return std::nullopt;
  }
  const Json j = Json::parse(*decoded, nullptr, false);
  if (!j.is_object() || !j.contains("s") || !j["s"].is_number_integer() || !j.contains("t") ||
      !j["t"].is_number_integer() || !j.contains("i") || !j["i"].is_string() || !j.contains("d") ||
      !j["d"].is_string()) {
    return std::nullopt;
  }
  return Cursor{j["s"].get<std::int64_t>(), j["d"].get<std::string>(), j["t"].get<std::int64_t>(),
                j["i"].get<std::string>()};
}

void list(Emulator& em, const httplib::Request& req, httplib::Response& res,
          const TokenClaims& claims) {
  std::int64_t limit = 100;
  if (req.has_param("limit")) {
    const auto value = parseInteger(req.get_param_value("limit"));
    if (!value || *value < 1 || *value > kMaxLimit) {
      sendError(res, 400, "SRV_10400", "invalid limit", "limit must be from 1 to 1000");
      return;
    }
    limit = *value;
  }
  Cursor cursor;
  if (req.has_param("offset") && !req.get_param_value("offset").empty()) {
    // A later page: the cursor carries the original query, whatever updatedSince says now.
    const auto decoded = decodeCursor(em, req.get_param_value("offset"));
    if (!decoded) {
      sendError(res, 400, "SRV_10400", "invalid offset", "offset is not a cursor of this service");
      return;
    }
    cursor = *decoded;
  } else {
    if (req.has_param("updatedSince")) {
      const auto value = parseInteger(req.get_param_value("updatedSince"));
      if (!value || *value < 0) {
        sendError(res, 400, "SRV_10400", "invalid updatedSince",
                  "updatedSince must be whole seconds since 1970");
        return;
      }
      cursor.since = *value;
    }
    cursor.deleted = req.has_param("deleted") ? req.get_param_value("deleted") : "false";
  }
  int deletedMin = 0;
  int deletedMax = 0;
  if (cursor.deleted == "true:false" || cursor.deleted == "false:true") {
    deletedMax = 1;
  } else if (cursor.deleted == "true") {
    deletedMin = deletedMax = 1;
  } else if (cursor.deleted != "false") {
    sendError(res, 400, "SRV_10400", "invalid deleted filter",
              "deleted must be true, false or true:false");
    return;
  }
  auto stmt =
      em.db().prepare((std::string(kRecordColumns) +
                       " WHERE user_id = ? AND updated_at >= ? AND is_deleted BETWEEN ? AND ? "
                       "AND (updated_at > ? OR (updated_at = ? AND id > ?)) "
                       "ORDER BY updated_at, id LIMIT ?")
                          .c_str());
  stmt.bind(1, claims.subject)
      .bind(2, cursor.since)
      .bind(3, deletedMin)
      .bind(4, deletedMax)
      .bind(5, cursor.lastTime)
      .bind(6, cursor.lastTime)
      .bind(7, cursor.lastId)
      .bind(8, limit + 1);
  std::string data;
  std::int64_t count = 0;
  std::int64_t rows = 0;
  bool more = false;
  Cursor next = cursor;
  while (stmt.step()) {
    if (rows == limit) {
      more = true;
      break;
    }
    const Record record = readRecord(stmt);
    data += (data.empty() ? "" : ",") + record.text;
    ++count;
    next.lastTime = record.updatedAt;
    next.lastId = record.id;
    ++rows;
  }
  if (em.faults().malformedRecord()) {
    Json bad;
    bad["historyId"] = "malformed-record";
    bad["name"] = "Malformed";
    bad["selectedBelt"] = Json::array({"not-a-belt"});
    bad["dateOfCreation"] = "yesterday";
    bad["isDeleted"] = "no";
    bad["driveDesignInputs"] = "not an object";
    data += (data.empty() ? "" : ",") + bad.dump();
    ++count;
  }
  std::string nextText = more ? encodeCursor(em, next) : "";
  if (em.faults().repeatingNext()) {
    Cursor first;
    first.since = cursor.since;
    first.deleted = cursor.deleted;
    nextText = encodeCursor(em, first);
  }
  const Json pagination = {{"next", nextText},
                           {"prev", ""},
                           {"limit", limit},
                           {"offset", req.has_param("offset") ? req.get_param_value("offset") : ""},
                           {"count", count}};
  // Assembled as text: each record is served as stored.
  sendRecordText(res, "{\"data\":[" + data + "],\"pagination\":" + pagination.dump() + "}");
}

std::optional<Record> findRecord(Emulator& em, const std::string& userId, const std::string& id) {
  auto stmt =
      em.db().prepare((std::string(kRecordColumns) + " WHERE user_id = ? AND id = ?").c_str());
  if (!stmt.bind(1, userId).bind(2, id).step()) {
    return std::nullopt;
  }
  return readRecord(stmt);
}

void sendNotFound(httplib::Response& res) {
  sendError(res, 404, "SRV_10404", "Not found", "no such drive-history record");
}

void storeRawRecord(Emulator& em, const httplib::Request& req, httplib::Response& res,
                    const std::string& body) {
  const std::string email = lowerCase(trim(req.get_param_value("email")));
  auto user = em.db().prepare("SELECT id FROM users WHERE email = ?");
  if (!user.bind(1, email).step()) {
    throw std::invalid_argument("no user with that e-mail address");
  }
  const std::string userId = user.text(0);
  const std::string id = req.has_param("historyId") ? req.get_param_value("historyId") : randomId();
  if (id.empty() || id.find('/') != std::string::npos) {
    throw std::invalid_argument("historyId must be a text without '/'");
  }
  const std::string exact = req.has_param("exact") ? req.get_param_value("exact") : "false";
  if (exact != "true" && exact != "false") {
    throw std::invalid_argument("exact must be true or false");
  }
  const std::int64_t now = em.clock().now();
  if (findRecord(em, userId, id)) {
    em.db()
        .prepare("UPDATE drive_history SET updated_at = ? WHERE user_id = ? AND id = ?")
        .bind(1, now)
        .bind(2, userId)
        .bind(3, id)
        .run();
  } else {
    em.db()
        .prepare(
            "INSERT INTO drive_history (id, user_id, name, drive_type, solution_type, "
            "selected_belt, inputs, created_at, updated_at, is_deleted) VALUES (?, ?, '', '', '', "
            "'[]', '{}', ?, ?, 0)")
        .bind(1, id)
        .bind(2, userId)
        .bind(3, now)
        .bind(4, now)
        .run();
  }
  em.db()
      .prepare("INSERT OR REPLACE INTO drive_history_raw (user_id, id, body) VALUES (?, ?, ?)")
      .bind(1, userId)
      .bind(2, id)
      .bind(3, body)
      .run();
  em.db()
      .prepare(exact == "true"
                   ? "INSERT OR REPLACE INTO drive_history_raw_exact (user_id, id) VALUES (?, ?)"
                   : "DELETE FROM drive_history_raw_exact WHERE user_id = ? AND id = ?")
      .bind(1, userId)
      .bind(2, id)
      .run();
  sendJson(res, 200, Json{{"historyId", id}});
}

}  // namespace

void registerDriveHistoryRoutes(Emulator& em) {
  em.db().exec(kClientIdSchema);
  auto& svr = em.server();
  svr.Get(kCollection,
          userRoute(em, [&em](const httplib::Request& req, httplib::Response& res,
                              const TokenClaims& claims) { list(em, req, res, claims); }));

  svr.Get(std::string(kCollection) + "/+([^/]+)",
          userRoute(em, [&em](const httplib::Request& req, httplib::Response& res,
                              const TokenClaims& claims) {
            const auto record = findRecord(em, claims.subject, req.matches[1]);
            if (!record) {
              sendNotFound(res);
              return;
            }
            sendRecordText(res, record->text);
          }));

  svr.Post(kCollection, userBodyRoute(em, [&em](const httplib::Request&, httplib::Response& res,
                                                const TokenClaims& claims, const Json& body) {
             // A repeat is recognised before the body is checked: a refusal of the body says
             // that nothing was ever stored under this id, which must stay true.
             const auto clientRecordId = textMember(body, "clientRecordId");
             if (clientRecordId) {
               // A repeat of a create this account already made: the first one stands.
               auto known = em.db().prepare(
                   "SELECT id FROM drive_history_client_ids WHERE user_id = ? AND "
                   "client_record_id = ?");
               if (known.bind(1, claims.subject).bind(2, *clientRecordId).step()) {
                 const auto record = findRecord(em, claims.subject, known.text(0));
                 if (record) {
                   // Said plainly: the body sent now was not stored, and the record may have
                   // changed (or been deleted) since the first create.
                   Json answer;
                   answer["historyId"] = record->id;
                   answer["createdDate"] = record->createdAt;
                   answer["updatedDate"] = record->updatedAt;
                   answer["repeated"] = true;
                   sendJson(res, 200, answer);
                   return;
                 }
               }
             }
             if (const auto problem = invalidBody(body)) {
               sendError(res, 400, "SRV_10400", *problem);
               return;
             }
             const std::string id = randomId();
             const std::int64_t now = em.clock().now();
             auto insert = em.db().prepare(
                 "INSERT INTO drive_history (id, user_id, name, description, drive_type, "
                 "solution_type, selected_belt, energy, inputs, created_at, updated_at, "
                 "is_deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
             insert.bind(1, id)
                 .bind(2, claims.subject)
                 .bind(3, body.at("name").get<std::string>())
                 .bindNull(4)
                 .bind(5, body.at("driveType").get<std::string>())
                 .bind(6, body.at("solutionType").get<std::string>())
                 .bind(7, body.at("selectedBelt").dump())
                 .bindNull(8)
                 .bind(9, body.at("driveDesignInputs").dump())
                 .bind(10, now)
                 .bind(11, now);
             if (const auto d = textMember(body, "description")) {
               insert.bind(4, *d);
             }
             if (body.contains("energySavingsInput") && body.at("energySavingsInput").is_object()) {
               insert.bind(8, body.at("energySavingsInput").dump());
             }
             insert.run();
             if (clientRecordId) {
               em.db()
                   .prepare(
                       "INSERT OR REPLACE INTO drive_history_client_ids (user_id, "
                       "client_record_id, id) VALUES (?, ?, ?)")
                   .bind(1, claims.subject)
                   .bind(2, *clientRecordId)
                   .bind(3, id)
                   .run();
             }
             Json answer;
             answer["historyId"] = id;
             answer["createdDate"] = now;
             answer["updatedDate"] = now;
             answer["repeated"] = false;
             sendJson(res, 200, answer);
           }));

  svr.Put(std::string(kCollection) + "/+([^/]+)",
          userBodyRoute(em, [&em](const httplib::Request& req, httplib::Response& res,
                                  const TokenClaims& claims, const Json& body) {
            const std::string id = req.matches[1];
            const auto record = findRecord(em, claims.subject, id);
            if (!record || record->isDeleted) {
              sendNotFound(res);
              return;
            }
            if (const auto problem = invalidBody(body)) {
              sendError(res, 400, "SRV_10400", *problem);
              return;
            }
            const std::int64_t now = em.clock().now();
            auto update = em.db().prepare(
                "UPDATE drive_history SET name = ?, drive_type = ?, solution_type = ?, "
                "selected_belt = ?, energy = ?, inputs = ?, updated_at = ?, "
                "description = COALESCE(?, description) WHERE user_id = ? AND id = ?");
            update.bind(1, body.at("name").get<std::string>())
                .bind(2, body.at("driveType").get<std::string>())
                .bind(3, body.at("solutionType").get<std::string>())
                .bind(4, body.at("selectedBelt").dump())
                .bindNull(5)
                .bind(6, body.at("driveDesignInputs").dump())
                .bind(7, now)
                .bindNull(8)
                .bind(9, claims.subject)
                .bind(10, id);
            if (body.contains("energySavingsInput") && body.at("energySavingsInput").is_object()) {
              update.bind(5, body.at("energySavingsInput").dump());
            }
            if (const auto d = textMember(body, "description")) {
              update.bind(8, *d);
            }
            update.run();
            // The update's body is the record now.
            for (const char* sql : {"DELETE FROM drive_history_raw WHERE user_id = ? AND id = ?",
                                    "DELETE FROM drive_history_raw_exact WHERE user_id = ? AND "
                                    "id = ?"}) {
              em.db().prepare(sql).bind(1, claims.subject).bind(2, id).run();
            }
            Json answer;
            answer["driveSolutionId"] = id;
            answer["dateOfCreation"] = record->createdAt;
            answer["lastModificationDate"] = now;
            sendJson(res, 200, answer);
          }));

  // Stores a body exactly as given (JSON or not, any content type) as a record of the user with
  // that e-mail address, under the given historyId or a new one (replacing that record's body),
  // with a new modification time: a record no client could have made, listed and served like any
  // other. With "exact=true" it is served exactly as given, with no id, time or deletion mark
  // added. The body is read as it is, never as form fields.
  svr.Post("/_emulator/drive-history/raw",
           [&em](const httplib::Request& req, httplib::Response& res,
                 const httplib::ContentReader& read) {
             std::string body;
             const bool whole = read([&body](const char* data, std::size_t length) {
               body.append(data, length);
               return true;
             });
             if (!whole) {
               // Too large (413, set by the server) or cut short: nothing is stored.
               if (res.status < 400) res.status = 400;
               return;
             }
             em.control([&em, &body](const httplib::Request& r, httplib::Response& out) {
               storeRawRecord(em, r, out, body);
             })(req, res);
           });

  svr.Delete(std::string(kCollection) + "/+([^/]+)",
             userRoute(em, [&em](const httplib::Request& req, httplib::Response& res,
                                 const TokenClaims& claims) {
               const std::string id = req.matches[1];
               const auto record = findRecord(em, claims.subject, id);
               if (!record) {
                 sendNotFound(res);
                 return;
               }
               // Soft delete with a new modification time, so other devices' pulls see it.
               if (!record->isDeleted) {
                 em.db()
                     .prepare(
                         "UPDATE drive_history SET is_deleted = 1, updated_at = ? "
                         "WHERE user_id = ? AND id = ?")
                     .bind(1, em.clock().now())
                     .bind(2, claims.subject)
                     .bind(3, id)
                     .run();
               }
               Json answer;
               answer["message"] = "success";
               sendJson(res, 200, answer);
             }));
}

}  // namespace service_emulator
