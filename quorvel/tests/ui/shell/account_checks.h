// The end of a running application state's account work: the main frame's consent check (with
// its one-second pause) and the pool's reads end before the state goes; a check cut off at exit
// would leave its coroutine behind. Waits on its own, so that it goes with either wait helper.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

#include "quorvel/app/state/app_state.h"
#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"

namespace quorvel::testing {

inline void awaitAccountChecks(AppState& state) {
  using Kind = CookieConsentState::Kind;
  const auto settled = [&] {
    const CookieConsentState& consent = state.cookieConsentCubit().state();
    return !consent.is(Kind::CookieConsentCheckRequestedState) &&
           !consent.is(Kind::CookieConsentCreationRequestedState) &&
           QThreadPool::globalInstance()->activeThreadCount() == 0;
  };
  QDeadlineTimer bound(60000);
  while (!settled() && !bound.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
}

}  // namespace quorvel::testing
