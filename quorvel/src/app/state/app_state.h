// The container start-up builds once: the facades, the repositories and the long-lived state
// holders, and the providers through which screens receive them.
//
// Members of features still being built are marked "slot": their repositories and holders are
// added here, in the documented order, when those features land.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

#include "layouts/state/layout_cubit.h"
#include "provider/authentication_repo.h"
#include "provider/belt_data_facade.h"
#include "routing/state/router_loading_notifier.h"
#include "routing/state/routing_bloc.h"
#include "shared/state/provider.h"
#include "vyrd/vyrd.h"

namespace zelq {
class ZELQ;
}
namespace object_store {
class Database;
}

namespace quorvel {

class DriveHistoryRepo;
class DriveHistoryProvider;
class DriveHistoryService;
class DriveHistoryCubit;

// A member that is set exactly once; reading it before that is an error.
template <typename T>
class SetOnce {
 public:
  void set(std::unique_ptr<T> value) {
    if (_value) throw std::logic_error("application state member set twice");
    _value = std::move(value);
  }
  T& get() const {
    if (!_value) throw std::logic_error("application state member read before init");
    return *_value;
  }
  bool isSet() const { return _value != nullptr; }

 private:
  std::unique_ptr<T> _value;
};

class AppState {
 public:
  // Takes the facades start-up created. The drive-history facade joins when its SDK lands.
  AppState(std::unique_ptr<vyrd::VYRD> vyrd, std::unique_ptr<BeltDataFacade> quorvaneBeltData);
  ~AppState();

  // Creates the repositories and holders, once. `session` replaces the routing holder's access
  // to the stored session (tests); null: the identity SDK's.
  void init(std::unique_ptr<SessionGateway> session = nullptr);

  vyrd::VYRD& vyrd() const { return *_vyrd; }
  BeltDataFacade& quorvaneBeltData() const { return *_quorvaneBeltData; }

  vyrd::AuthenticationRepo& authProvider() const { return _authProvider.get(); }
  // slot: userRepoProvider (registration), profileRepoProvider (profile),
  // quorvaneBeltDataSdkProvider and driveDesignSpecRepo (drive design), driveHistoryProvider and
  // driveHistoryRepo (drive history), cookieConsentRepo (cookie consent), beltResultRepo (results).
  RouterLoadingNotifier& loadingNotifier() const { return _loadingNotifier.get(); }
  RoutingBloc& routingBloc() const { return _routingBloc.get(); }
  // slot: beltBloc (belt selection), cookieConsentCubit (cookie consent).

  // Drive history: takes the drive-history SDK and the way to the object store (opened at the
  // first use, not at start-up). The repository, the service gateway, the synchronisation
  // service and the app-wide holder are made on first use and live as long as the state.
  void initDriveHistory(std::unique_ptr<zelq::ZELQ> zelq,
                        std::function<object_store::Database&()> openDatabase);
  bool hasDriveHistory() const { return _zelq != nullptr; }
  DriveHistoryRepo& driveHistoryRepo() const;
  DriveHistoryProvider& driveHistoryProvider() const;
  DriveHistoryService& driveHistoryService() const;
  DriveHistoryCubit& driveHistoryCubit() const;

  // The repositories, in their documented order (those that exist so far).
  void getRepoProvider(ProviderScope& scope);
  // The state holders; all but the routing holder are created at their first look-up.
  void getBlocProvider(ProviderScope& scope);

 private:
  std::unique_ptr<vyrd::VYRD> _vyrd;
  std::unique_ptr<BeltDataFacade> _quorvaneBeltData;
  SetOnce<vyrd::AuthenticationRepo> _authProvider;
  SetOnce<RouterLoadingNotifier> _loadingNotifier;
  SetOnce<RoutingBloc> _routingBloc;
  // Drive history (see initDriveHistory).
  std::unique_ptr<zelq::ZELQ> _zelq;
  std::function<object_store::Database&()> _openHistoryDatabase;
  mutable std::unique_ptr<DriveHistoryRepo> _driveHistoryRepo;
  mutable std::unique_ptr<DriveHistoryProvider> _driveHistoryProvider;
  mutable std::unique_ptr<DriveHistoryService> _driveHistoryService;
  mutable std::unique_ptr<DriveHistoryCubit> _driveHistoryCubit;
};

}  // namespace quorvel
