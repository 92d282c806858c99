// Two ways a signed-in user is sent back to the sign-in page, in the whole application against
// the service emulator: a sign-out the service confirmed (the profile holder's logged-out
// state), and a save on the results page that the service refuses as unauthorised.

#include <gtest/gtest.h>

#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_results/widgets/save_result_dialog.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "support/belt_sections.h"
#include "ui/shell/signed_in_fixture.h"

namespace quorvel {
namespace {

struct SignOutPathsTest : testing::SignedInFixture {
  bool onSignInPage() const {
    return route() == "/" && find("login_screen") != nullptr && find("main_layout_view") == nullptr;
  }
};

TEST_F(SignOutPathsTest, AConfirmedLogoutEndsOnTheSignInPageWithTheUsersDataCleared) {
  signIn("logout@example.com");
  // The profile map is kept for an offline start (written off the UI thread).
  ASSERT_TRUE(testing::waitUntil(
      [&] { return storage.entries.count("qvel_collection:profile_map_key") == 1; }));
  std::vector<ProfileState::Kind> kinds;
  QObject watch;
  appState->profileBloc().listen(&watch, [&](const ProfileState& s) { kinds.push_back(s.kind); });

  press("rail_logout_button");
  auto* dialog = waitFor("logout_dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(testing::grabToPng(dialog, testing::grabFolder() + "/sign_out/logout_dialog.png"));
  press("logout_confirm_button");

  // A synchronisation still running when the service ends the session meets a 401 and may reach
  // the sign-in page first; the confirmed logout still ends there and clears the user's data.
  auto loggedOut = [&] {
    return std::find(kinds.begin(), kinds.end(), ProfileState::Kind::UserLoggedOutState) !=
           kinds.end();
  };
  ASSERT_TRUE(testing::waitUntil([&] { return onSignInPage() && loggedOut(); }, 30000))
      << "on the sign-in page: " << onSignInPage() << ", logged out: " << loggedOut();
  EXPECT_FALSE(appState->routingBloc().state().isUserLoggedIn);
  // Nothing of the user stays on screen or on record: the stored profile map, the listed
  // projects, the profile.
  EXPECT_EQ(storage.entries.count("qvel_collection:profile_map_key"), 0u);
  EXPECT_TRUE(history().state().historyList.empty());
  EXPECT_FALSE(appState->profileBloc().state().isProfileCompleted.has_value());
}

TEST_F(SignOutPathsTest, AnUnauthorisedSaveOnTheResultsSignsOut) {
  signIn("expired@example.com");
  auto& design = view->providers().get<DriveDesignCubit>();
  auto& results = view->providers().get<BeltResultCubit>();
  design.setDriveDesign(DriveDesignType::newDriveDesign, {testing::section("stNaTalvyn8M")}, true,
                        "Millimetre", "Horsepower");
  pushRoute(view->appRouter(), Routes::beltResult);
  ASSERT_TRUE(testing::waitUntil([&] { return !results.state().isLoading; }, 120000));
  ASSERT_TRUE(testing::waitUntil([&] { return !history().isSyncing(); }, 60000));
  settle();

  // The service refuses the next drive-history request: the session is gone.
  emulator.setFaults({{"unauthorizedOnCall", 1}, {"pathContains", "drive-history"}});
  press("save_project_button");
  auto* dialog = waitFor<SaveResultDialog>("save_result_dialog");
  ASSERT_NE(dialog, nullptr);
  testing::typeInto(dialog->findChild<FloatingLabelTextFormField*>("drive_name_field")->lineEdit(),
                    "Never stored");
  testing::click(dialog->findChild<QWidget*>("save_and_proceed_button"));

  ASSERT_TRUE(testing::waitUntil([&] { return onSignInPage(); }, 60000));
  EXPECT_FALSE(appState->routingBloc().state().isUserLoggedIn);
  EXPECT_EQ(find<SaveResultDialog>("save_result_dialog"), nullptr);
}

}  // namespace
}  // namespace quorvel
