// The main frame's links as its tests see them, and the journal of what a lost session resets:
// shared by the holder's tests without widgets and the frame's tests on screen.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "quorvel/app/state/app_state.h"
#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/state/provider.h"
#include "quorvel/shell/state/app_router.h"
#include "quorvel/shell/state/main_layout_links.h"

namespace quorvel::testing {

using Journal = std::vector<std::string>;

// The drive history as the frame sees it: a store that opens for a non-empty map; the real one
// needs the history service's store.
class FakeHistory : public HistoryLink {
 public:
  explicit FakeHistory(Journal& journal) : _journal(journal) {}

  bool isRepoInitialized() const override { return initialized; }
  bool isSyncing() const override { return false; }
  QCoro::Task<> initializeRepo(nlohmann::json profileMap) override {
    openedWith.push_back(profileMap);
    initialized = !profileMap.empty();
    co_return;
  }
  QCoro::Task<> loadNonDeletedRecords() override {
    ++listings;
    co_return;
  }
  QCoro::Task<> openAndSync(nlohmann::json profileMap) override {
    openedAndSynced.push_back(profileMap);
    co_return;
  }
  QCoro::Task<bool> hasUnSyncedRecords() override {
    ++unsyncedReads;
    co_return initialized&& pending;
  }
  void toggleBannerVisibilityStatus(bool visible) override { banner = visible; }
  void clear() override { _journal.push_back("history"); }
  void listenTokenExpired(QObject* context, std::function<void()> onExpired) override {
    _context = context;
    _expired = std::move(onExpired);
  }
  void reset() {
    initialized = pending = banner = false;
    listings = unsyncedReads = 0;
    openedWith.clear();
    openedAndSynced.clear();
  }
  // The holder publishes a state whose session expired.
  void expireToken() {
    if (_context && _expired) _expired();
  }

  bool initialized = false;
  bool pending = false;
  bool banner = false;
  int listings = 0;
  int unsyncedReads = 0;
  std::vector<nlohmann::json> openedWith;
  std::vector<nlohmann::json> openedAndSynced;

 private:
  Journal& _journal;
  QPointer<QObject> _context;
  std::function<void()> _expired;
};

class FakeBeltSelection : public BeltSelectionLink {
 public:
  explicit FakeBeltSelection(Journal& journal) : _journal(journal) {}
  void clearBeltSelection() override { _journal.push_back("beltSelection"); }

 private:
  Journal& _journal;
};

// Writes into `journal`, until stop(), each reset of the user's holders (the profile emptied,
// the design, the service factors, the consent) and every route the router takes.
class ResetJournal {
 public:
  ResetJournal(Journal& journal, ProfileBloc& profile, DriveDesignCubit& design,
               ServiceFactorCubit& factor, CookieConsentCubit& consent, AppRouter& router)
      : _journal(journal) {
    profile.listen(&_watch, [this](const ProfileState& s) {
      if (s.is(ProfileState::Kind::ProfileState) && s.firstName.isEmpty()) write("profile");
    });
    design.listen(&_watch, [this](const DriveDesignState&) { write("design"); });
    factor.listen(&_watch, [this](const ServiceFactorState&) { write("serviceFactor"); });
    consent.listen(&_watch, [this](const CookieConsentState& s) {
      if (s.is(CookieConsentState::Kind::CookieConsentState)) write("consent");
    });
    QObject::connect(&router, &AppRouter::currentChanged, &_watch,
                     [this, &router] { write("route:" + router.currentLocation().toStdString()); });
  }
  ResetJournal(const ResetJournal&) = delete;
  ResetJournal& operator=(const ResetJournal&) = delete;

  void stop() { _recording = false; }

  // What a lost session must leave: the resets in their order, the one whose own signal ended
  // the session (if any) last.
  static Journal expected(Journal inOrder, const char* signalling) {
    if (signalling) {
      std::erase(inOrder, std::string(signalling));
      inOrder.push_back(signalling);
    }
    return inOrder;
  }

 private:
  void write(std::string entry) {
    if (_recording) _journal.push_back(std::move(entry));
  }

  Journal& _journal;
  bool _recording = true;
  QObject _watch;
};

// What a main frame needs of the root that a test's own providers lack: the account holders and
// the catalogue facade of `state` (whose services nobody answers; offline, the frame asks
// nothing of them), the history and belt-selection links as the fakes above writing into
// `journal`, and the design and service-factor holders over the state's belt data. What the
// providers hold already stays.
inline void provideFrameParts(ProviderScope& providers, AppState& state, Journal& journal) {
  if (!providers.has<BeltDataFacade>()) {
    providers.add(Provider<BeltDataFacade>::existing(state.quorvaneBeltData()));
  }
  if (!providers.has<ProfileBloc>()) {
    providers.add(Provider<ProfileBloc>::existing(state.profileBloc()));
  }
  if (!providers.has<CookieConsentCubit>()) {
    providers.add(Provider<CookieConsentCubit>::existing(state.cookieConsentCubit()));
  }
  if (!providers.has<HistoryLink>()) {
    providers.add(Provider<HistoryLink>::owning(std::make_unique<FakeHistory>(journal)));
  }
  if (!providers.has<BeltSelectionLink>()) {
    providers.add(
        Provider<BeltSelectionLink>::owning(std::make_unique<FakeBeltSelection>(journal)));
  }
  QuorvaneBeltDataSdkProvider* beltData = &state.quorvaneBeltDataSdkProvider();
  if (!providers.has<DriveDesignCubit>()) {
    providers.add(Provider<DriveDesignCubit>::lazy(
        [beltData] { return std::make_unique<DriveDesignCubit>(*beltData); }));
  }
  if (!providers.has<ServiceFactorCubit>()) {
    providers.add(Provider<ServiceFactorCubit>::lazy(
        [beltData] { return std::make_unique<ServiceFactorCubit>(*beltData); }));
  }
}

}  // namespace quorvel::testing
