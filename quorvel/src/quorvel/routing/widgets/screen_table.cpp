#include "quorvel/routing/widgets/screen_table.h"

#include <QPointer>
#include <chrono>

#include "quorvel/authentication/widgets/login_screen.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_selection/widgets/belt_selection_screen.h"
#include "quorvel/dashboard/state/recent_projects.h"
#include "quorvel/dashboard/widgets/dashboard_screen.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/landing/widgets/landing_page.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/profile/widgets/profile_screen.h"
#include "quorvel/routing/state/design_road_cubit.h"
#include "quorvel/routing/widgets/design_road_screens.h"
#include "quorvel/routing/widgets/drive_history_route.h"
#include "quorvel/routing/widgets/project_save_dialogs.h"
#include "quorvel/routing/widgets/router_view.h"
#include "quorvel/routing/widgets/screen_needs.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/state/loader_manager.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/user/state/forgot_password_cubit.h"
#include "quorvel/user/state/registration_bloc.h"
#include "quorvel/user/widgets/registration_screen.h"
#include "quorvel/user/widgets/verify_account.h"
// Help and legal pages.
#include "quorvel/documents/widgets/cookie_policy_screen.h"
#include "quorvel/documents/widgets/help_screen.h"
#include "quorvel/documents/widgets/privacy_notice_screen.h"
#include "quorvel/documents/widgets/terms_of_use_screen.h"

namespace quorvel {

namespace {

// Belt selection and dashboard.

// The profile's unit preferences, when the profile holder has a profile.
ProfileUnits profileUnitsOf(ProviderScope* providers) {
  ProfileUnits units;
  if (!providers || !providers->has<ProfileBloc>()) return units;
  const auto& map = providers->get<ProfileBloc>().state().profileMap;
  if (!map) return units;
  if (map->contains("dimension")) units.dimension = map->value("dimension").toStdString();
  if (map->contains("power")) units.power = map->value("power").toStdString();
  if (map->contains("force")) units.force = map->value("force").toStdString();
  return units;
}

// Whether the dashboard and the belt selection are composed: what they are built from.
bool composesSelection(const ShellContext& s, Routes route) {
  return composes(s, route,
                  {shellRouter(s), provided<BeltTypeSelectionBloc>(s, "BeltTypeSelectionBloc"),
                   provided<DriveDesignCubit>(s, "DriveDesignCubit"),
                   provided<ServiceFactorCubit>(s, "ServiceFactorCubit"),
                   provided<BeltResultCubit>(s, "BeltResultCubit"),
                   provided<DesignRoadCubit>(s, "DesignRoadCubit"),
                   provided<RecentProjects>(s, "RecentProjects")});
}

QWidget* beltSelectionScreen(const ShellContext& s, const QString& id) {
  ProviderScope& p = *s.providers;
  BeltSelectionScreenArgs args;
  if (!id.isEmpty()) args.id = id;
  ProviderScope* providers = s.providers;
  args.profileUnits = [providers] { return profileUnitsOf(providers); };
  AppRouter* router = s.router;
  args.openDriveDesign = [router](const std::optional<QString>& savedId) {
    if (savedId) {
      pushRoute(*router, Routes::savedDriveDesign, {{QStringLiteral("id"), *savedId}});
    } else {
      pushRoute(*router, Routes::driveDesign);
    }
  };
  args.goToDashboard = [router] { goToRoute(*router, Routes::dashboard); };
  args.back = [router] {
    if (!router->pop()) goToRoute(*router, Routes::dashboard);
  };
  LoaderManager* loader = s.loader;
  args.isBusyOverlayShown = [loader] { return loader && loader->activeCount() > 0; };
  args.logEvent = s.logEvent;
  args.logScreenView = s.logScreenView;
  return new BeltSelectionScreen(p.get<BeltTypeSelectionBloc>(), p.get<DriveDesignCubit>(),
                                 p.get<ServiceFactorCubit>(), std::move(args));
}

QWidget* dashboardScreen(const ShellContext& s) {
  ProviderScope& p = *s.providers;
  DashboardScreenArgs args;
  AppRouter* router = s.router;
  args.openBeltSelection = [router] { pushRoute(*router, Routes::beltTypeSelection); };
  args.openSavedProject = [router](const QString& id) {
    pushRoute(*router, Routes::savedBeltTypeSelection, {{QStringLiteral("id"), id}});
  };
  args.viewAll = [router] { goToRoute(*router, Routes::driveHistory); };
  ToastManager* toasts = &toastsOf(s);
  args.toast = [toasts](const QString& title, const QString& message, bool success) {
    if (success) {
      toasts->showSuccess(message, title);
    } else {
      toasts->showAlert(AlertType::error, std::chrono::seconds(4), message, title);
    }
  };
  args.logEvent = s.logEvent;
  args.logScreenView = s.logScreenView;
  // Copy: the save dialog in copy mode, over the dashboard (when the root provides saving: the
  // table is composed without it only where the root leaves it out).
  auto shown = std::make_shared<QPointer<QWidget>>();
  if (hasSaveDialog(s)) {
    args.openCopyDialog = [s, shown](std::shared_ptr<DriveHistoryEntity> record,
                                     const QString& name, const std::optional<QString>& description,
                                     std::function<void()> onCopied) {
      openCopyDialog(s, std::move(record), name, description, shown->data(), std::move(onCopied));
    };
  }
  DesignRoadActions actions(p.get<BeltResultCubit>(), p.get<BeltTypeSelectionBloc>(),
                            p.get<DriveDesignCubit>(), p.get<ServiceFactorCubit>());
  auto* screen = new DashboardScreen(actions, p.get<RecentProjects>(), std::move(args));
  *shown = screen;
  return screen;
}

// Help and legal pages: the links they follow.
LegalLinks legalLinks(const ShellContext& s) {
  LegalLinks links;
  links.channels = s.channels;
  links.logScreenView = s.logScreenView;
  AppRouter* router = s.router;
  links.pushRoute = [router](const QString& route) {
    if (!router) return;
    pushRoute(*router,
              route == QLatin1String("termsOfUse") ? Routes::termsOfUse : Routes::privacyNotice);
  };
  return links;
}

void registerDocumentScreens(RouterView& view) {
  // Composed with the history holder its offline banner follows, or with it left out (no banner).
  composes(view.shell(), Routes::help,
           {provided<DriveHistoryCubit>(view.shell(), "DriveHistoryCubit")});
  view.setScreen(Routes::help, [](const ShellContext& s, const QString&) {
    auto* screen = new HelpScreen(helpScopeOf(s));
    // The banner follows the drive history's offline flag, which the main frame sets from the
    // connection and the records waiting to be sent.
    if (s.providers && s.providers->has<DriveHistoryCubit>()) {
      DriveHistoryCubit& history = s.providers->get<DriveHistoryCubit>();
      screen->setOfflineBannerVisible(history.state().shouldShowOfflineBanner);
      history.listen(screen, [screen](const DriveHistoryState& state) {
        screen->setOfflineBannerVisible(state.shouldShowOfflineBanner);
      });
    }
    return screen;
  });
  const auto terms = [](const ShellContext& s, const QString&) {
    return new TermsOfUseScreen(legalLinks(s));
  };
  view.setScreen(Routes::termsOfUse, terms);
  view.setScreen(Routes::termsOfCondition, terms);
  const auto privacy = [](const ShellContext& s, const QString&) {
    static const AppLocalizationsEn english;
    return new PrivacyNoticeScreen(english, legalLinks(s));
  };
  view.setScreen(Routes::privacyNotice, privacy);
  view.setScreen(Routes::privacyPolicy, privacy);
  view.setScreen(Routes::cookiePolicy,
                 [](const ShellContext&, const QString&) { return new CookiePolicyScreen(); });
}

}  // namespace

void registerScreens(RouterView& view) {
  view.setScreen(Routes::landing,
                 [](const ShellContext& s, const QString&) { return new LandingPage(s); });
  // Drive design and results (driveDesign, savedDriveDesign, beltResult, savedBeltResults).
  registerDesignRoadScreens(view);
  // Belt selection and dashboard.
  // Each waits for a running calculation before it touches the session drive.
  const ShellContext& shell = view.shell();
  if (composesSelection(shell, Routes::dashboard)) {
    // The dashboard copies saved projects through the save dialog.
    composes(shell, Routes::dashboard, savingNeeds(shell));
    view.setScreen(Routes::dashboard, [](const ShellContext& s, const QString&) {
      return whenCalculationEnds(s, [s] { return dashboardScreen(s); });
    });
  }
  if (composesSelection(shell, Routes::beltTypeSelection)) {
    view.setScreen(Routes::beltTypeSelection, [](const ShellContext& s, const QString&) {
      return whenCalculationEnds(s, [s] { return beltSelectionScreen(s, QString()); });
    });
  }
  if (composesSelection(shell, Routes::savedBeltTypeSelection)) {
    view.setScreen(Routes::savedBeltTypeSelection, [](const ShellContext& s, const QString& id) {
      return whenCalculationEnds(s, [s, id] { return beltSelectionScreen(s, id); });
    });
  }
  // Accounts: sign-in, registration and the profile are built from the root's account holders.
  if (composes(shell, Routes::login,
               {provided<vyrd::AuthenticationRepo>(shell, "AuthenticationRepo"),
                provided<ForgotPasswordCubit>(shell, "ForgotPasswordCubit"),
                provided<RegistrationBloc>(shell, "RegistrationBloc"),
                provided<UserRepoProvider>(shell, "UserRepoProvider")})) {
    view.setScreen(Routes::login, [](const ShellContext& s, const QString&) -> QWidget* {
      ProviderScope& p = *s.providers;
      UserRepoProvider* repo = &p.get<UserRepoProvider>();
      return new LoginScreen(s, p.get<vyrd::AuthenticationRepo>(), p.get<ForgotPasswordCubit>(),
                             p.get<RegistrationBloc>(),
                             [s, repo](const QString& email, QWidget* parent) {
                               return new VerifyAccount(s, *repo, email, true, parent);
                             });
    });
  }
  if (composes(shell, Routes::registration,
               {provided<RegistrationBloc>(shell, "RegistrationBloc"),
                provided<UserRepoProvider>(shell, "UserRepoProvider")})) {
    view.setScreen(Routes::registration, [](const ShellContext& s, const QString&) -> QWidget* {
      ProviderScope& p = *s.providers;
      return new RegistrationScreen(s, p.get<RegistrationBloc>(), p.get<UserRepoProvider>());
    });
  }
  if (composes(shell, Routes::profile,
               {provided<ProfileBloc>(shell, "ProfileBloc"),
                provided<UserRepoProvider>(shell, "UserRepoProvider")})) {
    view.setScreen(Routes::profile, [](const ShellContext& s, const QString&) -> QWidget* {
      ProviderScope& p = *s.providers;
      return new ProfileScreen(s, p.get<ProfileBloc>(), p.get<UserRepoProvider>());
    });
  }
  registerDriveHistoryScreen(view);
  // Help and legal pages.
  registerDocumentScreens(view);
}

}  // namespace quorvel
