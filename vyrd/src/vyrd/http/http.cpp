#include "vyrd/http/http.h"

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "vyrd/errors/errors.h"
#include "vyrd/http/http_certificates.h"
#include "vyrd/utils/encoding.h"

namespace vyrd {

UrlBuilder& UrlBuilder::text(std::string_view piece) {
  _url.url += piece;
  _url.shown += piece;
  return *this;
}

UrlBuilder& UrlBuilder::param(std::string_view name, std::string_view value) {
  _url.url += encodePathSegment(value);
  // Appended piece by piece: GCC 12 at -O3 warns falsely on a concatenated temporary.
  _url.shown.append("{").append(name).append("}");
  return *this;
}

namespace {

using Clock = std::chrono::steady_clock;

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw std::runtime_error("HTTP: libcurl could not be initialised");
    }
  });
}

void checkHeaderText(const std::string& text) {
  if (text.find_first_of("\r\n") != std::string::npos) {
    throw std::invalid_argument("HTTP: header text with a line break");
  }
}

// Tracks the send and receive phases for their idle timeouts (libcurl only offers a connect
// timeout and a total one). The idle clock starts once the connection is ready, new or reused
// (a reused connection reports no connect time, so the pre-transfer time tells).
struct Transfer {
  HttpTimeouts timeouts;
  CURL* handle = nullptr;
  const std::atomic<bool>* abortAll = nullptr;
  bool ready = false;
  bool timedOut = false;
  bool aborted = false;
  curl_off_t lastUp = -1;
  curl_off_t lastDown = -1;
  Clock::time_point lastActivity;

  int progress(curl_off_t ultotal, curl_off_t ulnow, curl_off_t dlnow) {
    if (abortAll->load()) {
      aborted = true;
      return 1;
    }
    auto now = Clock::now();
    if (!ready) {
      curl_off_t preTransfer = 0;
      curl_easy_getinfo(handle, CURLINFO_PRETRANSFER_TIME_T, &preTransfer);
      if (preTransfer == 0 && ulnow == 0 && dlnow == 0) return 0;  // the connect timeout applies
      ready = true;
      lastUp = ulnow;
      lastDown = dlnow;
      lastActivity = now;
      return 0;
    }
    if (ulnow != lastUp || dlnow != lastDown) {
      lastUp = ulnow;
      lastDown = dlnow;
      lastActivity = now;
      return 0;
    }
    bool sending = ultotal > 0 && ulnow < ultotal;
    auto limit = sending ? timeouts.send : timeouts.receive;
    if (now - lastActivity > limit) {
      timedOut = true;
      return 1;
    }
    return 0;
  }
};

int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
               curl_off_t ulnow) {
  (void)dltotal;
  return static_cast<Transfer*>(user)->progress(ultotal, ulnow, dlnow);
}

// The answer's body, refused past its size limit (the transfer then ends with a write error).
// With a sink, the body of a 200-299 answer goes there instead, unbounded.
struct Body {
  std::string* text = nullptr;
  std::size_t limit = 0;
  bool tooLarge = false;
  CURL* handle = nullptr;
  const HTTP::BodySink* sink = nullptr;
  // Whether this answer's bytes go to the sink: decided at its first bytes, once the status is
  // known.
  int streamed = -1;
  std::exception_ptr sinkError;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t bytes = size * count;
  if (body->sink && body->streamed < 0) {
    long status = 0;
    curl_easy_getinfo(body->handle, CURLINFO_RESPONSE_CODE, &status);
    body->streamed = status >= 200 && status <= 299 ? 1 : 0;
  }
  if (body->streamed == 1) {
    // No exception may pass through libcurl: it is kept, and the transfer ends.
    try {
      (*body->sink)(std::string_view(data, bytes));
    } catch (...) {
      body->sinkError = std::current_exception();
      return 0;
    }
    return bytes;
  }
  if (bytes > body->limit - body->text->size()) {
    body->tooLarge = true;
    return 0;
  }
  body->text->append(data, bytes);
  return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  std::string line(data, size * count);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    auto trim = [](std::string s) {
      auto b = s.find_first_not_of(" \t\r\n");
      auto e = s.find_last_not_of(" \t\r\n");
      return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    static_cast<HttpHeaders*>(user)->emplace_back(trim(line.substr(0, colon)),
                                                  trim(line.substr(colon + 1)));
  }
  return size * count;
}

HttpTransportError::Kind kindOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpTransportError::Kind::timeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return HttpTransportError::Kind::connection;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return HttpTransportError::Kind::tls;
    default:
      return HttpTransportError::Kind::other;
  }
}

using RawAnswer = RawHttpAnswer;

TransfersEndedError abortedError(const char* method) {
  return TransfersEndedError(HttpTransportError::Kind::connection,
                             std::string("HTTP: ") + method + " ended: the application is closing");
}

// An answer nested too deeply is not parsed: tooDeep is set and null is given.
Json decodeBody(const std::string& text, bool& tooDeep) {
  tooDeep = nestedDeeperThan(text);
  if (text.empty() || tooDeep) return nullptr;
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return Json(text);
  return parsed;
}

}  // namespace

struct HTTP::Impl {
  HttpHeaders defaults;
  std::string trustedRoots;
  HttpTimeouts timeouts;
  std::atomic<bool> aborted{false};
  std::mutex poolMutex;
  // Idle handles keep their connections open for the next request.
  std::vector<CURL*> idle;

  ~Impl() {
    for (CURL* h : idle) curl_easy_cleanup(h);
  }

  CURL* acquire() {
    {
      std::lock_guard lock(poolMutex);
      if (!idle.empty()) {
        CURL* h = idle.back();
        idle.pop_back();
        curl_easy_reset(h);
        return h;
      }
    }
    CURL* h = curl_easy_init();
    if (!h) throw std::runtime_error("HTTP: libcurl handle could not be created");
    return h;
  }

  void release(CURL* h) {
    std::lock_guard lock(poolMutex);
    idle.push_back(h);
  }

  RawAnswer perform(const char* method, const std::string& url, const std::string* body,
                    const HttpHeaders& extra, std::size_t answerLimit = kMaxJsonAnswerBytes,
                    const BodySink* sink = nullptr) {
    CURL* h = acquire();
    struct Release {
      Impl* impl;
      CURL* h;
      curl_slist* list = nullptr;
      ~Release() {
        curl_slist_free_all(list);
        impl->release(h);
      }
    } guard{this, h};

    for (const auto& [name, value] : defaults) {
      guard.list = curl_slist_append(guard.list, (name + ": " + value).c_str());
    }
    guard.list = curl_slist_append(guard.list, "Content-Type: application/json");
    guard.list = curl_slist_append(guard.list, "Accept: application/json");
    for (const auto& [name, value] : extra) {
      checkHeaderText(name);
      checkHeaderText(value);
      guard.list = curl_slist_append(guard.list, (name + ": " + value).c_str());
    }

    RawAnswer answer;
    if (aborted.load()) throw abortedError(method);
    Transfer transfer{timeouts, h, &aborted, false, false, false, -1, -1, Clock::now()};
    Body answerBody{&answer.body, answerLimit, false, h, sink, -1, nullptr};
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_blob roots{const_cast<char*>(trustedRoots.data()), trustedRoots.size(), CURL_BLOB_COPY};

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // HTTPS only, verified against the six pinned roots and nothing else.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &roots);
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
    // A streamed answer has no size limit of its own (its sink bounds what it keeps); the body
    // of another status is still refused past the limit as it arrives.
    if (!sink) {
      curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(answerLimit));
    }
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, guard.list);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answerBody);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &answer.headers);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method);
    if (body) {
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->c_str());
    } else {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = curl_easy_perform(h);
    if (transfer.aborted) throw abortedError(method);
    if (answerBody.sinkError) std::rethrow_exception(answerBody.sinkError);
    if (answerBody.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      throw HttpTransportError(HttpTransportError::Kind::other,
                               std::string("HTTP: ") + method + " answer is larger than " +
                                   std::to_string(answerLimit >> 20) + " MiB");
    }
    if (code != CURLE_OK) {
      auto kind = transfer.timedOut ? HttpTransportError::Kind::timeout : kindOf(code);
      std::string text = std::string("HTTP: ") + method + " failed: " + curl_easy_strerror(code);
      if (errorText[0] != '\0') text += std::string(" (") + errorText + ")";
      if (transfer.timedOut) text += " (send or receive timeout)";
      throw HttpTransportError(kind, text);
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
  }

  HttpResponse request(const char* method, const RequestUrl& url, const Json* body,
                       const HttpHeaders& extra, bool wrapNonObject) {
    std::string text;
    if (body) text = body->dump();
    RawAnswer raw = perform(method, url.url, body ? &text : nullptr, extra);
    bool tooDeep = false;
    Json decoded = decodeBody(raw.body, tooDeep);
    if (raw.status < 200 || raw.status > 299) {
      throw HttpRequestError("HTTP", url.shown, method, raw.status, memberText(decoded, "message"),
                             memberText(decoded, "code"), memberText(decoded, "error"));
    }
    if (tooDeep) {
      throw MalformedAnswerError(std::string("HTTP: ") + method + " answer nests deeper than " +
                                 std::to_string(kMaxJsonDepth) + " levels");
    }
    if (!decoded.is_object()) {
      if (!wrapNonObject) throw MalformedAnswerError("HTTP: PUT answer is not a JSON object");
      decoded = Json{{"list", std::move(decoded)}};
    }
    return HttpResponse{raw.status, std::move(raw.headers), std::move(decoded)};
  }
};

HTTP::HTTP(const std::string& appClientId, const std::string& corporateRootPem,
           HttpTimeouts timeouts)
    : _impl(std::make_unique<Impl>()) {
  if (appClientId.empty()) {
    throw InvalidParameterException("HTTP", "appClientId cannot be empty.");
  }
  checkHeaderText(appClientId);
  initCurlOnce();
  _impl->defaults = {{"appClientId", appClientId}};
  _impl->trustedRoots = HttpCertificates::trustedRootsPem(corporateRootPem);
  _impl->timeouts = timeouts;
}

HTTP::~HTTP() = default;

HttpResponse HTTP::get(const RequestUrl& url, const HttpHeaders& extra) const {
  return _impl->request("GET", url, nullptr, extra, true);
}

HttpResponse HTTP::post(const RequestUrl& url, const Json& body, const HttpHeaders& extra) const {
  return _impl->request("POST", url, &body, extra, true);
}

HttpResponse HTTP::put(const RequestUrl& url, const Json& body, const HttpHeaders& extra) const {
  return _impl->request("PUT", url, &body, extra, false);
}

std::string HTTP::getBytes(const std::string& url, const HttpHeaders& extra) const {
  RawAnswer raw = _impl->perform("GET", url, nullptr, extra, kMaxPictureAnswerBytes);
  if (raw.status < 200 || raw.status > 299) {
    throw HttpTransportError(HttpTransportError::Kind::status,
                             "HTTP: download answered with status " + std::to_string(raw.status),
                             raw.status);
  }
  return std::move(raw.body);
}

RawHttpAnswer HTTP::send(const char* method, const std::string& url, const std::string* body,
                         const HttpHeaders& extra) const {
  return _impl->perform(method, url, body, extra);
}

RawHttpAnswer HTTP::sendStreamed(const char* method, const std::string& url,
                                 const std::string* body, const HttpHeaders& extra,
                                 const BodySink& sink) const {
  return _impl->perform(method, url, body, extra, kMaxJsonAnswerBytes, &sink);
}

void HTTP::abortTransfers() const {
  _impl->aborted.store(true);
}

const HttpHeaders& HTTP::defaultHeaders() const {
  return _impl->defaults;
}

}  // namespace vyrd
