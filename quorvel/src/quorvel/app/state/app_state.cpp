#include "quorvel/app/state/app_state.h"

#include <QThreadPool>
#include <algorithm>

#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "zelq/zelq.h"

namespace quorvel {

namespace {
constexpr int kMinSharedPoolThreads = 8;
}  // namespace

AppState::AppState(std::unique_ptr<vyrd::VYRD> vyrd, std::unique_ptr<zelq::ZELQ> zelq,
                   std::unique_ptr<BeltDataFacade> quorvaneBeltData,
                   std::shared_ptr<AppEventsLogger> logger)
    : _vyrd(std::move(vyrd)),
      _zelq(std::move(zelq)),
      _quorvaneBeltData(std::move(quorvaneBeltData)),
      _logger(logger ? std::move(logger)
                     : std::make_shared<AppEventsLogger>(AppEventsLogger::Dependencies{})) {
  // Work on the shared pool may wait for this thread (the secure store answers here), while
  // Qt paints large areas on the same pool and waits for it: with as many threads as cores, two
  // waiting reads on a two-core machine would stall painting for good.
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(std::max(pool->maxThreadCount(), kMinSharedPoolThreads));
}

AppState::~AppState() = default;

void AppState::init(std::unique_ptr<SessionGateway> session) {
  _authProvider.set(std::make_unique<vyrd::AuthenticationRepo>(*_vyrd));
  _quorvaneBeltDataSdkProvider.set(_quorvaneBeltData->openDesignSession());
  _resultCalculator.set(
      std::make_unique<ProviderResultCalculator>(_quorvaneBeltDataSdkProvider.get()));
  _driveDesignSpecRepo.set(std::make_unique<DriveDesignSpecRepo>());
  _loadingNotifier.set(std::make_unique<RouterLoadingNotifier>(true));
  if (!session) session = makeVyrdSessionGateway(*_vyrd);
  _routingBloc.set(std::make_unique<RoutingBloc>(std::move(session), _loadingNotifier.get()));
  // Belt selection: its initial lists come from the adapter now.
  _recentProjects.set(std::make_unique<RecentProjects>());
  _beltBloc.set(std::make_unique<BeltTypeSelectionBloc>(_recentProjects.get(),
                                                        _quorvaneBeltDataSdkProvider.get()));
  _beltSelectionLink.set(std::make_unique<BeltTypeSelectionLink>(_beltBloc.get()));
  _historyLink.set(std::make_unique<DriveHistoryLink>(*this));
  _savedProjectHistory.set(std::make_unique<SavedProjectHistoryLink>(*this));

  // Accounts: repositories, then the app-wide holders the account screens and the main frame
  // share.
  _userRepoProvider.set(std::make_unique<UserRepoProvider>(*_vyrd));
  _profileRepoProvider.set(std::make_unique<ProfileRepo>(*_vyrd));
  _cookieConsentRepo.set(std::make_unique<CookieConsentRepo>(*_vyrd));
  AppEventsLogger* events = _logger.get();
  auto logEvent = [events](const std::string& name) { events->logEvent(name); };
  _registrationBloc.set(std::make_unique<RegistrationBloc>(_userRepoProvider.get(), logEvent));
  _forgotPasswordCubit.set(
      std::make_unique<ForgotPasswordCubit>(_userRepoProvider.get(), logEvent));
  _profileBloc.set(std::make_unique<ProfileBloc>(_profileRepoProvider.get(), _loader));
  _cookieConsentCubit.set(std::make_unique<CookieConsentCubit>(_cookieConsentRepo.get()));
}

void AppState::initDriveHistory(std::function<object_store::Database&()> openDatabase) {
  if (_openHistoryDatabase) throw std::logic_error("application state member set twice");
  _openHistoryDatabase = std::move(openDatabase);
}

DriveHistoryRepo& AppState::driveHistoryRepo() const {
  if (!hasDriveHistory()) throw std::logic_error("application state member read before init");
  if (!_driveHistoryRepo) {
    // No user yet: the main layout switches the repository once a profile has loaded.
    _driveHistoryRepo =
        std::make_unique<DriveHistoryRepo>("", "", _openHistoryDatabase(), *_vyrd->store());
  }
  return *_driveHistoryRepo;
}

DriveHistoryProvider& AppState::driveHistoryProvider() const {
  if (!hasDriveHistory()) throw std::logic_error("application state member read before init");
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
  scope.add(Provider<QuorvaneBeltDataSdkProvider>::existing(_quorvaneBeltDataSdkProvider.get()));
  scope.add(Provider<DriveDesignSpecRepo>::existing(_driveDesignSpecRepo.get()));
  scope.add(Provider<UserRepoProvider>::existing(_userRepoProvider.get()));
  scope.add(Provider<ProfileRepo>::existing(_profileRepoProvider.get()));
  scope.add(Provider<CookieConsentRepo>::existing(_cookieConsentRepo.get()));
  if (_beltResultRepo.isSet()) {
    scope.add(Provider<BeltResultRepo>::existing(_beltResultRepo.get()));
  }
  scope.add(Provider<BeltDataFacade>::existing(*_quorvaneBeltData));
  scope.add(Provider<SavedProjectHistory>::existing(_savedProjectHistory.get()));
  // Made at the first look-up: the history store opens with the first screen that needs it.
  if (hasDriveHistory()) {
    scope.add(Provider<DriveHistoryRepo>::existingLazily(
        [this]() -> DriveHistoryRepo& { return driveHistoryRepo(); }));
  }
  if (!_leftOut.names.empty()) scope.add(Provider<LeftOutParts>::existing(_leftOut));
}

void AppState::getBlocProvider(ProviderScope& scope) {
  // Created with the root: the session check starts at once.
  scope.add(Provider<RoutingBloc>::existing(_routingBloc.get()));
  _routingBloc.get().add(UpdateAuthStatus{});
  scope.add(Provider<BeltTypeSelectionBloc>::existing(_beltBloc.get()));
  scope.add(Provider<RecentProjects>::existing(_recentProjects.get()));
  scope.add(Provider<BeltSelectionLink>::existing(_beltSelectionLink.get()));
  scope.add(Provider<HistoryLink>::existing(_historyLink.get()));
  // The design, results and service-factor holders are app-wide: the belt selection sets the
  // design up, the design screen edits it, the results screen calculates it, and leaving a
  // screen keeps what was entered.
  QuorvaneBeltDataSdkProvider* beltData = &_quorvaneBeltDataSdkProvider.get();
  scope.add(Provider<DriveDesignCubit>::lazy(
      [beltData] { return std::make_unique<DriveDesignCubit>(*beltData); }));
  scope.add(Provider<LayoutCubit>::lazy([] { return std::make_unique<LayoutCubit>(); }));
  BeltResultCalculator* calculator = &_resultCalculator.get();
  if (_pdfRepo.isSet()) {
    if (!_reportSource.isSet()) {
      _reportSource.set(std::make_unique<ProviderReportSource>(*beltData));
    }
    ProviderReportSource* reports = &_reportSource.get();
    PdfRepo* pdf = &_pdfRepo.get();
    scope.add(Provider<BeltResultCubit>::lazy([calculator, reports, pdf] {
      return std::make_unique<BeltResultCubit>(*calculator, *reports, *pdf);
    }));
  } else {
    scope.add(Provider<BeltResultCubit>::lazy(
        [calculator] { return std::make_unique<BeltResultCubit>(*calculator); }));
  }
  scope.add(Provider<ServiceFactorCubit>::lazy(
      [beltData] { return std::make_unique<ServiceFactorCubit>(*beltData); }));
  scope.add(Provider<ProfileBloc>::existing(_profileBloc.get()));
  scope.add(Provider<ForgotPasswordCubit>::existing(_forgotPasswordCubit.get()));
  scope.add(Provider<RegistrationBloc>::existing(_registrationBloc.get()));
  scope.add(Provider<CookieConsentCubit>::existing(_cookieConsentCubit.get()));
  scope.add(Provider<DriveHistoryLink>::existing(_historyLink.get()));
  if (hasDriveHistory()) {
    scope.add(Provider<DriveHistoryCubit>::existingLazily(
        [this]() -> DriveHistoryCubit& { return driveHistoryCubit(); }));
  }
}

}  // namespace quorvel
