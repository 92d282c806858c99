/*
 * Requests go out through the identity SDK's transport, and their answers come back as JSON
 * objects or as this SDK's exceptions. The four verbs share one path: send, decode the body, judge
 * the status, then judge the shape. GET and POST wrap an answer that is no object, while PUT and
 * DELETE accept only an object or an empty body. The streamed GET leaves a successful body to the
 * caller's sink and returns the headers, from which answerTime can read the service's clock.
 */
#include "zelq/http.h"

#include <locale.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vyrd/errors/errors.h"  // the identity SDK's transport errors
#include "vyrd/utils/json_text.h"
#include "zelq/errors.h"

namespace zelq {

namespace {

bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The same JSON text with every number too large for a double put in quotes: the JSON library
// refuses the whole text for one such number, while as text it is one value of the wrong kind
// and costs only the record that holds it.
std::string quoteOverflowingNumbers(const std::string& text) {
  // A single pass that copies strings untouched and tests only numbers outside them:
  // {"a":1e999,"b":"1e999"} becomes {"a":"1e999","b":"1e999"}.
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (inString) {
      // An escaped character never ends the string. In "x\\" the second backslash clears the flag,
      // so the quote after it does close the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      out += c;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
      ++i;
      continue;
    }
    // A JSON number starts with a minus sign or a digit, so everything else, such as the letters
    // of true, is copied as it stands.
    if (c != '-' && (c < '0' || c > '9')) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isNumberChar(text[end])) ++end;
    const std::string token = text.substr(i, end - i);
    // Read in the "C" locale whatever the process's locale is, as the JSON library reads it.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod_l sets errno on failure but does not clear it, so an old ERANGE would otherwise
    // count. ERANGE is also reported for numbers too small, such as 1e-999; the isinf test keeps
    // those unquoted.
    errno = 0;
    const double value = strtod_l(token.c_str(), nullptr, cLocale);
    const bool overflows = errno == ERANGE && std::isinf(value);
    out += overflows ? "\"" + token + "\"" : token;
    i = end;
  }
  return out;
}

// An answer nested too deeply is not parsed: tooDeep is set and null is given.
Json decodeBody(const std::string& text, bool& empty, bool& tooDeep) {
  empty = text.find_first_not_of(" \t\r\n") == std::string::npos;
  tooDeep = vyrd::nestedDeeperThan(text);
  if (empty || tooDeep) return nullptr;
  Json parsed = parseAnswerJson(text);
  // A body that is no JSON becomes a JSON string, so an HTML error page still leads to an
  // HttpRequestError carrying the status instead of a parse failure.
  if (parsed.is_discarded()) return Json(text);
  return parsed;
}

}  // namespace

// The repair pass runs only after a plain parse has failed, so ordinary answers are not scanned
// twice. The result may still be discarded, which the caller has to test, since parsing does not
// throw here.
Json parseAnswerJson(const std::string& text) {
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) parsed = Json::parse(quoteOverflowingNumbers(text), nullptr, false);
  return parsed;
}

HTTP::HTTP(const std::string& appClientId, const std::string& corporateRootPem,
           vyrd::HttpTimeouts timeouts) {
  if (appClientId.empty()) {
    throw InvalidParameterException("HTTP", "appClientId cannot be empty.");
  }
  try {
    _transport = std::make_unique<vyrd::HTTP>(appClientId, corporateRootPem, timeouts);
  } catch (const vyrd::InvalidParameterException& e) {
    throw InvalidParameterException(e.thrower(), e.message());
  }
}

Json HTTP::request(const char* method, const std::string& url, const Json* body,
                   const Headers& extra, bool wrapNonObject) const {
  std::string text;
  if (body) text = body->dump();
  vyrd::RawHttpAnswer raw = _transport->send(method, url, body ? &text : nullptr, extra);
  bool empty = false;
  bool tooDeep = false;
  Json decoded = decodeBody(raw.body, empty, tooDeep);
  // The status is judged before the depth, so an error answer that nests too deeply is still
  // reported with its status.
  if (raw.status < 200 || raw.status > 299) {
    throw HttpRequestError("HTTP", url, method, raw.status, vyrd::memberText(decoded, "message"),
                           vyrd::memberText(decoded, "code"), vyrd::memberText(decoded, "error"));
  }
  if (tooDeep) {
    throw MalformedAnswerError(std::string("HTTP: ") + method + " answer nests deeper than " +
                               std::to_string(vyrd::kMaxJsonDepth) + " levels");
  }
  if (decoded.is_object()) return decoded;
  // A GET answer of [1,2] becomes {"list":[1,2]}, and an empty one {"list":null}. For PUT and
  // DELETE an empty body becomes {} and any other value that is no object throws.
  if (wrapNonObject) return Json{{"list", std::move(decoded)}};
  if (empty) return Json::object();
  throw MalformedAnswerError(std::string("HTTP: ") + method + " answer is not a JSON object");
}

Headers HTTP::getStreamed(const std::string& url, const Headers& extra,
                          const vyrd::HTTP::BodySink& sink) const {
  // On a status outside 200-299 the error texts are read from raw.body. On success nothing is
  // parsed or checked for depth here; that is left to whoever owns the sink.
  vyrd::RawHttpAnswer raw = _transport->sendStreamed("GET", url, nullptr, extra, sink);
  if (raw.status < 200 || raw.status > 299) {
    bool empty = false;
    bool tooDeep = false;
    const Json decoded = decodeBody(raw.body, empty, tooDeep);
    throw HttpRequestError("HTTP", url, "GET", raw.status, vyrd::memberText(decoded, "message"),
                           vyrd::memberText(decoded, "code"), vyrd::memberText(decoded, "error"));
  }
  return std::move(raw.headers);
}

Json HTTP::get(const std::string& url, const Headers& extra) const {
  return request("GET", url, nullptr, extra, true);
}

Json HTTP::post(const std::string& url, const Json& body, const Headers& extra) const {
  return request("POST", url, &body, extra, true);
}

Json HTTP::put(const std::string& url, const Json& body, const Headers& extra) const {
  return request("PUT", url, &body, extra, false);
}

Json HTTP::del(const std::string& url, const Headers& extra) const {
  return request("DELETE", url, nullptr, extra, false);
}

// The first Date header decides: if it does not fit the format the answer is empty, and later
// headers are not tried.
std::optional<std::int64_t> answerTime(const Headers& headers) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (const auto& [name, value] : headers) {
    bool isDate = name.size() == 4;
    for (std::size_t i = 0; isDate && i < 4; ++i) {
      // Setting bit 0x20 lowers an ASCII letter, so "Date" and "DATE" both match.
      isDate = (name[i] | 0x20) == "date"[i];
    }
    if (!isDate) continue;
    // "Www, DD Mon YYYY HH:MM:SS GMT": 29 characters in fixed places.
    const std::string_view text = value;
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
      return std::nullopt;
    }
    const auto number = [&text](std::size_t at, std::size_t length) -> std::int64_t {
      std::int64_t out = 0;
      for (std::size_t i = at; i < at + length; ++i) {
        // A character that is no digit gives -1, which the range tests below refuse for each
        // field.
        if (text[i] < '0' || text[i] > '9') return -1;
        out = out * 10 + (text[i] - '0');
      }
      return out;
    };
    int month = -1;
    for (int m = 0; m < 12; ++m) {
      if (text.substr(8, 3) == kMonths[m]) month = m;
    }
    bool knownDay = false;
    for (const char* day : kDays) knownDay |= text.substr(0, 3) == day;
    const std::int64_t day = number(5, 2);
    const std::int64_t year = number(12, 4);
    const std::int64_t hour = number(17, 2);
    const std::int64_t minute = number(20, 2);
    const std::int64_t second = number(23, 2);
    // Second 60 is let through for leap seconds and counts as the first second of the next minute.
    if (!knownDay || month < 0 || day < 1 || day > 31 || year < 1970 || hour > 23 || minute > 59 ||
        second > 60 || hour < 0 || minute < 0 || second < 0) {
      return std::nullopt;
    }
    // Days since the epoch of a civil date (proleptic Gregorian calendar).
    const std::int64_t y = year - (month < 2 ? 1 : 0);
    const std::int64_t era = y / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // Years are counted from March, so a leap day falls at the end of its year and the month
    // lengths follow one formula.
    const std::int64_t shifted = (month + 10) % 12;  // March is 0
    const std::int64_t dayOfYear = (153 * shifted + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 1 March of year 0 and 1
    // January 1970. For that January day y is 1969, era 4, yearOfEra 369 and dayOfYear 306, so
    // dayOfEra is 135080 and 584388 + 135080 - 719468 = 0.
    const std::int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
  }
  return std::nullopt;
}

std::string encodeQueryComponent(const std::string& value) {
  std::string out;
  // Works byte by byte, so a UTF-8 "é" becomes %C3%A9; unsigned char keeps such bytes from turning
  // negative in the format call. A space becomes '+' and a real plus sign %2B, so the two stay
  // distinct: "a b+c" gives "a+b%2Bc".
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace zelq
