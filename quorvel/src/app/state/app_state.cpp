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

  // Accounts: repositories, then the app-wide holders the account screens and the main frame
  // share.
  _userRepoProvider.set(std::make_unique<UserRepoProvider>(*_vyrd));
  _profileRepoProvider.set(std::make_unique<ProfileRepo>(*_vyrd));
  _cookieConsentRepo.set(std::make_unique<CookieConsentRepo>(*_vyrd));
  _registrationBloc.set(std::make_unique<RegistrationBloc>(_userRepoProvider.get()));
  _forgotPasswordCubit.set(std::make_unique<ForgotPasswordCubit>(_userRepoProvider.get()));
  _profileBloc.set(std::make_unique<ProfileBloc>(_profileRepoProvider.get()));
  _cookieConsentCubit.set(std::make_unique<CookieConsentCubit>(_cookieConsentRepo.get()));
}

void AppState::getRepoProvider(ProviderScope& scope) {
  scope.add(Provider<vyrd::AuthenticationRepo>::existing(_authProvider.get()));
  // slot: UserRepoProvider, ProfileRepo, QuorvaneBeltDataSdkProvider, DriveDesignSpecRepo,
  // CookieConsentRepo, BeltResultRepo, DriveHistoryRepo.
  scope.add(Provider<UserRepoProvider>::existing(_userRepoProvider.get()));
  scope.add(Provider<ProfileRepo>::existing(_profileRepoProvider.get()));
  scope.add(Provider<CookieConsentRepo>::existing(_cookieConsentRepo.get()));
}

void AppState::getBlocProvider(ProviderScope& scope) {
  // Created with the root: the session check starts at once.
  scope.add(Provider<RoutingBloc>::existing(_routingBloc.get()));
  _routingBloc.get().add(UpdateAuthStatus{});
  // slot: ProfileBloc, BeltTypeSelectionBloc, DriveDesignCubit (lazy).
  scope.add(Provider<LayoutCubit>::lazy([] { return std::make_unique<LayoutCubit>(); }));
  // slot: BeltResultCubit, ForgotPasswordCubit, RegistrationBloc, ServiceFactorCubit,
  // CookieConsentCubit, DriveHistoryCubit (lazy).
  scope.add(Provider<ProfileBloc>::existing(_profileBloc.get()));
  scope.add(Provider<ForgotPasswordCubit>::existing(_forgotPasswordCubit.get()));
  scope.add(Provider<RegistrationBloc>::existing(_registrationBloc.get()));
  scope.add(Provider<CookieConsentCubit>::existing(_cookieConsentCubit.get()));
}

}  // namespace quorvel
