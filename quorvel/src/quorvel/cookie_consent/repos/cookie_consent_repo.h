// The user's consent to the three optional cookie options at the identity service, and the
// three cookies kept in memory for the rest of the run.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vyrd/provider/api_result.h"
#include "vyrd/provider/vyrd_sdk_provider.h"
#include "vyrd/vyrd.h"

namespace quorvel {

// An in-memory cookie text: writing a cookie adds or replaces that one entry, an expiry in the
// past removes it; reading gives "name=value" pairs joined by "; ". Thread-safe.
class CookieStore {
 public:
  void write(const QString& cookie, const QDateTime& now);
  QString cookieText() const;

 private:
  mutable std::mutex _mutex;
  std::vector<std::pair<QString, QString>> _entries;
};

class CookieConsentRepo {
 public:
  static constexpr const char* kAnalytics = "GoogleAnalytics";
  static constexpr const char* kGeneral = "GoogleGeneral";
  static constexpr const char* kTagManager = "GoogleTagManager";

  explicit CookieConsentRepo(vyrd::VYRD& vyrd) : vyrd(vyrd), vyrdSdkProvider(vyrd) {}

  // Blocking; never throw.
  vyrd::ApiResult getConsentOptions();
  vyrd::ApiResult createCookie(bool analytics, bool general, bool tagManager);
  void setCookies(const QString& analytics, const QString& general, const QString& tagManager);
  void deleteCookies();

  // "yyyy-MM-dd hh:mm:ss.zzz" and the microseconds when not zero (never with Qt's clock).
  static QString formatExpiry(const QDateTime& time);

  vyrd::VYRD& vyrd;
  vyrd::VyrdSdkProvider vyrdSdkProvider;
  CookieStore document;
  // Option name -> id, in the order the names were first put in.
  std::vector<std::pair<std::string, std::string>> optionIds;

 private:
  void fillOptionIds();
  std::optional<std::string> optionId(const std::string& name) const;
  mutable std::mutex _mutex;
};

}  // namespace quorvel
