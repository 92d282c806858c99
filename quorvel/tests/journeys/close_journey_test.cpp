// The window closed by the window manager from every screen of the tour, with the keyboard's
// focus in each control of the screen in turn, while an assistive client reads the window. The
// view sits in a window that destroys it from the close event itself, as the executable's host
// window does, so the controls go with the focus still in one of them: the focus leaving, the
// pointer leaving and the hiding reach each widget after its own class's part is gone. Under the
// sanitizers a filter, watcher or handler that then acts on the half-destroyed widget ends the
// run.

#include <QAbstractButton>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

#include "journeys/journey_fixture.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "support/accessibility_reader.h"
#include "support/belt_sections.h"

namespace quorvel::journeys {
namespace {

// The executable's window around the view: when the window manager closes it, the view is
// destroyed inside the close event, before the window hides, and the window goes later.
class ClosingHostWindow : public QWidget {
 public:
  explicit ClosingHostWindow(std::function<void()> onClose) : _onClose(std::move(onClose)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::Close) return QWidget::event(event);
    QWidget::event(event);
    if (event->isAccepted()) {
      if (_onClose) _onClose();
      deleteLater();
    }
    return true;
  }

 private:
  std::function<void()> _onClose;
};

// The Tab stops inside `area`, in the order they were made.
std::vector<QWidget*> focusStops(QWidget* area) {
  std::vector<QWidget*> stops;
  for (QWidget* w : area->findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisible() || !w->isEnabled() || w->focusProxy()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) stops.push_back(w);
  }
  return stops;
}

QString describe(const QWidget* w) {
  return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

class CloseJourney : public JourneyTest {
 protected:
  using Reach = std::function<void(Machine&)>;

  // Opens a view at `location` in a host window, shows it and makes it the active window.
  ClosingHostWindow* openHost(Machine& m, const QString& location) {
    auto* host = new ClosingHostWindow([&m] { m.view.reset(); });
    m.openViewIn(host, location);
    host->layout()->addWidget(m.view.get());
    host->resize(1900, 1080);
    host->show();
    host->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == host; }));
    drain();
    return host;
  }

  // Closes `host` as the window manager does and checks that the view went with it.
  void closeHost(Machine& m, QPointer<ClosingHostWindow> host) {
    ASSERT_TRUE(host && host->windowHandle());
    host->windowHandle()->close();
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m.view, nullptr);
    EXPECT_TRUE(host.isNull());
    reader.walk();
    m.settle();
  }

  // For each Tab stop of the screen `name` in turn (of the whole window when `wholeWindow`): a
  // fresh view at `location`, brought to the screen by `reach`, the focus put in that stop, and
  // the window closed. Gives the number of stops closed from.
  int closeFromEveryStop(Machine& m, const QString& location, const QString& name,
                         const Reach& reach, bool wholeWindow = false) {
    trace(("close from every stop of " + name.toStdString()).c_str());
    int count = -1;
    for (int k = 0; count < 0 || k < count; ++k) {
      QPointer<ClosingHostWindow> host = openHost(m, location);
      if (reach) reach(m);
      QWidget* screen = m.waitFor(name);
      EXPECT_NE(screen, nullptr) << name.toStdString();
      if (!screen) return k;
      drain();
      const std::vector<QWidget*> stops = focusStops(wholeWindow ? screen->window() : screen);
      if (count < 0) count = static_cast<int>(stops.size());
      if (k >= static_cast<int>(stops.size())) {
        ADD_FAILURE() << name.toStdString() << " had " << count << " stops, now " << stops.size();
        closeHost(m, host);
        return k;
      }
      QWidget* stop = stops[static_cast<std::size_t>(k)];
      trace(("  focus in " + describe(stop).toStdString()).c_str());
      stop->setFocus(Qt::TabFocusReason);
      // A field is left edited, as a user leaves it when closing: its focus-out then finishes
      // the edit.
      if (auto* edit = qobject_cast<QLineEdit*>(stop); edit && !edit->isReadOnly()) {
        QTest::keyClick(edit, Qt::Key_7);
      }
      drain();
      EXPECT_GT(reader.walk(), 0);
      closeHost(m, host);
      ++closed[name];
      if (HasFatalFailure()) return k;
    }
    EXPECT_GT(count, 0) << name.toStdString() << " has no Tab stop";
    return count;
  }

  // The design road from the dashboard to the results of one section.
  static void reachResults(Machine& m) {
    m.press("new_drive_design_button");
    const QString box = BeltTypeSelectionItem::checkBoxName(testing::section("stNaTalvyn8M"));
    auto* tick = m.waitFor<QAbstractButton>(box);
    ASSERT_NE(tick, nullptr);
    if (!tick->isChecked()) m.press(box);
    m.press("proceed_with_belt_selection_button");
    ASSERT_NE(m.waitFor("drive_design_screen"), nullptr);
    reachServiceFactorDone(m);
    auto* proceed = m.waitFor<QAbstractButton>("proceed_with_belt_selection_button");
    ASSERT_NE(proceed, nullptr);
    ASSERT_TRUE(waitUntil([&] { return proceed->isEnabled(); }));
    testing::click(proceed);
    ASSERT_NE(m.waitFor("belt_results_screen"), nullptr);
    BeltResultCubit& results = m.view->providers().get<BeltResultCubit>();
    ASSERT_TRUE(waitUntil([&] { return !results.state().isLoading; }));
    drain();
  }

  static void reachServiceFactorDone(Machine& m) {
    m.enter("engineLoad", "7.5");
    auto* check = m.waitFor<QWidget>("check_row_Service Factor*");
    ASSERT_NE(check, nullptr);
    testing::click(check->parentWidget());
    QWidget* dialog = m.waitFor("service_factor_dialog");
    ASSERT_NE(dialog, nullptr);
    testing::click(dialog->findChild<QWidget*>("driver_type_panel")
                       ->findChildren<QAbstractButton*>("radio_drive_type")[0]);
    testing::click(dialog->findChild<QWidget*>("driven_type_panel")
                       ->findChildren<QAbstractButton*>("radio_drive_type")[0]);
    m.press("proceed_with_drive_specs_button");
    ASSERT_TRUE(waitUntil([&] { return m.find("service_factor_dialog") == nullptr; }));
  }

  testing::AccessibilityReader reader;
  std::map<QString, int> closed;
};

TEST_F(CloseJourney, ClosingTheWindowFromEveryStopOfEveryScreenTouchesNothingHalfDestroyed) {
  registerVerified("close@example.com");
  Machine& m = newMachine();
  m.start();
  m.view.reset();
  drain();

  // Signed out.
  closeFromEveryStop(m, "/landing", "landing_page", nullptr, true);
  // The landing page shows until it has been passed once; then the sign-in page comes first.
  const Reach signIn = [](Machine& machine) {
    ASSERT_TRUE(waitUntil([&] {
      return machine.find("start_operation_savings_today") || machine.find("login_screen");
    }));
    if (machine.find("start_operation_savings_today")) {
      machine.press("start_operation_savings_today");
    }
  };
  closeFromEveryStop(m, "/landing", "login_screen", signIn, true);
  closeFromEveryStop(
      m, "/landing", "registration_screen",
      [&signIn](Machine& machine) {
        signIn(machine);
        machine.press("register_link");
      },
      true);

  // Signing in, consenting and making the profile, in a window that closes once done.
  {
    QPointer<ClosingHostWindow> host = openHost(m, "/landing");
    signIn(m);
    m.type("login_email_form_field", "close@example.com");
    m.type("login_password_form_field", kPassword);
    m.press("login_button");
    m.press("accept_all_button");
    ASSERT_NE(m.waitFor("profile_creation_dialog"), nullptr);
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
    // A saved project, for the history grid and the dashboard's list.
    reachResults(m);
    m.press("save_project_button");
    m.type("drive_name_field", "Closed fan");
    m.press("save_and_proceed_button");
    m.press("save_success_ok_button");
    ASSERT_TRUE(waitUntil([&] { return m.find("save_result_dialog") == nullptr; }));
    ASSERT_TRUE(
        waitUntil([&] { return m.state->driveHistoryCubit().state().historyList.size() == 1u; }));
    closeHost(m, host);
  }
  ASSERT_FALSE(HasFatalFailure());

  // Signed in: the shell's own stops once, with the dashboard; then each page's.
  closeFromEveryStop(m, "/dashboard", "dashboard_screen", nullptr, true);
  closeFromEveryStop(m, "/driveHistory", "drive_history_screen", [](Machine& machine) {
    ASSERT_TRUE(waitUntil([&] {
      return machine.state->driveHistoryCubit().state().historyList.size() == 1u &&
             machine.find<QTableView>("drive_history_table") != nullptr;
    }));
    // The user's way into the grid: a click on a project's name, then Escape.
    auto* table = machine.find<QTableView>("drive_history_table");
    testing::click(table->viewport(), table->visualRect(table->model()->index(0, 1)).center());
    ASSERT_NE(machine.waitFor("edit_record_dialog"), nullptr);
    testing::pressKey(machine.waitFor("edit_record_dialog"), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return machine.find("edit_record_dialog") == nullptr; }));
    drain();
  });
  closeFromEveryStop(m, "/help", "help_screen", nullptr);
  closeFromEveryStop(m, "/profile", "profile_screen", [](Machine& machine) {
    ASSERT_TRUE(waitUntil([&] {
      return machine.find<QWidget>("first_name_field") &&
             machine.state->profileBloc().state().profileMap.has_value();
    }));
    drain();
  });
  closeFromEveryStop(m, "/cookiePolicy", "cookie_policy_screen", nullptr);
  closeFromEveryStop(m, "/dashboard", "belt_selection_screen",
                     [](Machine& machine) { machine.press("new_drive_design_button"); });
  closeFromEveryStop(m, "/dashboard", "drive_design_screen", [](Machine& machine) {
    machine.press("new_drive_design_button");
    const QString box = BeltTypeSelectionItem::checkBoxName(testing::section("stNaTalvyn8M"));
    auto* tick = machine.waitFor<QAbstractButton>(box);
    ASSERT_NE(tick, nullptr);
    if (!tick->isChecked()) machine.press(box);
    machine.press("proceed_with_belt_selection_button");
  });
  closeFromEveryStop(m, "/dashboard", "belt_results_screen", [](Machine& machine) {
    reachResults(machine);
    // The user's way into the grid: a click on a row.
    auto* table = machine.waitFor<QTableView>("belt_result_table");
    ASSERT_NE(table, nullptr);
    testing::click(table->viewport(), table->visualRect(table->model()->index(0, 2)).center());
    drain();
  });
  std::string summary;
  for (const auto& [name, count] : closed)
    summary += name.toStdString() + ":" + std::to_string(count) + " ";
  trace(summary.c_str());
  EXPECT_EQ(closed.size(), 11u) << summary;
}

}  // namespace
}  // namespace quorvel::journeys
