// The drive-history SDK's HTTP client: the identity SDK's transport (HTTPS only, trust limited
// to the six pinned roots, connect/send/receive timeouts, the "appClientId" header, JSON
// content type) with this service's answer handling and error mapping. The token header is
// passed per request and never kept on the shared client, so overlapping calls each send the
// token stored when they started. Thread-safe.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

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
  // Ends the transfers in flight and refuses new ones (the transport's own error): for exit.
  void abortTransfers() const { _transport->abortTransfers(); }

 private:
  Json request(const char* method, const std::string& url, const Json* body, const Headers& extra,
               bool wrapNonObject) const;
  std::unique_ptr<vyrd::HTTP> _transport;
};

// Percent-encodes a query component: unreserved characters stay, a blank becomes "+", every
// other byte is %XX.
std::string encodeQueryComponent(const std::string& value);

}  // namespace zelq
