#include "quorvel/logging/analytics_sender.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "quorvel/shared/settings/app_settings.h"
#include "vyrd/http/http_certificates.h"

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(lcAnalytics, "quorvel.analytics")

constexpr long kConnectTimeoutSeconds = 14;
constexpr long kTransferTimeoutSeconds = 29;

// Event names the collector keeps for itself.
const std::set<std::string>& reservedNames() {
  static const std::set<std::string> names = {
      "ad_activeview",
      "ad_click",
      "ad_exposure",
      "ad_impression",
      "ad_query",
      "ad_reward",
      "adunit_exposure",
      "app_background",
      "app_clear_data",
      "app_exception",
      "app_install",
      "app_remove",
      "app_store_refund",
      "app_store_subscription_cancel",
      "app_store_subscription_convert",
      "app_store_subscription_renew",
      "app_update",
      "app_upgrade",
      "dynamic_link_app_open",
      "dynamic_link_app_update",
      "dynamic_link_first_open",
      "error",
      "first_open",
      "first_visit",
      "in_app_purchase",
      "notification_dismiss",
      "notification_foreground",
      "notification_open",
      "notification_receive",
      "os_update",
      "screen_view",
      "session_start",
      "session_start_with_rollout",
      "user_engagement",
  };
  return names;
}

bool looksLikeCredential(const std::string& key) {
  std::string lower = key;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* word : {"token", "password", "secret", "api_key", "apikey"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

nlohmann::ordered_json toJson(const object_store::Value& value) {
  const auto& s = value.storage();
  if (const bool* b = std::get_if<bool>(&s)) return *b;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&s)) return *i;
  if (const double* d = std::get_if<double>(&s)) return *d;
  if (const std::string* t = std::get_if<std::string>(&s)) return *t;
  if (const auto* list = std::get_if<std::vector<std::int64_t>>(&s)) return *list;
  if (const auto* map = std::get_if<object_store::ValueMap>(&s)) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [k, v] : *map) out[k] = toJson(v);
    return out;
  }
  return nullptr;
}

std::string escape(CURL* curl, const std::string& text) {
  char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
  std::string out = escaped != nullptr ? escaped : "";
  curl_free(escaped);
  return out;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

}  // namespace

AnalyticsSenderConfig AnalyticsSenderConfig::fromSettings(
    const std::filesystem::path& preferencesFile) {
  AnalyticsSenderConfig config;
  config.collectorBaseUrl = AppSettings::text("/services/analytics/baseUrl");
  config.measurementId = AppSettings::text("/services/analytics/measurementId");
  config.apiSecret = AppSettings::text("/services/analytics/apiSecret");
  QFile corporateRoot(QString::fromStdString(AppSettings::text("/tls/corporateRootPemFile")));
  if (corporateRoot.open(QIODevice::ReadOnly)) {
    config.trustedRootsPem =
        vyrd::HttpCertificates::trustedRootsPem(corporateRoot.readAll().toStdString());
  }
  config.preferencesFile = preferencesFile;
  config.acceptLanguage = QLocale::system().bcp47Name().toStdString();
  return config;
}

MeasurementProtocolSender::MeasurementProtocolSender(AnalyticsSenderConfig config)
    : config_(std::move(config)) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

MeasurementProtocolSender::~MeasurementProtocolSender() {
  stop();
  // Only posts that end at once are left: the one in flight was woken, the others see the stop.
  worker_.waitForDone();
  curl_global_cleanup();
}

void MeasurementProtocolSender::stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  if (inFlight_ != nullptr) curl_multi_wakeup(static_cast<CURLM*>(inFlight_));
}

bool MeasurementProtocolSender::isReservedName(const std::string& name) {
  return reservedNames().count(name) != 0;
}

std::string MeasurementProtocolSender::installationId() const {
  std::lock_guard lock(mutex_);
  return installationId_;
}

bool MeasurementProtocolSender::initialize() {
  // Installation id from the preferences file, created once.
  std::string id;
  QFile file(QString::fromStdString(config_.preferencesFile.string()));
  if (file.open(QIODevice::ReadOnly)) {
    const auto doc = QJsonDocument::fromJson(file.readAll());
    id = doc.object().value("userId").toString().toStdString();
    file.close();
  }
  if (id.empty()) {
    id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::error_code ec;
    std::filesystem::create_directories(config_.preferencesFile.parent_path(), ec);
    QJsonObject prefs;
    if (file.open(QIODevice::ReadOnly)) {
      prefs = QJsonDocument::fromJson(file.readAll()).object();
      file.close();
    }
    prefs.insert("userId", QString::fromStdString(id));
    QSaveFile out(QString::fromStdString(config_.preferencesFile.string()));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(prefs).toJson()) < 0 ||
        !out.commit()) {
      qCWarning(lcAnalytics) << "analytics stays off: the installation id cannot be stored";
      return false;
    }
  }
  if (config_.collectorBaseUrl.rfind("https://", 0) != 0 || config_.trustedRootsPem.empty()) {
    qCWarning(lcAnalytics) << "analytics stays off: no HTTPS collector with pinned roots";
    return false;
  }
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  collectUrl_ = config_.collectorBaseUrl +
                "mp/collect?measurement_id=" + escape(curl, config_.measurementId) +
                "&api_secret=" + escape(curl, config_.apiSecret);
  curl_easy_cleanup(curl);
  {
    std::lock_guard lock(mutex_);
    installationId_ = id;
    sessionStart_ = std::chrono::steady_clock::now();
    sessionId_ = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    enabled_ = true;
  }
  sendEvent("app_launch", {{"platform", "windows"}});
  return true;
}

void MeasurementProtocolSender::sendEvent(const std::string& name,
                                          const object_store::ValueMap& parameters) {
  if (isReservedName(name) || name.empty()) return;
  std::lock_guard lock(mutex_);
  if (!enabled_ || stopping_) return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - sessionStart_)
                           .count();
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  params["engagement_time_msec"] = elapsed;
  params["session_id"] = sessionId_;
  for (const auto& [key, value] : parameters) {
    if (!looksLikeCredential(key)) params[key] = toJson(value);
  }
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["client_id"] = "windows";
  body["user_id"] = installationId_;
  body["events"] = nlohmann::ordered_json::array({{{"name", name}, {"params", params}}});
  ++pending_;
  worker_.post([this, body = body.dump()] {
    (post(body) ? completed_ : failed_)++;
    std::vector<std::function<void()>> idle;
    {
      std::lock_guard done(mutex_);
      if (--pending_ == 0) idle.swap(idleListeners_);
    }
    for (auto& listener : idle) listener();
  });
}

void MeasurementProtocolSender::whenIdle(std::function<void()> idle) {
  {
    std::lock_guard lock(mutex_);
    if (pending_ != 0) {
      idleListeners_.push_back(std::move(idle));
      return;
    }
  }
  idle();
}

bool MeasurementProtocolSender::post(const std::string& body) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
  }
  CURLM* multi = curl_multi_init();
  CURL* curl = curl_easy_init();
  if (multi == nullptr || curl == nullptr) {
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    return false;
  }
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, ("Accept-Language: " + config_.acceptLanguage).c_str());
  curl_blob roots{const_cast<char*>(config_.trustedRootsPem.data()), config_.trustedRootsPem.size(),
                  CURL_BLOB_COPY};
  curl_easy_setopt(curl, CURLOPT_URL, collectUrl_.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &roots);
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  curl_multi_add_handle(multi, curl);
  {
    std::lock_guard lock(mutex_);
    inFlight_ = multi;
  }
  // Driven here rather than by curl_easy_perform, so that stop() can wake the wait at once.
  CURLcode rc = CURLE_ABORTED_BY_CALLBACK;
  bool abandoned = false;
  int running = 1;
  while (curl_multi_perform(multi, &running) == CURLM_OK && running != 0) {
    {
      std::lock_guard lock(mutex_);
      abandoned = stopping_;
    }
    if (abandoned || curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == curl) rc = message->data.result;
  }
  {
    std::lock_guard lock(mutex_);
    inFlight_ = nullptr;
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi, curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  curl_multi_cleanup(multi);
  if (abandoned) return false;
  if (rc != CURLE_OK || status < 200 || status > 299) {
    // Neither the URL (it carries the API secret) nor the body is printed.
    qCWarning(lcAnalytics) << "analytics post failed:"
                           << (rc != CURLE_OK ? curl_easy_strerror(rc) : "status") << status;
    return false;
  }
  return true;
}

}  // namespace quorvel
