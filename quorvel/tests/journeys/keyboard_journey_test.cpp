// The whole road by keyboard alone: Tab, Shift+Tab, the arrows, Space, Enter and Escape, with
// the pointer never used. Each control is reached by Tab from wherever the focus was, so a
// control that is no Tab stop, a Tab that never leaves a table, or a focus that jumps back to
// the top of the page fails here. Each reached stop is grabbed with its focus mark into the grab
// folder for a look.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>

#include "journeys/journey_fixture.h"
#include "quorvel/belt_results/model/belt_result_table_model.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "support/belt_sections.h"

namespace quorvel::journeys {
namespace {

// Tab stops on the way to a control: far more than any page has.
constexpr int kTabBound = 150;

bool isOrInside(const QWidget* w, const QString& name) {
  for (; w; w = w->parentWidget()) {
    if (w->objectName() == name) return true;
  }
  return false;
}

class KeyboardJourney : public JourneyTest {
 protected:
  // Where a key lands: the focused widget, else the active window. With no window active (a
  // dialog just closed; the offscreen platform has no window manager to hand the activation
  // back to its parent), the application's window is activated, as a desktop does; an open
  // modal dialog is activated instead.
  QWidget* keyTarget() {
    // A modal dialog on screen takes the keyboard, as a desktop hands it the activation when it
    // opens (it may open just after the window was activated for a dialog that closed).
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && modal->isVisible() && QApplication::activeWindow() != modal) {
      modal->activateWindow();
      drain();
    } else if (!QApplication::activeWindow() && _window) {
      _window->activateWindow();
      drain();
    }
    if (QWidget* focused = QApplication::focusWidget()) return focused;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = keyTarget();
    ASSERT_NE(target, nullptr) << "no window has the keyboard";
    QTest::keyClick(target, k, modifiers);
    drain();
  }
  void typeText(const QString& text) {
    QWidget* target = keyTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, text);
    drain();
  }
  static QString focusName() {
    QStringList path;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
      if (!w->objectName().isEmpty()) path << w->objectName();
      if (path.size() == 3) break;
    }
    return path.join(" in ");
  }

  // Tabs (forward, or back with Shift) until the focus is on `name` or inside it.
  void tabTo(const QString& name, bool back = false) {
    tabUntil(
        name, [&](QWidget* focused) { return isOrInside(focused, name); }, back);
  }
  // Tabs until the focus is on a radio button inside `name`.
  void tabToRadioIn(const QString& name) {
    tabUntil(name + " radio", [&](QWidget* focused) {
      return qobject_cast<QRadioButton*>(focused) && isOrInside(focused, name);
    });
  }
  void tabUntil(const QString& name, const std::function<bool(QWidget*)>& reached,
                bool back = false) {
    trace(("tab to " + name.toStdString()).c_str());
    ASSERT_TRUE(waitUntil([&] { return keyTarget() != nullptr; }, 10000));
    for (int i = 0; i < kTabBound; ++i) {
      if (reached(QApplication::focusWidget())) {
        grabStop(name);
        return;
      }
      QTest::keyClick(keyTarget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier);
      drain();
    }
    FAIL() << "Tab never reached " << name.toStdString() << "; the focus is on "
           << focusName().toStdString();
  }

  // The window with the focus mark of the stop just reached, for a look.
  void grabStop(const QString& name) {
    QWidget* window = QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr;
    if (!window) return;
    testing::grabToPng(window, testing::grabFolder() + "/keyboard_" + QString::number(++_stop) +
                                   "_" + QString(name).replace(' ', '_') + ".png");
  }

  // Replaces the text of the focused field.
  void replaceText(const QString& text) {
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    typeText(text);
  }

  int _stop = 0;
  QWidget* _window = nullptr;  // the application's window
};

TEST_F(KeyboardJourney, SignInDesignSaveOpenRenameAndDeleteWithTheKeyboardAlone) {
  registerVerified("keys@example.com");
  Machine& m = newMachine();
  m.start();
  _window = m.view.get();

  // Landing page and sign-in; the sign-in page starts in the address field.
  ASSERT_NE(m.waitFor("landing_page"), nullptr);
  tabTo("start_operation_savings_today");
  key(Qt::Key_Return);
  ASSERT_NE(m.waitFor("login_screen"), nullptr);
  ASSERT_TRUE(waitUntil([&] {
    return isOrInside(QApplication::focusWidget(), "login_email_form_field");
  })) << "the sign-in page has no initial focus: "
      << focusName().toStdString();
  typeText("keys@example.com");
  tabTo("login_password_form_field");
  typeText(kPassword);
  tabTo("login_button");
  key(Qt::Key_Return);

  // First start of the account: cookie consent and the profile.
  ASSERT_NE(m.waitFor("cookie_consent_dialog"), nullptr);
  tabTo("accept_all_button");
  key(Qt::Key_Return);
  ASSERT_NE(m.waitFor("profile_creation_dialog"), nullptr);
  for (const auto& [field, text] : {std::pair<QString, QString>{"first_name_field", "Ada"},
                                    {"last_name_field", "Lovelace"},
                                    {"company_field", "Acme Mills"}}) {
    tabTo(field);
    typeText(text);
  }
  for (const auto& [box, text] : {std::pair<QString, QString>{"dimension_drop_down", "Millimetre"},
                                  {"power_drop_down", "Kilowatts"}}) {
    tabTo(box);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr) << box.toStdString();
    const int target = combo->findText(text);
    ASSERT_GE(target, 0);
    for (int i = 0; i < 20 && combo->currentIndex() != target; ++i)
      key(combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentText(), text);
  }
  tabTo("save_and_continue_button");
  ASSERT_TRUE(waitUntil([&] {
    key(Qt::Key_Return);
    return m.find("profile_creation_dialog") == nullptr;
  }));
  ASSERT_TRUE(waitUntil([&] {
    return m.route() == "/dashboard" && m.state->profileBloc().state().isProfileCompleted == true;
  }));
  ASSERT_TRUE(waitUntil([&] { return m.state->historyLink().isRepoInitialized(); }));
  m.settle();

  // A new design: one section found by the search and ticked with Space.
  tabTo("new_drive_design_button");
  key(Qt::Key_Return);
  ASSERT_NE(m.waitFor("belt_selection_screen"), nullptr);
  tabTo("belt_type_search_field");
  typeText("8m");
  key(Qt::Key_Return);
  const QString boxName = BeltTypeSelectionItem::checkBoxName(testing::section("stNaTalvyn8M"));
  auto* box = m.waitFor<QAbstractButton>(boxName);
  ASSERT_NE(box, nullptr);
  tabTo(boxName);
  key(Qt::Key_Space);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(QApplication::focusWidget(), box)
      << "Space sent the focus to " << focusName().toStdString();
  tabTo("proceed_with_belt_selection_button");
  key(Qt::Key_Return);
  ASSERT_NE(m.waitFor("drive_design_screen"), nullptr);

  // The load, then the service factor from its row: one Tab stop per list, arrows inside.
  tabTo("engineLoad");
  replaceText("7.5");
  tabTo("check_row_Service Factor*");
  QWidget* serviceFactorRow = QApplication::focusWidget();
  key(Qt::Key_Space);
  QWidget* dialog = m.waitFor("service_factor_dialog");
  ASSERT_NE(dialog, nullptr);
  // Escape closes it, and the focus is back on the row.
  ASSERT_TRUE(waitUntil([&] { return dialog->isActiveWindow(); }));
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return m.find("service_factor_dialog") == nullptr; }));
  EXPECT_EQ(QApplication::focusWidget(), serviceFactorRow)
      << "after the dialog the focus is on " << focusName().toStdString();
  key(Qt::Key_Space);
  dialog = m.waitFor("service_factor_dialog");
  ASSERT_NE(dialog, nullptr);
  for (const char* panel : {"driver_type_panel", "driven_type_panel"}) {
    tabToRadioIn(panel);
    auto* radio = qobject_cast<QRadioButton*>(QApplication::focusWidget());
    ASSERT_NE(radio, nullptr) << panel;
    key(Qt::Key_Space);
    EXPECT_TRUE(radio->isChecked()) << panel;
    // The list's other radios are reached with the arrows, not with Tab.
    key(Qt::Key_Down);
    auto* next = qobject_cast<QRadioButton*>(QApplication::focusWidget());
    ASSERT_NE(next, nullptr) << panel;
    EXPECT_NE(next, radio) << panel;
    EXPECT_TRUE(isOrInside(next, panel));
    key(Qt::Key_Tab);
    EXPECT_FALSE(isOrInside(QApplication::focusWidget(), panel))
        << "Tab stayed in " << panel << ": " << focusName().toStdString();
  }
  // The operating conditions: one stop, the arrows move to "Continuous" and choose it.
  tabUntil("operating conditions", [](QWidget* focused) {
    return focused && focused->objectName().startsWith(QStringLiteral("radio_card_"));
  });
  for (int i = 0; i < 3 && !isOrInside(QApplication::focusWidget(), "radio_card_continuous"); ++i)
    key(Qt::Key_Down);
  auto* continuous = qobject_cast<QRadioButton*>(QApplication::focusWidget());
  ASSERT_NE(continuous, nullptr);
  EXPECT_EQ(continuous->objectName(), "radio_card_continuous");
  EXPECT_TRUE(continuous->isChecked());
  tabTo("proceed_with_drive_specs_button");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return m.find("service_factor_dialog") == nullptr; }));
  EXPECT_EQ(QApplication::focusWidget(), serviceFactorRow)
      << "after the dialog the focus is on " << focusName().toStdString();

  // The results: the second row chosen from the keyboard, then saved.
  tabTo("proceed_with_belt_selection_button");
  auto* proceed = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
  ASSERT_NE(proceed, nullptr);
  ASSERT_TRUE(waitUntil([&] { return proceed->isEnabled(); }));
  key(Qt::Key_Return);
  ASSERT_NE(m.waitFor("belt_results_screen"), nullptr);
  BeltResultCubit& results = m.view->providers().get<BeltResultCubit>();
  ASSERT_TRUE(waitUntil([&] { return !results.state().isLoading; }));
  ASSERT_GE(results.state().rows().size(), 2u);
  tabTo("belt_result_table");
  auto* table = qobject_cast<QTableView*>(QApplication::focusWidget());
  ASSERT_NE(table, nullptr);
  key(Qt::Key_Down);
  key(Qt::Key_Space);
  const QString chosen = table->model()
                             ->index(table->currentIndex().row(), 0)
                             .data(BeltResultTableModel::IdRole)
                             .toString();
  EXPECT_EQ(results.state().selectedResultId.value_or(""), chosen.toStdString());
  EXPECT_NE(chosen.toStdString(), results.state().rows().front().id) << "the first row stayed";
  // Tab leaves the table for the filters, and goes on past them.
  key(Qt::Key_Tab);
  EXPECT_TRUE(QApplication::focusWidget() != table) << "Tab stayed in the table";
  tabTo("filter_centerDistance");
  tabTo("save_project_button");
  key(Qt::Key_Return);
  ASSERT_NE(m.waitFor("save_result_dialog"), nullptr);
  tabTo("drive_name_field");
  typeText("Keyboard fan");
  tabTo("drive_description_field");
  typeText("by keys");
  key(Qt::Key_Tab);
  EXPECT_FALSE(isOrInside(QApplication::focusWidget(), "drive_description_field"));
  tabTo("save_and_proceed_button");
  key(Qt::Key_Return);
  ASSERT_NE(m.waitFor("save_success_ok_button"), nullptr);
  tabTo("save_success_ok_button");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return m.find("save_result_dialog") == nullptr; }));

  // History: the project opened from its row.
  DriveHistoryCubit& history = m.state->driveHistoryCubit();
  auto toHistory = [&] {
    tabTo("rail_destination_1");
    key(Qt::Key_Return);
    ASSERT_NE(m.waitFor("drive_history_screen"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return history.state().historyList.size() == 1u; }));
    tabTo("drive_history_table");
  };
  toHistory();
  key(Qt::Key_Return);
  ASSERT_NE(m.waitFor("edit_record_dialog"), nullptr);
  tabTo("edit_or_open");
  key(Qt::Key_Return);
  ASSERT_NE(m.waitFor("belt_selection_screen"), nullptr);
  ASSERT_TRUE(waitUntil([&] { return m.route().contains("belt"); })) << m.route().toStdString();

  // Renamed in its dialog; Tab in the description moves on and writes no tab.
  toHistory();
  key(Qt::Key_Space);
  ASSERT_NE(m.waitFor("edit_record_dialog"), nullptr);
  tabTo("drive_name_field");
  replaceText("Keyboard fan 2");
  tabTo("drive_description_field");
  auto* description = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
  key(Qt::Key_Tab);
  if (description) {
    EXPECT_FALSE(description->toPlainText().contains(QLatin1Char(0x09)));
  }
  EXPECT_NE(QApplication::focusWidget(), description);
  tabTo("update_button");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] {
    const auto& list = history.state().historyList;
    return list.size() == 1u && list.front()->name == "Keyboard fan 2";
  }));

  // Deleted from its row.
  ASSERT_TRUE(waitUntil([&] { return m.find("edit_record_dialog") == nullptr; }));
  tabTo("drive_history_table");
  key(Qt::Key_Delete);
  ASSERT_NE(m.waitFor("delete_confirm_dialog"), nullptr);
  tabTo("delete_confirm_button");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return history.state().historyList.empty(); }));
  m.settle();
}

}  // namespace
}  // namespace quorvel::journeys
