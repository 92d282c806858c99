#include "quorvel/cookie_consent/repos/cookie_consent_repo.h"

#include "vyrd/errors/errors.h"

namespace quorvel {

void CookieStore::write(const QString& cookie, const QDateTime& now) {
  const QStringList parts = cookie.split("; ");
  const QString pair = parts.value(0);
  const qsizetype eq = pair.indexOf('=');
  if (eq <= 0) return;
  const QString name = pair.left(eq);
  const QString value = pair.mid(eq + 1);
  bool expired = false;
  for (const QString& attribute : parts.mid(1)) {
    if (attribute.startsWith("expires=")) {
      const QDateTime expiry =
          QDateTime::fromString(attribute.mid(8).left(23), "yyyy-MM-dd hh:mm:ss.zzz");
      expired = expiry.isValid() && expiry <= now;
    }
  }
  std::lock_guard lock(_mutex);
  std::erase_if(_entries, [&](const auto& e) { return e.first == name; });
  if (!expired) _entries.emplace_back(name, value);
}

QString CookieStore::cookieText() const {
  std::lock_guard lock(_mutex);
  QStringList pieces;
  for (const auto& [name, value] : _entries) pieces << name + "=" + value;
  return pieces.join("; ");
}

QString CookieConsentRepo::formatExpiry(const QDateTime& time) {
  return time.toString("yyyy-MM-dd hh:mm:ss.zzz");
}

namespace {
const char* const kNames[] = {CookieConsentRepo::kAnalytics, CookieConsentRepo::kGeneral,
                              CookieConsentRepo::kTagManager};

vyrd::ApiResult mapFailure() {
  try {
    throw;
  } catch (const vyrd::UnauthorizedException&) {
    return vyrd::ApiResult::unauthorized;
  } catch (const vyrd::HttpRequestError& e) {
    if (e.statusCode == 401) return vyrd::ApiResult::unauthorized;
    if (e.statusCode == 404 && e.code == "SRV_10001") return vyrd::ApiResult::notFound;
    return vyrd::ApiResult::failure;
  } catch (...) {
    return vyrd::ApiResult::failure;
  }
}
}  // namespace

void CookieConsentRepo::fillOptionIds() {
  vyrd::ConsentOptionListRequest request;
  auto call = [&] { return vyrd.consentOptionManager().list(request); };
  const auto options = vyrdSdkProvider.handleApiCallBack(call);
  std::lock_guard lock(_mutex);
  for (const auto& option : options.list) {
    for (const char* name : kNames) {
      if (option.optionName != name) continue;
      auto it = std::find_if(optionIds.begin(), optionIds.end(),
                             [&](const auto& e) { return e.first == name; });
      if (it == optionIds.end()) {
        optionIds.emplace_back(name, option.optionId);
      } else {
        it->second = option.optionId;
      }
    }
  }
}

std::optional<std::string> CookieConsentRepo::optionId(const std::string& name) const {
  std::lock_guard lock(_mutex);
  for (const auto& [n, id] : optionIds) {
    if (n == name) return id;
  }
  return std::nullopt;
}

vyrd::ApiResult CookieConsentRepo::getConsentOptions() {
  try {
    const auto session = vyrd.authenticationManager().getAuthenticationStoreData();
    if (!session.userId) return vyrd::ApiResult::notFound;
    vyrd::UserConsentGetRequest request{session.userId};
    auto get = [&] { return vyrd.userConsentManger().get(request); };
    const auto consents = vyrdSdkProvider.handleApiCallBack(get);
    if (consents.empty()) return vyrd::ApiResult::notFound;
    fillOptionIds();
    deleteCookies();
    QString statuses[3];
    for (int i = 0; i < 3; ++i) {
      statuses[i] = "null";
      const auto id = optionId(kNames[i]);
      if (!id) continue;
      for (const auto& consent : consents) {
        if (consent.optionId == *id) {
          statuses[i] = QString::fromStdString(consent.status);
          break;
        }
      }
    }
    setCookies(statuses[0], statuses[1], statuses[2]);
    return vyrd::ApiResult::success;
  } catch (...) {
    return mapFailure();
  }
}

vyrd::ApiResult CookieConsentRepo::createCookie(bool analytics, bool general, bool tagManager) {
  try {
    bool empty = false;
    {
      std::lock_guard lock(_mutex);
      empty = optionIds.empty();
    }
    if (empty) fillOptionIds();
    vyrd::UserConsentCreateRequest request;
    {
      std::lock_guard lock(_mutex);
      for (const auto& [name, id] : optionIds) {
        const bool on = (name == kAnalytics && analytics) || (name == kGeneral && general) ||
                        (name == kTagManager && tagManager);
        request.data.push_back({id, 1, on ? "on" : "off"});
      }
    }
    auto create = [&] { return vyrd.userConsentManger().create(request); };
    vyrdSdkProvider.handleApiCallBack(create);
    deleteCookies();
    setCookies(analytics ? "on" : "off", general ? "on" : "off", tagManager ? "on" : "off");
    return vyrd::ApiResult::success;
  } catch (...) {
    return mapFailure();
  }
}

void CookieConsentRepo::setCookies(const QString& analytics, const QString& general,
                                   const QString& tagManager) {
  const QDateTime now = QDateTime::currentDateTime();
  const QString expiry = formatExpiry(now.addDays(90));
  const QString values[] = {analytics, general, tagManager};
  for (int i = 0; i < 3; ++i) {
    document.write(QString(kNames[i]) + "=" + values[i] + "; expires=" + expiry + "; path=/", now);
  }
}

void CookieConsentRepo::deleteCookies() {
  const QDateTime now = QDateTime::currentDateTime();
  const QString expiry = formatExpiry(QDateTime::fromMSecsSinceEpoch(0));
  for (const char* name : kNames) {
    document.write(QString(name) + "=; expires=" + expiry + "; path=/", now);
  }
}

}  // namespace quorvel
