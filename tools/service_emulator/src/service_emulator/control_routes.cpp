// Test controls under /_emulator/ (loopback only): mail outbox, clock, fault switches,
// posted analytics events and profile pictures.
#include "service_emulator/crypto_util.h"
#include "service_emulator/emulator.h"

#include <stdexcept>

namespace service_emulator {
namespace {

Json outboxMessages(Emulator& em, const httplib::Request& req) {
  const std::string email = lowerCase(trim(req.get_param_value("email")));
  const std::string kind = req.get_param_value("kind");
  auto stmt = em.db().prepare(
      "SELECT id, email, kind, code, subject, body, sent_at FROM outbox "
      "WHERE (?1 = '' OR email = ?1) AND (?2 = '' OR kind = ?2) ORDER BY id");
  stmt.bind(1, email).bind(2, kind);
  Json messages = Json::array();
  while (stmt.step()) {
    Json m;
    m["id"] = stmt.integer(0);
    m["to"] = stmt.text(1);
    m["kind"] = stmt.text(2);
    m["code"] = stmt.text(3);
    m["subject"] = stmt.text(4);
    m["body"] = stmt.text(5);
    m["sentAt"] = stmt.integer(6);
    messages.push_back(m);
  }
  return messages;
}

std::int64_t integerMember(const Json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end() || !it->is_number_integer()) {
    throw std::invalid_argument(std::string(name) + " must be an integer");
  }
  return it->get<std::int64_t>();
}

Json parseControlBody(const httplib::Request& req) {
  Json body = req.body.empty() ? Json::object() : parseBoundedJson(req.body);
  if (!body.is_object()) {
    throw std::invalid_argument("the body must be a JSON object");
  }
  return body;
}

Json clockJson(Emulator& em) {
  Json j;
  j["now"] = em.clock().now();
  j["offset"] = em.clock().offset();
  j["frozen"] = em.clock().frozen();
  return j;
}

}  // namespace

void registerControlRoutes(Emulator& em) {
  auto& svr = em.server();
  svr.Get("/_emulator/health", em.control([](const httplib::Request&, httplib::Response& res) {
    sendJson(res, 200, Json{{"ok", true}});
  }));

  svr.Get("/_emulator/outbox",
          em.control([&em](const httplib::Request& req, httplib::Response& res) {
            sendJson(res, 200, Json{{"messages", outboxMessages(em, req)}});
          }));
  svr.Get("/_emulator/outbox/latest",
          em.control([&em](const httplib::Request& req, httplib::Response& res) {
            const Json messages = outboxMessages(em, req);
            if (messages.empty()) {
              sendError(res, 404, "EMU_404", "No such message");
              return;
            }
            sendJson(res, 200, messages.back());
          }));
  svr.Delete("/_emulator/outbox",
             em.control([&em](const httplib::Request&, httplib::Response& res) {
               em.db().exec("DELETE FROM outbox");
               sendJson(res, 200, Json{{"message", "success"}});
             }));

  svr.Get("/_emulator/clock", em.control([&em](const httplib::Request&, httplib::Response& res) {
    sendJson(res, 200, clockJson(em));
  }));
  svr.Post("/_emulator/clock",
           em.control([&em](const httplib::Request& req, httplib::Response& res) {
             const Json body = parseControlBody(req);
             if (body.contains("now")) {
               em.clock().set(integerMember(body, "now"));
             } else if (body.contains("advance")) {
               em.clock().advance(integerMember(body, "advance"));
             } else if (body.value("reset", false)) {
               em.clock().reset();
             } else {
               throw std::invalid_argument("give now, advance or reset");
             }
             sendJson(res, 200, clockJson(em));
           }));

  svr.Get("/_emulator/faults", em.control([&em](const httplib::Request&, httplib::Response& res) {
    sendJson(res, 200, em.faults().toJson());
  }));
  svr.Post("/_emulator/faults",
           em.control([&em](const httplib::Request& req, httplib::Response& res) {
             em.faults().update(parseControlBody(req));
             sendJson(res, 200, em.faults().toJson());
           }));
  svr.Delete("/_emulator/faults",
             em.control([&em](const httplib::Request&, httplib::Response& res) {
               em.faults().clear();
               sendJson(res, 200, em.faults().toJson());
             }));

  svr.Get("/_emulator/analytics",
          em.control([&em](const httplib::Request&, httplib::Response& res) {
            auto stmt = em.db().prepare(
                "SELECT received_at, query, headers, body, accepted FROM analytics ORDER BY id");
            Json posts = Json::array();
            while (stmt.step()) {
              Json p;
              p["receivedAt"] = stmt.integer(0);
              p["query"] = Json::parse(stmt.text(1));
              p["headers"] = Json::parse(stmt.text(2));
              const Json body = parseBoundedJson(stmt.text(3));
              p["body"] = body.is_discarded() ? Json(stmt.text(3)) : body;
              p["accepted"] = stmt.integer(4) != 0;
              posts.push_back(p);
            }
            sendJson(res, 200, Json{{"posts", posts}});
          }));
  svr.Delete("/_emulator/analytics",
             em.control([&em](const httplib::Request&, httplib::Response& res) {
               em.db().exec("DELETE FROM analytics");
               sendJson(res, 200, Json{{"message", "success"}});
             }));

  // Adds a profile picture for a user (the application has no upload): body = the bytes.
  svr.Post("/_emulator/images",
           em.control([&em](const httplib::Request& req, httplib::Response& res) {
             const std::string email = lowerCase(trim(req.get_param_value("email")));
             auto user = em.db().prepare("SELECT id FROM users WHERE email = ?");
             if (!user.bind(1, email).step()) {
               throw std::invalid_argument("no user with that e-mail address");
             }
             if (req.body.empty()) {
               throw std::invalid_argument("the body must hold the picture");
             }
             const std::string id = randomId();
             const std::string mime = req.has_header("Content-Type")
                                          ? req.get_header_value("Content-Type")
                                          : "application/octet-stream";
             em.db()
                 .prepare(
                     "INSERT INTO images (id, user_id, mime, data, created_at) "
                     "VALUES (?, ?, ?, ?, ?)")
                 .bind(1, id)
                 .bind(2, user.text(0))
                 .bind(3, mime)
                 .bindBlob(4, req.body)
                 .bind(5, em.clock().now())
                 .run();
             sendJson(res, 200, Json{{"imageId", id}});
           }));
}

}  // namespace service_emulator
