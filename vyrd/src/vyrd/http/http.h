// The HTTP layer of the identity SDK: HTTPS only, trust limited to the six pinned roots, JSON
// bodies, the fixed "appClientId" header and the connect/send/receive timeouts. Thread-safe:
// requests may run on several threads at once and share the pooled connections. Headers that
// carry a token are passed per request and never kept on the client.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vyrd/utils/json_text.h"

namespace vyrd {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpTimeouts {
  std::chrono::milliseconds connect{std::chrono::seconds(60)};
  // Longest pause while the request is being sent.
  std::chrono::milliseconds send{std::chrono::seconds(14)};
  // Longest wait for the next bytes of the answer once the request is sent.
  std::chrono::milliseconds receive{std::chrono::seconds(29)};
  // Longest time one request may take from start to end, so that a peer sending a byte now
  // and then cannot keep it open.
  std::chrono::milliseconds total{std::chrono::seconds(120)};
};

// Largest answers read: service answers are JSON texts (a full page of saved projects stays
// well below this); only pictures are larger.
inline constexpr std::size_t kMaxJsonAnswerBytes = 8u << 20;
inline constexpr std::size_t kMaxPictureAnswerBytes = 32u << 20;

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;
  Json body;
};

// An answer as received: any status, the body's bytes undecoded.
struct RawHttpAnswer {
  long status = 0;
  HttpHeaders headers;
  std::string body;
};

// The address of one request and the form shown in errors, where the values inserted into
// the path are replaced by their names (a user id or secret name is no diagnostic).
struct RequestUrl {
  RequestUrl(std::string address) : url(address), shown(std::move(address)) {}  // NOLINT
  RequestUrl(const char* address) : RequestUrl(std::string(address)) {}         // NOLINT
  RequestUrl(std::string address, std::string shownAs)
      : url(std::move(address)), shown(std::move(shownAs)) {}
  std::string url;
  std::string shown;
};

// Base URL plus path pieces; values are percent-encoded so that each stays one path segment.
class UrlBuilder {
 public:
  explicit UrlBuilder(const std::string& baseUrl) : _url(baseUrl, baseUrl) {}
  UrlBuilder& text(std::string_view piece);
  UrlBuilder& param(std::string_view name, std::string_view value);
  RequestUrl build() const { return _url; }

 private:
  RequestUrl _url;
};

class HTTP {
 public:
  // Throws InvalidParameterException ("HTTP", "appClientId cannot be empty.") for an empty id,
  // and when the corporate root is not one PEM certificate.
  HTTP(const std::string& appClientId, const std::string& corporateRootPem,
       HttpTimeouts timeouts = {});
  ~HTTP();
  HTTP(const HTTP&) = delete;
  HTTP& operator=(const HTTP&) = delete;

  // An answer in 200-299 is returned; its body is the decoded JSON, wrapped as {"list": value}
  // when it is no JSON object (an array, a plain text, or nothing). Another status throws
  // HttpRequestError; a failure without an answer, or an answer over kMaxJsonAnswerBytes,
  // throws HttpTransportError.
  HttpResponse get(const RequestUrl& url, const HttpHeaders& extra = {}) const;
  HttpResponse post(const RequestUrl& url, const Json& body, const HttpHeaders& extra = {}) const;
  // As post, but the body is given as decoded and must be an object (else MalformedAnswerError).
  HttpResponse put(const RequestUrl& url, const Json& body, const HttpHeaders& extra = {}) const;
  // Raw bytes of a GET (a picture: up to kMaxPictureAnswerBytes), without the answer handling
  // above: an error status throws HttpTransportError of kind status.
  std::string getBytes(const std::string& url, const HttpHeaders& extra = {}) const;
  // The bare transport for another service's client over the same pinned trust, timeouts and
  // default headers: sends the method (with the body's bytes when given) and returns whatever
  // the service answered. Only a failure without an answer throws (HttpTransportError), and
  // so does an answer over kMaxJsonAnswerBytes.
  RawHttpAnswer send(const char* method, const std::string& url, const std::string* body,
                     const HttpHeaders& extra = {}) const;
  // Receives the bytes of an answer chunk by chunk.
  using BodySink = std::function<void(std::string_view)>;
  // As send, but the body of a 200-299 answer goes to `sink` as it arrives and is not kept (the
  // answer's body stays empty), whatever its size: the sink bounds what it holds. What the sink
  // throws ends the transfer and reaches the caller. Any other answer is read as send reads it.
  RawHttpAnswer sendStreamed(const char* method, const std::string& url, const std::string* body,
                             const HttpHeaders& extra, const BodySink& sink) const;

  // Ends this client's transfers in flight and refuses new ones (HttpTransportError of kind
  // connection): for the application's exit, so that no request keeps the process alive.
  // Thread-safe; cannot be undone.
  void abortTransfers() const;

  // The default headers every request carries: only "appClientId" (the JSON content type is
  // set per request, tokens are passed per request).
  const HttpHeaders& defaultHeaders() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace vyrd
