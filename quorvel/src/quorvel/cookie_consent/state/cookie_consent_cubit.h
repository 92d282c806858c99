// The cookie-consent check after sign-in and the consent dialog's switches. One per process.
#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "quorvel/cookie_consent/repos/cookie_consent_repo.h"
#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

struct CookieConsentState {
  enum class Kind {
    CookieConsentState,
    CookieConsentCheckRequestedState,
    ShowCookieConsentState,
    CookieConsentProvidedState,
    CookieConsentCreationRequestedState,
    CookieConsentCreatedState,
    UnAuthorizeState,
  };
  Kind kind = Kind::CookieConsentState;
  bool isSettingsDisplayed = false;
  bool isGoogleAnalyticsEnabled = false;
  bool isGoogleGeneralEnabled = false;
  bool isGoogleTagMangerEnabled = false;
  std::optional<bool> isConsentProvided{};

  static CookieConsentState initial() { return {}; }
  bool is(Kind k) const { return kind == k; }
  // The request and lost-session states compare by their kind alone.
  bool operator==(const CookieConsentState& other) const;
};

class CookieConsentCubit : public Cubit<CookieConsentState> {
 public:
  // The pause between the consent answer and the check's outcome; one second in the
  // application, replaced by tests.
  using Pause = std::function<QCoro::Task<>()>;

  explicit CookieConsentCubit(CookieConsentRepo& repo, Pause pause = {}, QObject* parent = nullptr);

  QCoro::Task<> checkCookies();
  QCoro::Task<> createCookies(bool analytics, bool general, bool tagManager);
  void showCookieSettings();
  void toggleGoogleAnalyticsSelection(bool on);
  void toggleGoogleGeneralSelection(bool on);
  void toggleGoogleTagManagerSelection(bool on);
  void clear();

 private:
  CookieConsentState copy() const;
  void emitKind(CookieConsentState::Kind kind, std::optional<bool> provided = std::nullopt);

  CookieConsentRepo& _repo;
  Pause _pause;
};

}  // namespace quorvel
