#include "app/state/app_state.h"

namespace quorvel {

AppState::AppState(std::unique_ptr<vyrd::VYRD> vyrd,
                   std::unique_ptr<BeltDataFacade> quorvaneBeltData)
    : _vyrd(std::move(vyrd)), _quorvaneBeltData(std::move(quorvaneBeltData)) {}

AppState::~AppState() = default;

void AppState::init(std::unique_ptr<SessionGateway> session) {
  _authProvider.set(std::make_unique<vyrd::AuthenticationRepo>(*_vyrd));
  // slot: UserRepoProvider, ProfileRepo, QuorvaneBeltDataSdkProvider, DriveHistoryProvider,
  // DriveDesignSpecRepo, CookieConsentRepo, BeltResultRepo and DriveHistoryRepo, in this order.
  _loadingNotifier.set(std::make_unique<RouterLoadingNotifier>(true));
  if (!session) session = makeVyrdSessionGateway(*_vyrd);
  _routingBloc.set(std::make_unique<RoutingBloc>(std::move(session), _loadingNotifier.get()));
  // slot: CookieConsentCubit, then BeltTypeSelectionBloc.
}

void AppState::getRepoProvider(ProviderScope& scope) {
  scope.add(Provider<vyrd::AuthenticationRepo>::existing(_authProvider.get()));
  // slot: UserRepoProvider, ProfileRepo, QuorvaneBeltDataSdkProvider, DriveDesignSpecRepo,
  // CookieConsentRepo, BeltResultRepo, DriveHistoryRepo.
  if (_beltResultRepo.isSet()) {
    scope.add(Provider<BeltResultRepo>::existing(_beltResultRepo.get()));
  }
}

void AppState::getBlocProvider(ProviderScope& scope) {
  // Created with the root: the session check starts at once.
  scope.add(Provider<RoutingBloc>::existing(_routingBloc.get()));
  _routingBloc.get().add(UpdateAuthStatus{});
  // slot: ProfileBloc, BeltTypeSelectionBloc, DriveDesignCubit (lazy).
  scope.add(Provider<LayoutCubit>::lazy([] { return std::make_unique<LayoutCubit>(); }));
  // slot: BeltResultCubit, ForgotPasswordCubit, RegistrationBloc, ServiceFactorCubit,
  // CookieConsentCubit, DriveHistoryCubit (lazy).
}

}  // namespace quorvel
