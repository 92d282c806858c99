// The container start-up builds once: the facades, the repositories and the long-lived state
// holders, and the providers through which screens receive them.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "quorvel/app/state/drive_history_link.h"
#include "quorvel/app/state/saved_project_history_link.h"
#include "quorvel/belt_results/repos/belt_result_calculator.h"
#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/repos/provider_report_source.h"
#include "quorvel/belt_selection/state/belt_selection_link.h"
#include "quorvel/belt_selection/state/belt_type_selection_bloc.h"
#include "quorvel/cookie_consent/repos/cookie_consent_repo.h"
#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/dashboard/state/recent_projects.h"
#include "quorvel/drive_design/repos/drive_design_spec_repo.h"
#include "quorvel/logging/app_events_logger.h"
#include "quorvel/pdf/repos/pdf_repo.h"
#include "quorvel/profile/repos/profile_repo.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/provider/belt_data_facade.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"
#include "quorvel/routing/models/left_out_parts.h"
#include "quorvel/shared/state/loader_manager.h"
#include "quorvel/shared/state/provider.h"
#include "quorvel/shell/state/layout_cubit.h"
#include "quorvel/shell/state/router_loading_notifier.h"
#include "quorvel/shell/state/routing_bloc.h"
#include "quorvel/user/repos/user_repo_provider.h"
#include "quorvel/user/state/forgot_password_cubit.h"
#include "quorvel/user/state/registration_bloc.h"
#include "vyrd/provider/authentication_repo.h"
#include "vyrd/vyrd.h"
#include "zelq/zelq.h"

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
  // Takes the facades and the usage-event logger start-up created; without a logger (tests) the
  // state has one of its own that sends and keeps nothing.
  AppState(std::unique_ptr<vyrd::VYRD> vyrd, std::unique_ptr<zelq::ZELQ> zelq,
           std::unique_ptr<BeltDataFacade> quorvaneBeltData,
           std::shared_ptr<AppEventsLogger> logger = nullptr);
  ~AppState();

  // Creates the repositories and holders, once. `session` replaces the routing holder's access
  // to the stored session (tests); null: the identity SDK's.
  void init(std::unique_ptr<SessionGateway> session = nullptr);

  vyrd::VYRD& vyrd() const { return *_vyrd; }
  zelq::ZELQ& zelq() const { return *_zelq; }
  BeltDataFacade& quorvaneBeltData() const { return *_quorvaneBeltData; }
  // The usage-event logger every screen and holder reports to.
  AppEventsLogger& logger() const { return *_logger; }
  // The count behind the window's busy overlay.
  LoaderManager& loader() const { return _loader; }

  vyrd::AuthenticationRepo& authProvider() const { return _authProvider.get(); }
  QuorvaneBeltDataSdkProvider& quorvaneBeltDataSdkProvider() const {
    return _quorvaneBeltDataSdkProvider.get();
  }
  DriveDesignSpecRepo& driveDesignSpecRepo() const { return _driveDesignSpecRepo.get(); }
  // Made over the drive-history facade once start-up has it.
  void initBeltResultRepo(zelq::ZELQ& zelq) {
    _beltResultRepo.set(std::make_unique<BeltResultRepo>(zelq, *_vyrd));
  }
  BeltResultRepo& beltResultRepo() const { return _beltResultRepo.get(); }
  bool hasBeltResultRepo() const { return _beltResultRepo.isSet(); }
  RouterLoadingNotifier& loadingNotifier() const { return _loadingNotifier.get(); }
  RoutingBloc& routingBloc() const { return _routingBloc.get(); }
  // Belt selection and dashboard: the app-wide selection holder, and the recent projects it and
  // the dashboard read (the signed-in user's store is attached to them after sign-in).
  BeltTypeSelectionBloc& beltBloc() const { return _beltBloc.get(); }
  RecentProjects& recentProjects() const { return _recentProjects.get(); }

  // Accounts: the user, profile and consent repositories and the app-wide account holders.
  UserRepoProvider& userRepoProvider() const { return _userRepoProvider.get(); }
  ProfileRepo& profileRepoProvider() const { return _profileRepoProvider.get(); }
  CookieConsentRepo& cookieConsentRepo() const { return _cookieConsentRepo.get(); }
  RegistrationBloc& registrationBloc() const { return _registrationBloc.get(); }
  ForgotPasswordCubit& forgotPasswordCubit() const { return _forgotPasswordCubit.get(); }
  ProfileBloc& profileBloc() const { return _profileBloc.get(); }
  CookieConsentCubit& cookieConsentCubit() const { return _cookieConsentCubit.get(); }

  // Drive history: takes the way to the object store the history records live in; the service
  // side is the constructor's drive-history SDK. The repository, the service gateway, the
  // synchronisation service and the app-wide holder are made on first use and live as long as
  // the state.
  void initDriveHistory(std::function<object_store::Database&()> openDatabase);
  bool hasDriveHistory() const { return _zelq != nullptr && _openHistoryDatabase != nullptr; }
  DriveHistoryRepo& driveHistoryRepo() const;
  DriveHistoryProvider& driveHistoryProvider() const;
  DriveHistoryService& driveHistoryService() const;
  DriveHistoryCubit& driveHistoryCubit() const;
  // The main frame's link to the history holder (also the dashboard's recent projects).
  DriveHistoryLink& historyLink() const { return _historyLink.get(); }

  // Results: the save dialog's link to the history holder, and the report pages. The PDF
  // repository is drawn by the UI side, which hands it over before the holders are provided;
  // without it the results holder makes no reports.
  SavedProjectHistory& savedProjectHistory() const { return _savedProjectHistory.get(); }
  void setPdfRepo(std::unique_ptr<PdfRepo> repo) { _pdfRepo.set(std::move(repo)); }
  bool hasPdfRepo() const { return _pdfRepo.isSet(); }

  // Tests: parts the screens are composed without (see LeftOutParts), handed on with the
  // repositories. The application leaves nothing out.
  void leaveOutOfScreens(LeftOutParts parts) { _leftOut = std::move(parts); }

  // The repositories, in their documented order (those that exist so far).
  void getRepoProvider(ProviderScope& scope);
  // The state holders; all but the routing holder are created at their first look-up.
  void getBlocProvider(ProviderScope& scope);

 private:
  std::unique_ptr<vyrd::VYRD> _vyrd;
  std::unique_ptr<zelq::ZELQ> _zelq;
  std::unique_ptr<BeltDataFacade> _quorvaneBeltData;
  std::shared_ptr<AppEventsLogger> _logger;
  mutable LoaderManager _loader;
  SetOnce<vyrd::AuthenticationRepo> _authProvider;
  SetOnce<QuorvaneBeltDataSdkProvider> _quorvaneBeltDataSdkProvider;
  SetOnce<DriveDesignSpecRepo> _driveDesignSpecRepo;
  // The results holder's calculations: the adapter's worker-thread runs.
  SetOnce<ProviderResultCalculator> _resultCalculator;
  SetOnce<RouterLoadingNotifier> _loadingNotifier;
  SetOnce<RoutingBloc> _routingBloc;
  // Belt selection and dashboard.
  SetOnce<RecentProjects> _recentProjects;
  SetOnce<BeltTypeSelectionBloc> _beltBloc;
  // Accounts.
  SetOnce<UserRepoProvider> _userRepoProvider;
  SetOnce<ProfileRepo> _profileRepoProvider;
  SetOnce<CookieConsentRepo> _cookieConsentRepo;
  SetOnce<RegistrationBloc> _registrationBloc;
  SetOnce<ForgotPasswordCubit> _forgotPasswordCubit;
  SetOnce<ProfileBloc> _profileBloc;
  SetOnce<CookieConsentCubit> _cookieConsentCubit;
  SetOnce<BeltResultRepo> _beltResultRepo;
  SetOnce<BeltTypeSelectionLink> _beltSelectionLink;
  SetOnce<DriveHistoryLink> _historyLink;
  // Results.
  SetOnce<SavedProjectHistoryLink> _savedProjectHistory;
  SetOnce<PdfRepo> _pdfRepo;
  SetOnce<ProviderReportSource> _reportSource;
  // Drive history (see initDriveHistory).
  std::function<object_store::Database&()> _openHistoryDatabase;
  mutable std::unique_ptr<DriveHistoryRepo> _driveHistoryRepo;
  mutable std::unique_ptr<DriveHistoryProvider> _driveHistoryProvider;
  mutable std::unique_ptr<DriveHistoryService> _driveHistoryService;
  mutable std::unique_ptr<DriveHistoryCubit> _driveHistoryCubit;
  LeftOutParts _leftOut;
};

}  // namespace quorvel
