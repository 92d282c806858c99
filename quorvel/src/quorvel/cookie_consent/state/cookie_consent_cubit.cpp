#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>
#include <chrono>

#include "quorvel/shared/async/off_thread.h"

namespace quorvel {

using ConsentKind = CookieConsentState::Kind;

bool CookieConsentState::operator==(const CookieConsentState& o) const {
  if (kind != o.kind) return false;
  if (kind == ConsentKind::CookieConsentCheckRequestedState ||
      kind == ConsentKind::CookieConsentCreationRequestedState ||
      kind == ConsentKind::UnAuthorizeState) {
    return true;
  }
  return isSettingsDisplayed == o.isSettingsDisplayed &&
         isGoogleAnalyticsEnabled == o.isGoogleAnalyticsEnabled &&
         isGoogleGeneralEnabled == o.isGoogleGeneralEnabled &&
         isGoogleTagMangerEnabled == o.isGoogleTagMangerEnabled &&
         isConsentProvided == o.isConsentProvided;
}

namespace {
QCoro::Task<> oneSecond() {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(std::chrono::seconds(1));
  co_await timer;
}
}  // namespace

CookieConsentCubit::CookieConsentCubit(CookieConsentRepo& repo, Pause pause, QObject* parent)
    : Cubit(CookieConsentState::initial(), parent),
      _repo(repo),
      _pause(pause ? std::move(pause) : Pause(oneSecond)) {}

CookieConsentState CookieConsentCubit::copy() const {
  CookieConsentState next = state();
  next.kind = ConsentKind::CookieConsentState;
  return next;
}

void CookieConsentCubit::emitKind(ConsentKind kind, std::optional<bool> provided) {
  CookieConsentState next;
  next.kind = kind;
  next.isConsentProvided = provided;
  emitState(next);
}

QCoro::Task<> CookieConsentCubit::checkCookies() {
  emitKind(ConsentKind::CookieConsentCheckRequestedState);
  CookieConsentRepo* repo = &_repo;
  auto call = [repo] { return repo->getConsentOptions(); };
  const vyrd::ApiResult result = co_await offThread(this, call);
  auto pause = _pause;
  co_await guarded(this, pause());
  switch (result) {
    case vyrd::ApiResult::notFound:
      emitKind(ConsentKind::ShowCookieConsentState);
      break;
    case vyrd::ApiResult::success: {
      std::map<QString, QString> entries;
      for (const QString& piece : _repo.document.cookieText().split("; ")) {
        const QStringList parts = piece.split("=");
        if (parts.size() >= 2) entries[parts[0]] = parts[1];
      }
      CookieConsentState next;
      next.kind = ConsentKind::CookieConsentProvidedState;
      next.isGoogleAnalyticsEnabled = entries[CookieConsentRepo::kAnalytics] == "on";
      next.isGoogleGeneralEnabled = entries[CookieConsentRepo::kGeneral] == "on";
      next.isGoogleTagMangerEnabled = entries[CookieConsentRepo::kTagManager] == "on";
      next.isConsentProvided = true;
      emitState(next);
      break;
    }
    case vyrd::ApiResult::unauthorized:
      emitKind(ConsentKind::UnAuthorizeState);
      break;
    case vyrd::ApiResult::failure:
      emitKind(ConsentKind::CookieConsentProvidedState, false);
      break;
  }
}

QCoro::Task<> CookieConsentCubit::createCookies(bool analytics, bool general, bool tagManager) {
  CookieConsentState requested = state();
  requested.kind = ConsentKind::CookieConsentCreationRequestedState;
  requested.isConsentProvided.reset();
  emitState(requested);
  CookieConsentRepo* repo = &_repo;
  auto call = [repo, analytics, general, tagManager] {
    return repo->createCookie(analytics, general, tagManager);
  };
  const vyrd::ApiResult result = co_await offThread(this, call);
  if (result == vyrd::ApiResult::unauthorized) {
    emitKind(ConsentKind::UnAuthorizeState);
    co_return;
  }
  CookieConsentState next = state();
  next.kind = ConsentKind::CookieConsentCreatedState;
  next.isConsentProvided = true;
  emitState(next);
}

void CookieConsentCubit::showCookieSettings() {
  auto next = copy();
  next.isSettingsDisplayed = true;
  emitState(next);
}
void CookieConsentCubit::toggleGoogleAnalyticsSelection(bool on) {
  auto next = copy();
  next.isGoogleAnalyticsEnabled = on;
  emitState(next);
}
void CookieConsentCubit::toggleGoogleGeneralSelection(bool on) {
  auto next = copy();
  next.isGoogleGeneralEnabled = on;
  emitState(next);
}
void CookieConsentCubit::toggleGoogleTagManagerSelection(bool on) {
  auto next = copy();
  next.isGoogleTagMangerEnabled = on;
  emitState(next);
}
void CookieConsentCubit::clear() {
  emitState(CookieConsentState::initial());
}

}  // namespace quorvel
