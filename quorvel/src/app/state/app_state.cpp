#include "app/state/app_state.h"

#include "drive_history/providers/drive_history_provider.h"
#include "drive_history/repos/drive_history_repo.h"
#include "drive_history/repos/drive_history_service.h"
#include "drive_history/state/drive_history_cubit.h"
#include "zelq/zelq.h"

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

void AppState::initDriveHistory(std::unique_ptr<zelq::ZELQ> zelq,
                                std::function<object_store::Database&()> openDatabase) {
  if (_zelq) throw std::logic_error("application state member set twice");
  _zelq = std::move(zelq);
  _openHistoryDatabase = std::move(openDatabase);
}

DriveHistoryRepo& AppState::driveHistoryRepo() const {
  if (!_zelq) throw std::logic_error("application state member read before init");
  if (!_driveHistoryRepo) {
    // No user yet: the main layout switches the repository once a profile has loaded.
    _driveHistoryRepo =
        std::make_unique<DriveHistoryRepo>("", "", _openHistoryDatabase(), *_vyrd->store());
  }
  return *_driveHistoryRepo;
}

DriveHistoryProvider& AppState::driveHistoryProvider() const {
  if (!_zelq) throw std::logic_error("application state member read before init");
  if (!_driveHistoryProvider) {
    _driveHistoryProvider = std::make_unique<DriveHistoryProvider>(*_zelq, *_vyrd);
  }
  return *_driveHistoryProvider;
}

DriveHistoryService& AppState::driveHistoryService() const {
  if (!_driveHistoryService) {
    _driveHistoryService = std::make_unique<DriveHistoryService>(
        driveHistoryRepo(), driveHistoryProvider(), *_vyrd->store());
  }
  return *_driveHistoryService;
}

DriveHistoryCubit& AppState::driveHistoryCubit() const {
  if (!_driveHistoryCubit) {
    _driveHistoryCubit =
        std::make_unique<DriveHistoryCubit>(driveHistoryService(), *_vyrd->store());
  }
  return *_driveHistoryCubit;
}

void AppState::getRepoProvider(ProviderScope& scope) {
  scope.add(Provider<vyrd::AuthenticationRepo>::existing(_authProvider.get()));
  // slot: UserRepoProvider, ProfileRepo, QuorvaneBeltDataSdkProvider, DriveDesignSpecRepo,
  // CookieConsentRepo, BeltResultRepo, DriveHistoryRepo.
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
