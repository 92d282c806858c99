#include "app/state/app_state.h"

#include "belt_results/state/belt_result_cubit.h"
#include "drive_design/state/drive_design_cubit.h"
#include "service_factor/state/service_factor_cubit.h"

namespace quorvel {

AppState::AppState(std::unique_ptr<vyrd::VYRD> vyrd, std::unique_ptr<zelq::ZELQ> zelq,
                   std::unique_ptr<BeltDataFacade> quorvaneBeltData, AppEventsLogger* logger)
    : _vyrd(std::move(vyrd)),
      _zelq(std::move(zelq)),
      _quorvaneBeltData(std::move(quorvaneBeltData)),
      _logger(logger ? logger : &AppEventsLogger::instance()) {}

AppState::~AppState() = default;

void AppState::init(std::unique_ptr<SessionGateway> session) {
  _authProvider.set(std::make_unique<vyrd::AuthenticationRepo>(*_vyrd));
  // slot: UserRepoProvider, ProfileRepo.
  _quorvaneBeltDataSdkProvider.set(
      std::make_unique<QuorvaneBeltDataSdkProvider>(_quorvaneBeltData->shared()));
  _resultCalculator.set(
      std::make_unique<ProviderResultCalculator>(_quorvaneBeltDataSdkProvider.get()));
  // slot: DriveHistoryProvider.
  _driveDesignSpecRepo.set(std::make_unique<DriveDesignSpecRepo>());
  // slot: CookieConsentRepo, BeltResultRepo and DriveHistoryRepo, in this order.
  _loadingNotifier.set(std::make_unique<RouterLoadingNotifier>(true));
  if (!session) session = makeVyrdSessionGateway(*_vyrd);
  _routingBloc.set(std::make_unique<RoutingBloc>(std::move(session), _loadingNotifier.get()));
  // Belt selection: its initial lists come from the adapter now.
  _recentProjects.set(std::make_unique<RecentProjects>());
  _beltBloc.set(std::make_unique<BeltTypeSelectionBloc>(_recentProjects.get(),
                                                        _quorvaneBeltDataSdkProvider.get()));
  _beltSelectionLink.set(std::make_unique<BeltTypeSelectionLink>(_beltBloc.get()));
  // slot: CookieConsentCubit.
}

void AppState::getRepoProvider(ProviderScope& scope) {
  scope.add(Provider<vyrd::AuthenticationRepo>::existing(_authProvider.get()));
  // slot: UserRepoProvider, ProfileRepo.
  scope.add(Provider<QuorvaneBeltDataSdkProvider>::existing(_quorvaneBeltDataSdkProvider.get()));
  scope.add(Provider<DriveDesignSpecRepo>::existing(_driveDesignSpecRepo.get()));
  // slot: CookieConsentRepo, BeltResultRepo, DriveHistoryRepo.
}

void AppState::getBlocProvider(ProviderScope& scope) {
  // Created with the root: the session check starts at once.
  scope.add(Provider<RoutingBloc>::existing(_routingBloc.get()));
  _routingBloc.get().add(UpdateAuthStatus{});
  // slot: ProfileBloc.
  scope.add(Provider<BeltTypeSelectionBloc>::existing(_beltBloc.get()));
  scope.add(Provider<RecentProjects>::existing(_recentProjects.get()));
  scope.add(Provider<BeltSelectionLink>::existing(_beltSelectionLink.get()));
  // The design, results and service-factor holders are app-wide: the belt selection sets the
  // design up, the design screen edits it, the results screen calculates it, and leaving a
  // screen keeps what was entered.
  QuorvaneBeltDataSdkProvider* beltData = &_quorvaneBeltDataSdkProvider.get();
  scope.add(Provider<DriveDesignCubit>::lazy(
      [beltData] { return std::make_unique<DriveDesignCubit>(*beltData); }));
  scope.add(Provider<LayoutCubit>::lazy([] { return std::make_unique<LayoutCubit>(); }));
  BeltResultCalculator* calculator = &_resultCalculator.get();
  scope.add(Provider<BeltResultCubit>::lazy(
      [calculator] { return std::make_unique<BeltResultCubit>(*calculator); }));
  // slot: ForgotPasswordCubit, RegistrationBloc (lazy).
  scope.add(Provider<ServiceFactorCubit>::lazy(
      [beltData] { return std::make_unique<ServiceFactorCubit>(*beltData); }));
  // slot: CookieConsentCubit, DriveHistoryCubit (lazy).
}

}  // namespace quorvel
