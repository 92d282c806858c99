// Analytics collector: accepts measurement-protocol posts and keeps every one for tests.
#include "service_emulator/emulator.h"

namespace service_emulator {

void registerAnalyticsRoutes(Emulator& em) {
  em.server().Post(
      "/analytics/+mp/+collect",
      em.service(
          [&em](const httplib::Request& req, httplib::Response& res) {
            Json query = Json::object();
            for (const auto& [key, value] : req.params) {
              query[key] = value;
            }
            // The API secret is a credential: it is checked, never stored.
            const bool credentialsOk =
                req.get_param_value("measurement_id") == em.settings().measurementId &&
                req.get_param_value("api_secret") == em.settings().apiSecret;
            query.erase("api_secret");
            Json headers = Json::object();
            for (const char* name : {"Content-Type", "Accept-Language", "User-Agent"}) {
              if (req.has_header(name)) {
                headers[name] = req.get_header_value(name);
              }
            }
            // A refused post is recorded without its body, so that a stranger's posts cannot
            // grow the state.
            const Json body = credentialsOk ? parseBoundedJson(req.body) : Json();
            const bool wellFormed =
                body.is_object() && body.contains("events") && body["events"].is_array();
            const bool accepted = credentialsOk && wellFormed;
            em.db()
                .prepare(
                    "INSERT INTO analytics (received_at, query, headers, body, accepted) "
                    "VALUES (?, ?, ?, ?, ?)")
                .bind(1, em.clock().now())
                .bind(2, query.dump())
                .bind(3, headers.dump())
                .bind(4, credentialsOk ? req.body : std::string())
                .bind(5, accepted)
                .run();
            if (!credentialsOk) {
              sendError(res, 403, "EMU_403", "Unknown measurement id or API secret");
            } else if (!wellFormed) {
              sendError(res, 400, "EMU_400", "The body must be an object with an events array");
            } else {
              res.status = 204;
            }
          },
          /*requireAppClient=*/false));
}

}  // namespace service_emulator
