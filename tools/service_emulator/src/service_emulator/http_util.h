#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace service_emulator {

using Json = nlohmann::ordered_json;

void sendJson(httplib::Response& res, int status, const Json& body);
// The services' error body: {"code", "message", "error"}.
void sendError(httplib::Response& res, int status, const std::string& code,
               const std::string& message, const std::string& error = "");

// Deepest nesting of arrays and objects read from a peer: deeper texts are refused before
// parsing, since writing such a value out again recurses once per level.
inline constexpr int kMaxJsonDepth = 64;

// The text parsed as JSON; discarded when it is no JSON or nests deeper than kMaxJsonDepth.
Json parseBoundedJson(const std::string& text);

// The request body as a JSON object; answers 400 and gives nullopt when it is not one.
std::optional<Json> jsonObjectBody(const httplib::Request& req, httplib::Response& res);

// A member's text: nullopt when absent, null or not a text.
std::optional<std::string> textMember(const Json& object, const char* name);

std::string isoTime(std::int64_t epochSeconds);
// The HTTP date of that second, in its preferred form ("Sun, 06 Nov 1994 08:49:37 GMT").
std::string httpDate(std::int64_t epochSeconds);
std::string lowerCase(std::string text);
std::string trim(const std::string& text);
bool isLoopbackAddress(const std::string& address);
bool isLoopbackHost(const std::string& hostHeader);

}  // namespace service_emulator
