// Every screen and dialog of the screenshot tour, with the pointer moved into and out of every
// control, each pressed, toggled or typed into (support/pointer_sweep.h), under the sanitizers: a
// screen that deletes a widget while an event of it is still being delivered fails here. An
// assistive client reads the windows after every step, as a screen reader does beside a user, and
// every dialog swept has its native window where it is drawn.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include "journeys/journey_fixture.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "support/accessibility_reader.h"
#include "support/belt_sections.h"
#include "support/dialog_places.h"
#include "support/pointer_sweep.h"

namespace quorvel::journeys {
namespace {

class PointerSweep : public JourneyTest {
 protected:
  // Sweeps the window that shows `name` (a page of the main window, or a dialog), which must
  // still show it afterwards; what the sweep did is recorded under the screen's name.
  void sweep(Machine& m, const QString& name) {
    trace(("sweep " + name.toStdString()).c_str());
    QWidget* shown = m.waitFor(name);
    ASSERT_NE(shown, nullptr);
    QPointer<QWidget> watched(shown);
    const testing::SweepReport report = testing::sweepEveryControl(
        shown->window(), [&] { return watched && watched->isVisible(); },
        [] { testing::AccessibilityReader::walk(); });
    EXPECT_GT(report.visited, 0) << name.toStdString();
    places.expectEveryShownDialogInPlace();
    EXPECT_TRUE(report.stoppedAt.isEmpty())
        << name.toStdString() << " went away after " << report.stoppedAt.toStdString();
    swept << name;
  }

  // The pointer's way about: clicks on controls found by name.
  static void go(Machine& m, const QString& name) {
    m.press(name);
    testing::AccessibilityReader::walk();
  }

  testing::AccessibilityReader reader;
  testing::DialogPlaces places;
  QStringList swept;
};

TEST_F(PointerSweep, EveryControlOfEveryTourScreenTakesThePointerClicksAndKeys) {
  registerVerified("sweep@example.com");
  Machine& m = newMachine();
  m.start();
  sweep(m, "landing_page");
  go(m, "start_operation_savings_today");
  sweep(m, "login_screen");
  go(m, "register_link");
  sweep(m, "registration_screen");
  m.view->appRouter().go(QStringLiteral("/"));
  ASSERT_NE(m.waitFor("login_screen"), nullptr);
  m.type("login_email_form_field", "sweep@example.com");
  m.type("login_password_form_field", kPassword);
  go(m, "login_button");
  sweep(m, "cookie_consent_dialog");
  go(m, "settings_button");
  sweep(m, "cookie_consent_dialog");
  go(m, "accept_all_button");
  ASSERT_NE(m.waitFor("profile_creation_dialog"), nullptr);
  sweep(m, "profile_creation_dialog");
  m.type("first_name_field", "Ada");
  m.type("last_name_field", "Lovelace");
  m.type("company_field", "Acme Mills");
  m.choose("dimension_drop_down", "Millimetre");
  m.choose("power_drop_down", "Kilowatts");
  QPointer<QAbstractButton> save = m.waitFor<QAbstractButton>("save_and_continue_button");
  ASSERT_NE(save, nullptr);
  ASSERT_TRUE(waitUntil([&] {
    if (save && save->isEnabled()) testing::click(save);
    return m.find("profile_creation_dialog") == nullptr;
  }));
  ASSERT_TRUE(waitUntil([&] { return m.route() == "/dashboard"; }));
  ASSERT_TRUE(waitUntil([&] { return m.state->historyLink().isRepoInitialized(); }));
  m.settle();
  sweep(m, "dashboard_screen");

  // The design road: selection, design, service factor, results, save.
  go(m, "new_drive_design_button");
  sweep(m, "belt_selection_screen");
  const QString box = BeltTypeSelectionItem::checkBoxName(testing::section("stNaTalvyn8M"));
  auto* tick = m.waitFor<QAbstractButton>(box);
  ASSERT_NE(tick, nullptr);
  if (!tick->isChecked()) go(m, box);
  go(m, "proceed_with_belt_selection_button");
  sweep(m, "drive_design_screen");
  m.enter("engineLoad", "7.5");
  auto* check = m.waitFor<QWidget>("check_row_Service Factor*");
  ASSERT_NE(check, nullptr);
  testing::click(check->parentWidget());
  sweep(m, "service_factor_dialog");
  QWidget* dialog = m.waitFor("service_factor_dialog");
  ASSERT_NE(dialog, nullptr);
  testing::click(dialog->findChild<QWidget*>("driver_type_panel")
                     ->findChildren<QAbstractButton*>("radio_drive_type")[0]);
  testing::click(dialog->findChild<QWidget*>("driven_type_panel")
                     ->findChildren<QAbstractButton*>("radio_drive_type")[0]);
  go(m, "proceed_with_drive_specs_button");
  ASSERT_TRUE(waitUntil([&] { return m.find("service_factor_dialog") == nullptr; }));
  auto* proceed = m.waitFor<QAbstractButton>("proceed_with_belt_selection_button");
  ASSERT_NE(proceed, nullptr);
  ASSERT_TRUE(waitUntil([&] { return proceed->isEnabled(); }));
  testing::click(proceed);
  ASSERT_NE(m.waitFor("belt_results_screen"), nullptr);
  BeltResultCubit& results = m.view->providers().get<BeltResultCubit>();
  ASSERT_TRUE(waitUntil([&] { return !results.state().isLoading; }));
  drain();
  sweep(m, "belt_results_screen");
  go(m, "save_project_button");
  sweep(m, "save_result_dialog");
  m.type("drive_name_field", "Swept fan");
  go(m, "save_and_proceed_button");
  ASSERT_NE(m.waitFor("save_success_ok_button"), nullptr);
  sweep(m, "save_result_dialog");
  go(m, "save_success_ok_button");
  ASSERT_TRUE(waitUntil([&] { return m.find("save_result_dialog") == nullptr; }));

  // History and its edit dialog; the dashboard with the project and its dialog.
  go(m, "rail_destination_1");
  DriveHistoryCubit& history = m.state->driveHistoryCubit();
  ASSERT_TRUE(waitUntil([&] { return history.state().historyList.size() == 1u; }));
  sweep(m, "drive_history_screen");
  auto* table = m.waitFor<QTableView>("drive_history_table");
  ASSERT_NE(table, nullptr);
  testing::click(table->viewport(), table->visualRect(table->model()->index(0, 1)).center());
  sweep(m, "edit_record_dialog");
  go(m, "close_button");
  ASSERT_TRUE(waitUntil([&] { return m.find("edit_record_dialog") == nullptr; }));
  go(m, "rail_destination_2");
  sweep(m, "help_screen");
  go(m, "rail_destination_0");
  ASSERT_NE(m.waitFor("drive_history_item_1"), nullptr);
  sweep(m, "dashboard_screen");

  // An existing drive, the profile and the legal pages.
  go(m, "existing_drive_design_button");
  sweep(m, "belt_selection_screen");
  tick = m.waitFor<QAbstractButton>(box);
  ASSERT_NE(tick, nullptr);
  if (!tick->isChecked()) go(m, box);
  go(m, "proceed_with_belt_selection_button");
  sweep(m, "existing_drive_layout");
  go(m, "rail_profile_button");
  ASSERT_NE(m.waitFor("profile_screen"), nullptr);
  ASSERT_TRUE(waitUntil([&] {
    auto* first = m.find<QWidget>("first_name_field");
    return first && m.state->profileBloc().state().profileMap.has_value();
  }));
  drain();
  sweep(m, "profile_screen");
  for (const char* link : {"privacyNotice", "terms_of_use", "cookie_policy"}) {
    go(m, link);
    drain();
  }
  sweep(m, "cookie_policy_screen");
  EXPECT_EQ(swept.size(), 21) << swept.join(", ").toStdString();
  m.settle();
}

}  // namespace
}  // namespace quorvel::journeys
