// The user journeys, each a test of its own so that a failure names the journey and its step.

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <set>

#include "journeys/journey_fixture.h"
#include "quorvel/belt_results/model/belt_result.h"
#include "quorvel/belt_results/model/belt_result_table_model.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "quorvel/user/widgets/verify_account.h"
#include "support/belt_sections.h"
#include "zelq/zelq.h"

namespace quorvel::journeys {
namespace {

// The history grid's name and delete columns.
constexpr int kHistoryNameColumn = 1;
// Both constants are positions in the model behind drive_history_table, so they have to follow
// that table's column order. The second-machine journey reads names from the first and clicks the
// second.
constexpr int kHistoryDeleteColumn = 6;

// The text of a PDF as pdftotext reads it.
QString pdfText(const QString& path) {
  QProcess process;
  // The trailing "-" sends the text to standard output, where it is read below. With -layout the
  // gaps between a label and its value come out as runs of spaces, which is why the callers'
  // patterns allow \s+ after each label.
  process.start("pdftotext", {"-layout", path, "-"});
  // A program that cannot start or does not end in time gives an empty text, which then fails the
  // caller's checks on the content.
  if (!process.waitForFinished(kBound)) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The steps the journeys share, written as a user would take them: widgets are found by object
// name, and each step waits for its page or dialog before the next one acts. A fatal assertion in
// a void helper ends only that helper and the test body goes on, so after a failed run the first
// failure is the one to read.
class Journeys : public JourneyTest {
 protected:
  // The machines signedIn makes reach their homes through a symbolic link.
  bool linkedHomes = false;

  // A fresh machine signed in from its first start: landing page, sign-in, and where the
  // service has none yet, the cookie consent and a profile in the given units.
  Machine& signedIn(const QString& email, const QString& dimension = "Millimetre",
                    const QString& power = "Kilowatts") {
    // The machine is returned by reference and more than one can exist in a test. An account that
    // already has a profile goes straight to the dashboard, so a second call with the same email
    // gives a second machine of the same user.
    Machine& m = newMachine();
    // The home becomes a link before start(), so even the first start runs through it.
    if (linkedHomes) m.linkHome();
    m.start();
    m.press("start_operation_savings_today");
    EXPECT_NE(m.waitFor("login_screen"), nullptr);
    m.type("login_email_form_field", email);
    m.type("login_password_form_field", kPassword);
    m.press("login_button");
    ProfileBloc& profile = m.state->profileBloc();
    // Signing in can end in three ways: the consent dialog, the profile dialog, or the dashboard
    // with a completed profile. The route alone does not count as the end, since the profile's
    // state must have arrived as well.
    auto settled = [&] {
      return m.find("cookie_consent_dialog") || m.find("profile_creation_dialog") ||
             (m.route() == "/dashboard" && profile.state().isProfileCompleted == true);
    };
    // These checks are EXPECT and not ASSERT because a fatal assertion needs a function that
    // returns void, and this one returns the machine.
    EXPECT_TRUE(waitUntil(settled)) << "signing in did not end";
    if (m.find("cookie_consent_dialog")) {
      m.press("accept_all_button");
      // Consent may be followed by the profile dialog or by the dashboard, so both are waited for
      // before the code looks for the dialog just once below.
      EXPECT_TRUE(waitUntil([&] {
        return m.find("profile_creation_dialog") ||
               (m.route() == "/dashboard" && profile.state().isProfileCompleted == true);
      }));
    }
    // The units are used only when a profile is made here. For an account that has one already,
    // the arguments have no effect and the stored units apply.
    if (m.find("profile_creation_dialog")) createProfile(m, "Ada", dimension, power);
    EXPECT_TRUE(waitUntil(
        [&] { return m.route() == "/dashboard" && profile.state().isProfileCompleted == true; }));
    // The user's project store opens with the profile.
    EXPECT_TRUE(waitUntil([&] { return m.state->historyLink().isRepoInitialized(); }));
    m.settle();
    return m;
  }

  // Fills in and saves the profile dialog. The first name matters later: journeys that open the
  // profile page wait for "Ada" in its field as the sign that the profile has been loaded.
  void createProfile(Machine& m, const QString& first, const QString& dimension,
                     const QString& power) {
    auto* dialog = m.waitFor("profile_creation_dialog");
    ASSERT_NE(dialog, nullptr);
    m.type("first_name_field", first);
    m.type("last_name_field", "Lovelace");
    m.type("company_field", "Acme Mills");
    m.choose("dimension_drop_down", dimension);
    m.choose("power_drop_down", power);
    auto* save = m.waitFor<SpinnerButton>("save_and_continue_button");
    ASSERT_NE(save, nullptr);
    // The click waits until the button reports that it can act, and the helper ends only when the
    // dialog has gone, so that the caller can go on with the page beneath it.
    ASSERT_TRUE(waitUntil([&] { return save->canAct(); }));
    click(save);
    ASSERT_TRUE(waitUntil([&] { return m.find("profile_creation_dialog") == nullptr; }));
  }

  // Dashboard -> a design start button -> the belt selection with the sections ticked after a
  // search each -> the design page.
  void selectSections(Machine& m, const char* startButton,
                      const std::vector<std::pair<QString, BeltDriveType>>& sections) {
    m.press(startButton);
    ASSERT_NE(m.waitFor("belt_selection_screen"), nullptr);
    // Each pair holds the text to type and the section to tick, such as "8m" with the section
    // stNaTalvyn8M. One search may list several sections, and only the named one is ticked.
    for (const auto& [search, section] : sections) {
      auto* field = m.waitFor<QLineEdit>("belt_type_search_field");
      ASSERT_NE(field, nullptr);
      // The field still holds the previous search. Without clearing it, "classical" typed after
      // "8m" would search for "8mclassical" and the wanted box would not appear.
      field->selectAll();
      QTest::keyClick(field, Qt::Key_Backspace);
      QTest::keyClicks(field, search);
      // The box's object name is derived from the section by the widget's own function, so the
      // test and the list agree on it whatever the order of the items.
      const QString box = BeltTypeSelectionItem::checkBoxName(section);
      // The search runs after a pause in typing.
      auto* tick = m.waitFor<QAbstractButton>(box);
      ASSERT_NE(tick, nullptr) << search.toStdString();
      // A start button may keep the last selection: tick only what is not ticked yet.
      if (!tick->isChecked()) m.press(box);
    }
    auto* proceed = m.waitFor<QPushButton>("proceed_with_belt_selection_button");
    ASSERT_NE(proceed, nullptr);
    // The button is waited for until it is enabled, because a click on a disabled button does
    // nothing and the failure would only show at the next page.
    ASSERT_TRUE(waitUntil([&] { return proceed->isEnabled(); }));
    click(proceed);
    ASSERT_NE(m.waitFor("drive_design_screen"), nullptr);
  }

  // The service-factor dialog from the design form's header: the first driver and driven
  // kinds, continuous service.
  void assignServiceFactor(Machine& m) {
    auto* check = m.waitFor<QCheckBox>("check_row_Service Factor*");
    ASSERT_NE(check, nullptr);
    // The click goes to the row around the check box and not to the box itself; the row is what
    // opens the dialog.
    click(check->parentWidget());
    auto* dialog = m.waitFor("service_factor_dialog");
    ASSERT_NE(dialog, nullptr);
    // The radio buttons of both panels share the object name radio_drive_type, so each has to be
    // looked up inside its own panel. A search through the whole dialog would mix the driver's and
    // the driven machine's kinds.
    auto* driver = dialog->findChild<QWidget*>("driver_type_panel");
    auto* driven = dialog->findChild<QWidget*>("driven_type_panel");
    ASSERT_TRUE(driver && driven);
    click(driver->findChildren<QRadioButton*>("radio_drive_type").at(0));
    click(driven->findChildren<QRadioButton*>("radio_drive_type").at(0));
    m.press("radio_card_continuous");
    m.press("proceed_with_drive_specs_button");
    ASSERT_TRUE(waitUntil([&] { return m.find("service_factor_dialog") == nullptr; }));
  }

  // Proceed on the design page; the results page calculates.
  void calculate(Machine& m) {
    // The button has the same object name as the one on the belt selection page. The design page
    // must therefore be showing already, which selectSections ensures by waiting for
    // drive_design_screen before it returns.
    auto* proceed = m.waitFor<QPushButton>("proceed_with_belt_selection_button");
    ASSERT_NE(proceed, nullptr);
    ASSERT_TRUE(waitUntil([&] { return proceed->isEnabled(); })) << "the design form is not done";
    click(proceed);
    ASSERT_NE(m.waitFor("belt_results_screen"), nullptr);
    BeltResultCubit& results = m.view->providers().get<BeltResultCubit>();
    trace("calculating");
    // The results page appears before its rows are ready, so the end of loading is waited for
    // apart from the page itself. Callers may read rows() as soon as this helper returns.
    ASSERT_TRUE(waitUntil([&] { return !results.state().isLoading; }));
    trace("calculated");
    // The message after << is evaluated only when the assertion fails, which is exactly when the
    // optional holds a value to read.
    ASSERT_FALSE(results.state().errorMessage.has_value()) << *results.state().errorMessage;
    drain();
  }

  // Save Project on the results page: name, description, saved.
  QString saveProject(Machine& m, const QString& name, const QString& description) {
    // Returns the title of the success dialog, so that the caller can tell "Project Saved
    // Successfully" from "Project Saved on This Computer". When a widget on the way is not found
    // the result is empty, which matches neither title and fails the caller's comparison.
    m.press("save_project_button");
    auto* nameField = m.waitFor<FloatingLabelTextFormField>("drive_name_field");
    if (!nameField) return {};
    // Selecting everything first makes the typed name replace whatever the dialog has filled in,
    // and the description below is treated alike.
    nameField->lineEdit()->selectAll();
    testing::typeInto(nameField->lineEdit(), name);
    auto* descriptionField = m.find<QPlainTextEdit>("drive_description_field");
    if (!descriptionField) return {};
    descriptionField->selectAll();
    testing::typeInto(descriptionField, description);
    m.press("save_and_proceed_button");
    auto* ok = m.waitFor("save_success_ok_button");
    if (!ok) return {};
    // The title is copied before OK is clicked, because the label goes away with its dialog.
    auto* title = m.find<QLabel>("save_success_title");
    const QString text = title ? title->text() : QString();
    click(ok);
    waitUntil([&] { return m.find("save_result_dialog") == nullptr; });
    return text;
  }

  // The dashboard through the rail.
  void goToDashboard(Machine& m) {
    // The rail's destinations are numbered from 0: the dashboard is 0 and the drive history, which
    // the second-machine journey opens, is 1.
    m.press("rail_destination_0");
    ASSERT_NE(m.waitFor("dashboard_screen"), nullptr);
  }

  // Dashboard row `serial` -> its menu -> Edit -> the record dialog.
  QWidget* openRecordDialog(Machine& m, const QString& serial) {
    // The row's object name ends in the serial, so "1" looks for drive_history_item_1. This and
    // each later step that finds nothing ends in a null result, which the caller has to check.
    auto* row = m.waitFor(QStringLiteral("drive_history_item_") + serial);
    if (!row) return nullptr;
    click(row->findChild<QWidget*>("drive_history_more"));
    // The menu must be visible before the click further down, since the place of an action within
    // it is only settled once it has been laid out.
    auto* menu = row->findChild<QMenu*>();
    if (!menu || !waitUntil([&] { return menu->isVisible(); })) return nullptr;
    // A menu can show actions that are not its children, so when the search by parentage finds
    // nothing the menu's own list of actions is gone through.
    QAction* edit = menu->findChild<QAction*>("drive_history_edit");
    if (!edit) {
      for (QAction* a : menu->actions()) {
        if (a->objectName() == "drive_history_edit") edit = a;
      }
    }
    if (!edit) return nullptr;
    // An action is not a widget and cannot be clicked itself. The click goes to the menu at the
    // centre of the action's rectangle, as a user's would, instead of triggering the action
    // directly.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(edit).center());
    return m.waitFor("edit_record_dialog");
  }

  // Null when no results table appears in time, so callers assert on it before use.
  QTableView* grid(Machine& m) { return m.waitFor<QTableView>("belt_result_table"); }
  // The enum's numeric value is used as the model's column index, so the order of BeltResultColumn
  // and the order of the table's columns have to stay the same.
  static int column(BeltResultColumn c) { return static_cast<int>(c); }
  // Reads the text the user sees, by the row's present place in the view. After sorting or
  // filtering the same row number can stand for another result.
  static QString cell(QTableView* table, int row, BeltResultColumn c) {
    return table->model()->index(row, column(c)).data().toString();
  }
};

// Takes each step of a new account through the widgets instead of using registerVerified and
// signedIn, so registration, the emailed code and the consent are themselves under test here.
TEST_F(Journeys, FirstStartRegistersVerifiesSignsInConsentsAndCreatesAProfile) {
  Machine& m = newMachine();
  m.start();
  ASSERT_NE(m.waitFor("landing_page"), nullptr);
  m.press("start_operation_savings_today");
  ASSERT_NE(m.waitFor("login_screen"), nullptr);
  EXPECT_EQ(m.channels.stored("isFirstTimeUser"), "true");
  m.press("register_link");
  ASSERT_NE(m.waitFor("registration_screen"), nullptr);
  // The address is registered with capitals, while the code is looked up and the sign-in done in
  // lower case. The journey passes only if both spellings mean the same account.
  m.type("email_form_field", "First.Start@example.com");
  m.type("password_form_field", kPassword);
  m.type("confirm_password_form_field", kPassword);
  m.press("register_button");
  auto* success = m.waitFor("registration_success_dialog");
  ASSERT_NE(success, nullptr);
  click(success->findChild<QWidget*>("text_verify_email"));
  ASSERT_NE(m.waitFor("verify_account_dialog"), nullptr);
  const auto code = emulator->latestCode("first.start@example.com", "verification");
  ASSERT_TRUE(code);
  m.type("text_field_verficaition_code", QString::fromStdString(*code));
  m.press("verify_button");
  // The dialog is fetched again under its own type to reach its bloc, whose state tells whether
  // the code was accepted.
  auto* verify = m.waitFor<VerifyAccount>("verify_account_dialog");
  ASSERT_NE(verify, nullptr);
  ASSERT_TRUE(waitUntil([&] { return verify->bloc().state().verificationResult == "success"; }))
      << "the code was not accepted";
  // The registration dialog and this one both have a child named text_verify_email, so each click
  // looks it up inside its own dialog.
  click(verify->findChild<QWidget*>("text_verify_email"));
  ASSERT_TRUE(
      waitUntil([&] { return m.route() == "/" && m.find("verify_account_dialog") == nullptr; }));

  m.type("login_email_form_field", "first.start@example.com");
  m.type("login_password_form_field", kPassword);
  m.press("login_button");
  ASSERT_NE(m.waitFor("cookie_consent_dialog"), nullptr);
  m.press("accept_all_button");
  createProfile(m, "Ada", "Millimetre", "Kilowatts");
  ASSERT_TRUE(waitUntil([&] { return m.route() == "/dashboard"; }));
  ASSERT_NE(m.waitFor("dashboard_screen"), nullptr);
  const auto& profile = m.state->profileBloc().state();
  ASSERT_TRUE(profile.profileMap);
  EXPECT_EQ(profile.profileMap->value("dimension"), "Millimetre");
  EXPECT_EQ(profile.profileMap->value("power"), "Kilowatts");
  // The session and the catalogue key are in the machine's secure store, not in a file.
  EXPECT_FALSE(m.channels.stored("access_token").empty());
  EXPECT_FALSE(m.channels.stored("ec").empty());
  EXPECT_TRUE(waitUntil([&] { return m.state->historyLink().isRepoInitialized(); }));
  m.settle();
}

// The longest journey: one calculation feeds the checks of order, selection, sorting and
// filtering, and then the saved project and the reports. Values read from the first row early on
// are looked for in the PDFs at the end.
TEST_F(Journeys, NewDriveDesignFromSelectionToSavedProjectAndThreeReports) {
  registerVerified("designer@example.com");
  Machine& m = signedIn("designer@example.com");
  // Three sections from three searches. The ticks of earlier searches have to outlast the later
  // ones, or the results could not hold rows of more than one belt type, as is checked below.
  selectSections(m, "new_drive_design_button",
                 {{"8m", testing::section("stNaTalvyn8M")},
                  {"classical", testing::section("stNaClassicalA")},
                  {"spa", testing::section("stNaOlvendSPA")}});
  // The form is in the profile's units.
  auto* loadUnit = m.waitFor<QComboBox>("engineLoad_unit");
  ASSERT_NE(loadUnit, nullptr);
  EXPECT_EQ(loadUnit->currentText(), "kW");
  // 1750 driven down to 875 is a speed ratio of 2:1. The units journey uses the same four inputs
  // for its metric pass.
  m.enter("driveRSpeed", "1750");
  m.enter("driveNSpeed", "875");
  m.enter("engineLoad", "7.5");
  m.enter("centerDistance", "800");
  assignServiceFactor(m);
  calculate(m);

  BeltResultCubit& results = m.view->providers().get<BeltResultCubit>();
  // A copy in the order of the calculation. The checks after sorting, filtering and saving compare
  // with it.
  const std::vector<BeltResult> rows = results.state().rows();
  ASSERT_FALSE(rows.empty());
  std::set<std::string> types;
  for (const auto& r : rows) types.insert(r.beltType);
  EXPECT_GE(types.size(), 2u) << "rows of more than one line";
  // Compares each row with the one before it, so the loop starts at 1. Equal cost indexes are
  // allowed, and the comparison goes through costIndexSortKey, not through the raw field.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_LE(costIndexSortKey(rows[i - 1].driveCostIndex),
              costIndexSortKey(rows[i].driveCostIndex))
        << "row " << i;
  }
  // With no click by the user, the first row is selected, which is the one with the lowest cost
  // key.
  ASSERT_TRUE(results.state().selectedResultId.has_value());
  EXPECT_EQ(*results.state().selectedResultId, rows.front().id);
  QTableView* table = grid(m);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->model()->rowCount(), static_cast<int>(rows.size()));
  EXPECT_EQ(cell(table, 0, BeltResultColumn::beltPartNumber),
            QString::fromStdString(rows.front().beltPartNumber));
  EXPECT_TRUE(table->model()->index(0, 0).data(BeltResultTableModel::SelectedRole).toBool());
  // Taken now because row 0 will be another result once the table is sorted. They belong to the
  // selected result, the one the reports are expected to show.
  const QString partNumber = cell(table, 0, BeltResultColumn::beltPartNumber);
  const QString centreDistance = cell(table, 0, BeltResultColumn::centerDistance);

  // Sorting by centre distance: ascending, then descending.
  QHeaderView* header = table->horizontalHeader();
  const int cd = column(BeltResultColumn::centerDistance);
  // The click lands in the middle of the column, so a section that begins at 300 and is 80 wide is
  // hit at x = 340. The height of 8 pixels stays near the top edge, since the header also holds
  // the filter fields. The position is worked out anew for each click.
  auto clickHeader = [&] {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(cd) + header->sectionSize(cd) / 2, 8));
    drain();
  };
  auto centres = [&] {
    std::vector<double> values;
    for (int r = 0; r < table->model()->rowCount(); ++r) {
      // The sort role gives the number behind the cell. Compared as text, "1000" would come before
      // "800" and a right order would look wrong.
      values.push_back(
          table->model()->index(r, cd).data(BeltResultTableModel::SortValueRole).toDouble());
    }
    return values;
  };
  // The first click on this column sorts upwards and the second downwards, so no earlier step may
  // click this header.
  clickHeader();
  auto ascending = centres();
  EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
  clickHeader();
  auto descending = centres();
  // Walking backwards through a descending list must give an ascending one: 900, 850, 850, 800 is
  // read as 800, 850, 850, 900, and equal neighbours pass.
  EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
  // Filtering by belt type keeps that line's rows only; clearing it brings all back.
  const QString firstType = QString::fromStdString(rows.front().beltType);
  auto* filter = header->findChild<QLineEdit*>("filter_beltType");
  ASSERT_NE(filter, nullptr);
  QTest::keyClicks(filter, firstType);
  // The row count can only fall if the results hold another belt type as well, which the check on
  // types above has looked at. With one type alone this wait would run out.
  ASSERT_TRUE(
      waitUntil([&] { return table->model()->rowCount() < static_cast<int>(rows.size()); }));
  for (int r = 0; r < table->model()->rowCount(); ++r) {
    EXPECT_EQ(cell(table, r, BeltResultColumn::beltType), firstType);
  }
  filter->selectAll();
  QTest::keyClick(filter, Qt::Key_Backspace);
  ASSERT_TRUE(
      waitUntil([&] { return table->model()->rowCount() == static_cast<int>(rows.size()); }));
  // The selection did not move with sorting or filtering.
  EXPECT_EQ(*results.state().selectedResultId, rows.front().id);

  EXPECT_EQ(saveProject(m, "Mill fan drive", "Line 3, 7.5 kW"), "Project Saved Successfully");
  DriveHistoryCubit& history = m.state->driveHistoryCubit();
  ASSERT_TRUE(waitUntil([&] { return !history.state().historyList.empty(); }));

  // Ticks all the reports at once, which is why exactly three PDF files are waited for below.
  m.press("check_box_all");
  m.press("download_button");
  // The customer dialog need not come up, so it is looked for once and not waited for; when it is
  // there it has to be closed before the reports are written.
  if (auto* info = m.find("customer_info_dialog")) click(info->findChild<QWidget*>("okay"));
  const QDir downloads(m.downloads());
  ASSERT_TRUE(waitUntil([&] { return downloads.entryList({"*.pdf"}, QDir::Files).size() == 3; }));
  QString all;
  for (const QString& file : downloads.entryList({"*.pdf"}, QDir::Files, QDir::Name)) {
    const QString text = pdfText(downloads.filePath(file));
    EXPECT_FALSE(text.isEmpty()) << file.toStdString();
    // The tensioning report is known by its file name and is the only one checked for these
    // figures. A line such as "Span Length (L):   812.4 mm" matches, the doubled backslashes
    // making the brackets literal.
    if (file.startsWith("beltTensioning_")) {
      // In the profile's units.
      EXPECT_TRUE(text.contains(QRegularExpression("Span Length \\(L\\):\\s+[0-9.]+ mm")))
          << text.toStdString();
      EXPECT_TRUE(text.contains(QRegularExpression("Tensioning Force \\(F\\):\\s+[0-9.]+ ")))
          << text.toStdString();
      EXPECT_TRUE(text.contains(QRegularExpression("Tensioning Deflection \\(q\\):\\s+[0-9.]+")))
          << text.toStdString();
    }
    // The texts are joined because the part number and the centre distance need to appear in at
    // least one report, not in every one.
    all += text;
  }
  EXPECT_TRUE(all.contains(partNumber));
  // The distance is looked for as the very text the grid showed, so the grid and the reports have
  // to round and format it alike.
  EXPECT_TRUE(all.contains(centreDistance)) << centreDistance.toStdString();
  m.settle();
}

// Follows one project through calculation, saving, reopening and updating. The stock length and
// the row ids serve as the evidence that going back, reopening and calculating again lose nothing.
TEST_F(Journeys, ExistingDriveIsCalculatedSavedReopenedAndUpdated) {
  registerVerified("existing@example.com");
  Machine& m = signedIn("existing@example.com");
  selectSections(m, "existing_drive_design_button",
                 {{"classical", testing::section("stNaClassicalA")}});
  ASSERT_NE(m.waitFor("existing_drive_layout"), nullptr);
  DriveDesignCubit& design = m.view->providers().get<DriveDesignCubit>();
  // Pulleys, belt width and a stock length, each picked from its list.
  m.chooseNearest("driveRDiameterOrTeeth", 125);
  m.chooseNearest("driveNDiameterOrTeeth", 250);
  m.enter("driveRSpeed", "1450");
  m.enter("engineLoad", "3");
  m.chooseNearest("beltWidthOrGroove", 3);
  m.press("check_box_DriveSpecTypeForCalculation.stockBeltLength");
  m.chooseNearest("stockBeltLength", 60);
  // The list need not contain exactly 60, so the length really picked is read back from the state.
  // The later checks compare with this value and not with 60.
  const double stockLength = design.state().stockBeltLength;
  EXPECT_GT(stockLength, 0);
  assignServiceFactor(m);
  calculate(m);
  BeltResultCubit& results = m.view->providers().get<BeltResultCubit>();
  ASSERT_FALSE(results.state().rows().empty());
  // Back to the design and calculated again with nothing changed: the same rows.
  const auto firstRows = results.state().beltResultList;
  m.press("back_button");
  ASSERT_NE(m.waitFor("existing_drive_layout"), nullptr);
  calculate(m);
  ASSERT_EQ(results.state().rows().size(), firstRows->size());
  // Equal ids show that the same input leads to the same result ids; ids made afresh by each
  // calculation would fail here.
  EXPECT_EQ(results.state().rows().front().id, firstRows->front().id);
  EXPECT_EQ(design.state().stockBeltLength, stockLength);
  EXPECT_EQ(saveProject(m, "Kiln drive as built", "Existing A-section drive"),
            "Project Saved Successfully");

  // Reopened from the dashboard, edited, calculated again and updated in place.
  goToDashboard(m);
  auto* dialog = openRecordDialog(m, "1");
  ASSERT_NE(dialog, nullptr);
  click(dialog->findChild<QWidget*>("edit_open_button"));
  // Editing starts at the belt selection with the project's section already ticked, so Proceed can
  // be pressed without any search.
  ASSERT_NE(m.waitFor("belt_selection_screen"), nullptr);
  m.press("proceed_with_belt_selection_button");
  ASSERT_NE(m.waitFor("existing_drive_layout"), nullptr);
  EXPECT_EQ(design.state().stockBeltLength, stockLength);
  m.enter("driveRSpeed", "1750");
  // No service factor is assigned this time. It has to come back with the reopened project, or
  // Proceed would stay disabled and calculate would fail.
  calculate(m);
  auto* update = m.waitFor<QWidget>("save_project_button");
  ASSERT_NE(update, nullptr);
  click(update);
  auto* title = m.waitFor<QLabel>("save_dialog_title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Update Confirmation");
  m.press("save_and_proceed_button");
  ASSERT_TRUE(waitUntil([&] { return m.find("save_result_dialog") == nullptr; }));
  DriveHistoryCubit& history = m.state->driveHistoryCubit();
  // The size is tested first because front() on an empty list is undefined, and the design data is
  // tested before it is read. A size of 1 rules out a second copy beside the old one, and "synced"
  // shows that the upload has ended too.
  auto updated = [&] {
    const auto& list = history.state().historyList;
    return list.size() == 1 && list.front()->existingDriveDesignData &&
           list.front()->existingDriveDesignData->driveRSpeed == 1750 &&
           list.front()->syncStatus == "synced";
  };
  ASSERT_TRUE(waitUntil(updated)) << "the project was not updated in place and uploaded";
  EXPECT_EQ(history.state().historyList.front()->name, "Kiln drive as built");
  // The service is asked only after the synchronisation has ended, so the answer cannot fall in
  // the middle of an upload.
  ASSERT_TRUE(waitUntil([&] { return !history.isSyncing(); }));
  // The service holds the one project, in its updated version.
  const auto atService = recordsAtTheService("existing@example.com");
  ASSERT_EQ(atService.size(), 1u);
  EXPECT_EQ(atService.front().name.value_or(""), "Kiln drive as built");
  ASSERT_TRUE(atService.front().driveDesignInputs.has_value());
  // A missing key reads as 0.0 and so fails the comparison with 1750.
  EXPECT_EQ(atService.front().driveDesignInputs->value("driveRSpeed", 0.0), 1750.0);
  m.settle();
}

// Ends the session at the service while the machine still holds its token, then shows that the
// sign-out removes the token but neither the local projects nor those at the service.
TEST_F(Journeys, ASessionEndedAtTheServiceSignsOutAtTheNextActionAndKeepsTheProjects) {
  registerVerified("revoked@example.com");
  Machine& m = signedIn("revoked@example.com");
  selectSections(m, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
  // Speeds and centre distance are left as the form has them. The load and the service factor are
  // enough for Proceed to become enabled, and the journeys below use the same short form.
  m.enter("engineLoad", "7.5");
  assignServiceFactor(m);
  calculate(m);
  ASSERT_EQ(saveProject(m, "Before the session ended", "kept"), "Project Saved Successfully");
  m.settle();

  endSessionsOf("revoked@example.com");
  // A synchronisation that runs after this meets the ended session, logs it and signs out: the
  // road under test, not a fault. Which it meets depends on which comes first: the service's
  // refusal of the ended token, or the sign-out of the profile's save, which has removed the token.
  allowWarning("expired userToken");
  allowWarning("no access token is stored");
  // The next action that needs the service: saving a profile change.
  m.press("rail_profile_button");
  ASSERT_NE(m.waitFor("profile_screen"), nullptr);
  auto* firstName = m.waitFor<OutlinedTextField>("first_name_field");
  ASSERT_NE(firstName, nullptr);
  // The route is tested first: a sign-out can already have happened in the background and taken
  // the page and its field away, and then the field must not be read. Otherwise "Ada" shows that
  // the profile has been loaded and can be edited.
  ASSERT_TRUE(waitUntil([&] { return m.route() == "/" || firstName->text() == "Ada"; }));
  // A background synchronisation may have signed the user out already, and then there is no form
  // left to fill in. "Adele" differs from the loaded name, so there is a change to save.
  if (m.route() != "/") {
    m.type("first_name_field", "Adele");
    m.press("save_changes_button");
  }
  ASSERT_TRUE(waitUntil([&] { return m.route() == "/"; }))
      << m.route().toStdString() << " profile state "
      << static_cast<int>(m.state->profileBloc().state().kind) << " changed "
      << m.state->profileBloc().state().isProfileChanged.value_or(false);
  ASSERT_NE(m.waitFor("login_screen"), nullptr);
  EXPECT_TRUE(m.channels.stored("access_token").empty());

  // Signed in again, the saved project is still there.
  m.type("login_email_form_field", "revoked@example.com");
  m.type("login_password_form_field", kPassword);
  m.press("login_button");
  // The sign-in is done by hand because signedIn would make a new machine, and the point here is
  // that this one has kept its projects. Consent and profile exist, so the dashboard follows
  // directly.
  ASSERT_TRUE(waitUntil([&] { return m.route() == "/dashboard"; }));
  DriveHistoryCubit& history = m.state->driveHistoryCubit();
  ASSERT_TRUE(waitUntil([&] { return history.state().historyList.size() == 1; }));
  EXPECT_EQ(history.state().historyList.front()->name, "Before the session ended");
  EXPECT_EQ(projectsAtTheService("revoked@example.com"),
            std::vector<std::string>{"Before the session ended"});
  m.settle();
}

// Signed in before, in a home reached through a link, the user starts while the connection is up
// but the service refuses connections: the projects show from this computer's copy with words
// that the service cannot be reached; no retry dialog stands over them. Once the service is back,
// the next synchronisation (after a save) brings what another computer added meanwhile.
TEST_F(Journeys, AStartAgainstARefusingServiceShowsTheLocalProjectsAndALaterSyncCatchesUp) {
  // Both warnings belong to the start against the stopped service further down and are expected
  // there.
  allowWarning("Sync Failed");
  allowWarning("Couldn't connect");
  // signedIn reads this flag, so it has to be set before the first call. It also holds for the
  // second machine made later in this journey.
  linkedHomes = true;
  registerVerified("refused@example.com");
  Machine& m = signedIn("refused@example.com");
  selectSections(m, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
  m.enter("engineLoad", "7.5");
  assignServiceFactor(m);
  calculate(m);
  ASSERT_EQ(saveProject(m, "Kept here", "first"), "Project Saved Successfully");
  m.settle();
  // The project must have reached the service before the machine and then the service are stopped,
  // so that the second start has nothing left to upload.
  ASSERT_TRUE(waitUntil([&] { return !m.state->driveHistoryCubit().isSyncing(); }));
  m.shutDown();

  // The service's port refuses connections; the host still reports a connection.
  ASSERT_EQ(emulator->stop(), 0);
  // The same machine starts again with the session it has stored, so the dashboard is expected
  // without a sign-in.
  m.start();
  ASSERT_TRUE(waitUntil([&] { return m.route() == "/dashboard"; })) << m.route().toStdString();
  DriveHistoryCubit& history = m.state->driveHistoryCubit();
  // Both conditions are needed: the list shows that the local copy was read, and the error shows
  // that the attempt to synchronise has been made and has failed. Only then do the checks on the
  // words and on the absent dialog mean anything.
  ASSERT_TRUE(waitUntil([&] {
    return history.state().historyList.size() == 1 && !history.state().syncError.empty();
  }));
  EXPECT_EQ(history.state().historyList.front()->name, "Kept here");
  auto* said = m.waitFor<QLabel>("dashboard_sync_error");
  ASSERT_NE(said, nullptr);
  EXPECT_TRUE(said->text().contains("the service could not be reached"))
      << said->text().toStdString();
  EXPECT_TRUE(said->text().contains("The projects on this computer are shown"));
  EXPECT_EQ(m.find("profile_load_error_dialog"), nullptr);
  m.settle();

  // Back; another computer adds a project; the next save's synchronisation brings it here.
  emulator->restart();
  // A second machine of the same user. The first one keeps running meanwhile, still on its
  // dashboard, and has no notice of the project saved here.
  Machine& other = signedIn("refused@example.com");
  selectSections(other, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
  other.enter("engineLoad", "7.5");
  assignServiceFactor(other);
  calculate(other);
  ASSERT_EQ(saveProject(other, "From elsewhere", "second"), "Project Saved Successfully");
  other.settle();
  other.shutDown();
  m.useHome();
  selectSections(m, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
  m.enter("engineLoad", "7.5");
  assignServiceFactor(m);
  calculate(m);
  ASSERT_EQ(saveProject(m, "After the return", "third"), "Project Saved Successfully");
  // The three are the project from before the stop, the one from the other machine and the one
  // just saved. The error of the failed start has to be cleared as well.
  ASSERT_TRUE(waitUntil([&] {
    return history.state().historyList.size() == 3 && !history.isSyncing() &&
           history.state().syncError.empty();
  }));
  m.settle();
  // The names are expected in alphabetical order, not in the order in which they were saved.
  EXPECT_EQ(projectsAtTheService("refused@example.com"),
            (std::vector<std::string>{"After the return", "From elsewhere", "Kept here"}));
}

// Tells two things apart: the service not answering, which decides where a save ends up, and the
// host's own report of its connection, which drives the banner and the offer to synchronise.
TEST_F(Journeys, OfflineSaveIsOfferedForSyncWhenTheServiceReturns) {
  registerVerified("offline@example.com");
  Machine& m = signedIn("offline@example.com");
  selectSections(m, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
  m.enter("engineLoad", "7.5");
  assignServiceFactor(m);
  calculate(m);
  ASSERT_EQ(saveProject(m, "Online", "saved online"), "Project Saved Successfully");
  m.settle();
  // The synchronisation that follows the save ends before the service goes away.
  DriveHistoryCubit& history = m.state->driveHistoryCubit();
  ASSERT_TRUE(waitUntil([&] { return !history.isSyncing(); }));
  // These results are that project now: another project is another design.
  auto* saveButton = m.find<QPushButton>("save_project_button");
  // The button's text shows that another save from this page would change "Online" instead of
  // adding a project. That is why the design is begun anew from the dashboard.
  ASSERT_NE(saveButton, nullptr);
  EXPECT_EQ(saveButton->text(), "Update Project");
  goToDashboard(m);
  selectSections(m, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
  m.enter("engineLoad", "7.5");
  assignServiceFactor(m);
  calculate(m);
  m.settle();
  // A synchronisation still running when the service stops would fail and leave an error that this
  // journey does not expect.
  ASSERT_TRUE(waitUntil([&] { return !history.isSyncing(); }));

  // The service goes away: the copy is kept on this computer, and no synchronisation is tried
  // while the service cannot be reached.
  ASSERT_EQ(emulator->stop(), 0);
  // The other title tells the user that the project is only here. The save itself still succeeds.
  EXPECT_EQ(saveProject(m, "Offline copy", "saved offline"), "Project Saved on This Computer");
  // The host reports the connection lost: the banner tells of the record waiting.
  m.channels.reportConnection(nlohmann::json::array({"none"}));
  goToDashboard(m);
  auto* banner = m.waitFor<QLabel>("offline_banner");
  ASSERT_NE(banner, nullptr);

  // Back: the offer to synchronise, and Sync uploads the copy.
  emulator->restart();
  // The service is up again before the connection is reported, so whatever the report sets off
  // finds a service that answers.
  m.channels.reportConnection(nlohmann::json::array({"ethernet"}));
  // The size check is not only a count: all_of is true for an empty list, so without it a list not
  // yet filled would pass as synchronised.
  auto allSynced = [&] {
    const auto& list = history.state().historyList;
    return list.size() == 2 && std::all_of(list.begin(), list.end(),
                                           [](const auto& r) { return r->syncStatus == "synced"; });
  };
  ASSERT_NE(m.waitFor("sync_confirm_dialog"), nullptr);
  // Checked before Sync is pressed, so an upload that did not wait for the user's consent is
  // caught here.
  EXPECT_FALSE(allSynced()) << "the copy was uploaded without the offer";
  m.press("sync_confirm_button");
  ASSERT_TRUE(waitUntil([&] { return m.find("sync_confirm_dialog") == nullptr; }));
  ASSERT_TRUE(waitUntil(allSynced));
  m.settle();
  EXPECT_EQ(projectsAtTheService("offline@example.com"),
            (std::vector<std::string>{"Offline copy", "Online"}));
}

// The projects file cannot be read: Save says the project was not saved and sends nothing, in a
// new dialog of the same results too; once the file can be read a last save stores the one
// project here and at the service.
TEST_F(Journeys, ASaveThatCannotBeStoredHereSendsNothingAndALaterSaveIsTheOneProject) {
  allowWarning("the project was not saved");
  registerVerified("retry@example.com");
  Machine& m = signedIn("retry@example.com");
  selectSections(m, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
  m.enter("engineLoad", "7.5");
  assignServiceFactor(m);
  calculate(m);
  m.settle();
  DriveHistoryCubit& history = m.state->driveHistoryCubit();
  // The repository is switched to other credentials next, so no synchronisation may still be
  // working with it.
  ASSERT_TRUE(waitUntil([&] { return !history.isSyncing(); }));
  DriveHistoryRepo& repo = m.view->providers().get<DriveHistoryRepo>();
  // The id and the key are kept because initializeRepo replaces them, and the last part of the
  // journey needs them to open the user's own projects again.
  const std::string userId = repo.userId();
  const std::string key = repo.uniqueKey();
  repo.initializeRepo("unreadable", "not-a-key");
  // Two rounds, each with a dialog of its own over the same results. The trace adds the round, 0
  // or 1, to a failure message.
  for (int dialog = 0; dialog < 2; ++dialog) {
    SCOPED_TRACE(dialog);
    m.press("save_project_button");
    // saveProject cannot be used here, as it waits for a success dialog that must not come.
    auto* nameField = m.waitFor<FloatingLabelTextFormField>("drive_name_field");
    ASSERT_NE(nameField, nullptr);
    nameField->lineEdit()->selectAll();
    testing::typeInto(nameField->lineEdit(), "Pump");
    m.press("save_and_proceed_button");
    // Declared outside the lambda so that the label found by the last poll can still be read after
    // the wait.
    QLabel* error = nullptr;
    // The label can be there with no text, so the wait is for words and not just for the widget.
    ASSERT_TRUE(waitUntil([&] {
      error = m.find<QLabel>("save_project_error");
      return error && !error->text().isEmpty();
    }));
    EXPECT_TRUE(error->text().contains("The project was not saved, and nothing was sent"))
        << error->text().toStdString();
    m.press("save_cancel_button");
    ASSERT_TRUE(waitUntil([&] { return m.find("save_result_dialog") == nullptr; }));
  }
  EXPECT_TRUE(projectsAtTheService("retry@example.com").empty());

  // Opens the user's own store again. The page and its results are the same as before, so this is
  // a further attempt at the same project and not a new calculation.
  repo.initializeRepo(userId, key);
  ASSERT_EQ(saveProject(m, "Pump", "notes"), "Project Saved Successfully");
  m.settle();
  ASSERT_TRUE(waitUntil([&] { return !history.isSyncing(); }));
  // Exactly one entry, although Save was pressed three times: the two failed attempts have left
  // nothing behind.
  EXPECT_EQ(projectsAtTheService("retry@example.com"), std::vector<std::string>{"Pump"});
}

// Two machines of one user, both running until the deletion. It shows what travels through the
// service, names and deletions, and what stays local, the description.
TEST_F(Journeys, ASecondMachineSeesTheProjectsAndItsDeletionReachesTheFirst) {
  registerVerified("two@example.com");
  Machine& first = signedIn("two@example.com");
  selectSections(first, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
  first.enter("engineLoad", "7.5");
  assignServiceFactor(first);
  calculate(first);
  ASSERT_EQ(saveProject(first, "Pump A", "north hall"), "Project Saved Successfully");
  // Another project is another design: the results of the first are that project now.
  goToDashboard(first);
  selectSections(first, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
  first.enter("engineLoad", "7.5");
  assignServiceFactor(first);
  calculate(first);
  ASSERT_EQ(saveProject(first, "Pump B", "south hall"), "Project Saved Successfully");
  first.settle();

  // The service is never sent a description (neither a new project nor an edit carries one),
  // so the second machine lists the names; the descriptions stay on the machine that wrote them.
  Machine& second = signedIn("two@example.com");
  // This account already has its profile, so signedIn took this machine straight to the dashboard,
  // and the rail leads from there to the history.
  second.press("rail_destination_1");
  ASSERT_NE(second.waitFor("drive_history_screen"), nullptr);
  auto* table = second.waitFor<QTableView>("drive_history_table");
  ASSERT_NE(table, nullptr);
  // The names are sorted so that the comparison does not depend on the order in which the grid
  // lists them.
  auto names = [](QTableView* t) {
    QStringList list;
    for (int r = 0; r < t->model()->rowCount(); ++r) {
      list << t->model()->index(r, kHistoryNameColumn).data().toString();
    }
    list.sort();
    return list;
  };
  ASSERT_TRUE(waitUntil([&] {
    return names(table) == QStringList{"Pump A", "Pump B"};
  })) << names(table).join(", ").toStdString();
  // Delete "Pump B" there.
  int row = 0;
  // If the name were missing, the loop would end at rowCount and the index below would be invalid.
  // The wait above has already seen "Pump B" in the table, so the row is found.
  while (row < table->model()->rowCount() &&
         table->model()->index(row, kHistoryNameColumn).data().toString() != "Pump B") {
    ++row;
  }
  const QModelIndex cellIndex = table->model()->index(row, kHistoryDeleteColumn);
  // Scrolling comes first because visualRect gives a place in the viewport, and a cell scrolled
  // out of sight would be clicked outside the visible part.
  table->scrollTo(cellIndex);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cellIndex).center());
  second.press("delete_confirm_button");
  ASSERT_TRUE(waitUntil([&] { return names(table) == QStringList{"Pump A"}; }));
  // The row leaves the table before the service has necessarily heard of it. The second machine is
  // shut down only when the service no longer has the project, or the first could not learn of the
  // deletion.
  ASSERT_TRUE(waitUntil([&] {
    return projectsAtTheService("two@example.com") == std::vector<std::string>{"Pump A"};
  }));
  second.shutDown();

  // The first machine, started again, synchronises and drops it too.
  first.shutDown();
  first.start();
  ASSERT_TRUE(waitUntil([&] { return first.route() == "/dashboard"; }));
  DriveHistoryCubit& history = first.state->driveHistoryCubit();
  // Right after the start the list can still hold both projects from the local copy; it comes down
  // to one when the synchronisation brings the deletion.
  ASSERT_TRUE(waitUntil([&] {
    const auto& list = history.state().historyList;
    return list.size() == 1 && list.front()->name == "Pump A";
  }));
  ASSERT_TRUE(waitUntil([&] { return !history.isSyncing(); }));
  // The service has no description to send, so the synchronisation must merge into the local
  // record and not replace it.
  EXPECT_EQ(history.state().historyList.front()->description, "north hall")
      << "the synchronisation kept this machine's description";
  first.settle();
}

// Calculates one drive twice, first in metric units and then, after a change of the profile, in
// inches and horsepower. The rows must agree while the form, the grid and the report change their
// units.
TEST_F(Journeys, InchesAndHorsepowerShowTheSameSolution) {
  registerVerified("units@example.com");
  Machine& m = signedIn("units@example.com");
  // Used for the metric pass only. The second pass repeats the steps in full because it checks the
  // form's units between opening it and filling it in.
  auto design = [&](const QString& load, const QString& centres) {
    selectSections(m, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
    m.enter("driveRSpeed", "1750");
    m.enter("driveNSpeed", "875");
    m.enter("engineLoad", load);
    m.enter("centerDistance", centres);
    assignServiceFactor(m);
    calculate(m);
  };
  design("7.5", "800");
  BeltResultCubit& results = m.view->providers().get<BeltResultCubit>();
  // A copy, because the second calculation goes through the same cubit and replaces its rows.
  const std::vector<BeltResult> metric = results.state().rows();
  ASSERT_FALSE(metric.empty());
  QTableView* table = grid(m);
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->model()
                  ->headerData(column(BeltResultColumn::centerDistance), Qt::Horizontal)
                  .toString()
                  .contains("[mm]"));
  m.press("begin_new_calculation_button");
  ASSERT_NE(m.waitFor("dashboard_screen"), nullptr);

  // The profile in inches and horsepower.
  m.press("rail_profile_button");
  ASSERT_NE(m.waitFor("profile_screen"), nullptr);
  auto* firstName = m.waitFor<OutlinedTextField>("first_name_field");
  ASSERT_NE(firstName, nullptr);
  // The loaded first name shows that the page has the stored profile, so the units are chosen only
  // after that.
  ASSERT_TRUE(waitUntil([&] { return firstName->text() == "Ada"; }));
  m.choose("dimension_drop_down", "Inches");
  m.choose("power_drop_down", "Horsepower");
  m.press("save_changes_button");
  ProfileBloc& profile = m.state->profileBloc();
  // Both units are checked in the bloc's profile map, not in the drop-downs, which show the new
  // choice before anything is saved.
  ASSERT_TRUE(waitUntil([&] {
    return profile.state().profileMap &&
           profile.state().profileMap->value("dimension") == "Inches" &&
           profile.state().profileMap->value("power") == "Horsepower";
  }));
  m.press("back_to_dashboard_button");
  ASSERT_NE(m.waitFor("dashboard_screen"), nullptr);
  m.settle();

  // The same drive in the new units: 7.5 kW = 10.0576 hp, 800 mm = 31.4961 in.
  selectSections(m, "new_drive_design_button", {{"8m", testing::section("stNaTalvyn8M")}});
  auto* loadUnit = m.waitFor<QComboBox>("engineLoad_unit");
  auto* centreUnit = m.waitFor<QComboBox>("centerDistance_unit");
  ASSERT_TRUE(loadUnit && centreUnit);
  EXPECT_EQ(loadUnit->currentText(), "Hp");
  EXPECT_EQ(centreUnit->currentText(), "In");
  m.enter("driveRSpeed", "1750");
  m.enter("driveNSpeed", "875");
  // 7.5 / 0.7457 gives 10.0576, so this is mechanical horsepower; in metric horsepower the same
  // load would be about 10.197. The centre distance is 800 / 25.4.
  m.enter("engineLoad", "10.0576");
  m.enter("centerDistance", "31.4961");
  assignServiceFactor(m);
  calculate(m);
  const std::vector<BeltResult> imperial = results.state().rows();
  // Fatal, because the loop below uses one index for both lists.
  ASSERT_EQ(imperial.size(), metric.size());
  for (std::size_t i = 0; i < metric.size(); ++i) {
    EXPECT_EQ(imperial[i].beltPartNumber, metric[i].beltPartNumber) << i;
    // The rows hold the distance in one unit whatever the profile says: 800 beside 31.5 would be
    // far outside the tolerance. The input itself is hardly off, since 31.4961 in is 800.001 mm.
    EXPECT_NEAR(imperial[i].centerDistance, metric[i].centerDistance, 0.5) << i;
  }
  // The results page has been left and opened again since the first lookup, so the old pointer is
  // not used any more.
  table = grid(m);
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->model()
                  ->headerData(column(BeltResultColumn::centerDistance), Qt::Horizontal)
                  .toString()
                  .contains("[Inch]"))
      << table->model()
             ->headerData(column(BeltResultColumn::centerDistance), Qt::Horizontal)
             .toString()
             .toStdString();
  // Only the tensioning report is ticked, so one file is waited for.
  m.press("check_box_belt_tensioning");
  m.press("download_button");
  const QDir downloads(m.downloads());
  ASSERT_TRUE(waitUntil(
      [&] { return downloads.entryList({"beltTensioning_*.pdf"}, QDir::Files).size() == 1; }));
  const QString text =
      pdfText(downloads.filePath(downloads.entryList({"beltTensioning_*.pdf"}, QDir::Files)[0]));
  // The length follows the profile's unit, as does the grid's heading. In the pattern for the
  // forces below, the closing (\s|$) makes the N stand alone, so a longer unit that begins with N
  // would not match.
  EXPECT_TRUE(text.contains(QRegularExpression("Span Length \\(L\\):\\s+[0-9.]+ Inch")))
      << text.toStdString();
  // The profile sets no force unit: both tensioning forces stay in newtons.
  EXPECT_TRUE(text.contains(
      QRegularExpression("Tensioning Force \\(F\\):\\s+[0-9.]+ N\\s+[0-9.]+ N(\\s|$)")))
      << text.toStdString();
  m.settle();
}

}  // namespace
}  // namespace quorvel::journeys
