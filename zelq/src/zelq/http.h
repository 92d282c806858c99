// The drive-history SDK's HTTP client: the identity SDK's transport (HTTPS only, trust limited
// to the six pinned roots, connect/send/receive timeouts, the "appClientId" header, JSON
// content type) with this service's answer handling and error mapping. The token header is
// passed per request and never kept on the shared client, so overlapping calls each send the
// token stored when they started. Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "vyrd/http/http.h"  // the identity SDK's transport

namespace zelq {

using Json = nlohmann::ordered_json;
using Headers = vyrd::HttpHeaders;

class HTTP {
 public:
  // Throws InvalidParameterException ("HTTP", "appClientId cannot be empty.") for an empty id.
  HTTP(const std::string& appClientId, const std::string& corporateRootPem,
       vyrd::HttpTimeouts timeouts = {});

  // A 200-299 answer gives its decoded body. get and post hand on a body that is no JSON
  // object (an empty one included) as {"list": body}; put and delete take an object or an empty
  // body (given as an empty object), anything else throws MalformedAnswerError. Another status
  // throws HttpRequestError (thrower "HTTP", the url as given); a failure without an answer
  // throws the transport's own error unchanged.
  Json get(const std::string& url, const Headers& extra = {}) const;
  Json post(const std::string& url, const Json& body, const Headers& extra = {}) const;
  Json put(const std::string& url, const Json& body, const Headers& extra = {}) const;
  Json del(const std::string& url, const Headers& extra = {}) const;
  // A GET whose 200-299 answer is handed to `sink` chunk by chunk as it arrives, never held
  // whole: the sink reads it and bounds what it keeps. Gives the answer's headers. Another
  // status throws HttpRequestError as get does; what the sink throws reaches the caller.
  Headers getStreamed(const std::string& url, const Headers& extra,
                      const vyrd::HTTP::BodySink& sink) const;
  // Ends the transfers in flight and refuses new ones (the transport's own error): for exit.
  void abortTransfers() const { _transport->abortTransfers(); }

 private:
  Json request(const char* method, const std::string& url, const Json* body, const Headers& extra,
               bool wrapNonObject) const;
  std::unique_ptr<vyrd::HTTP> _transport;
};

// A JSON text as answers are read: a number too large for a double is taken as its text (one
// value of the wrong kind, costing only the record that holds it, where the JSON library would
// refuse the whole text); discarded when the text is no JSON or not UTF-8. The caller bounds the
// nesting first.
Json parseAnswerJson(const std::string& text);

// The service's time when it answered, from the answer's "Date" header (an HTTP date in its
// preferred form, "Sun, 06 Nov 1994 08:49:37 GMT"), in whole seconds since the epoch; none when
// the header is missing or in another form.
std::optional<std::int64_t> answerTime(const Headers& headers);

// Percent-encodes a query component: unreserved characters stay, a blank becomes "+", every
// other byte is %XX.
std::string encodeQueryComponent(const std::string& value);

}  // namespace zelq
