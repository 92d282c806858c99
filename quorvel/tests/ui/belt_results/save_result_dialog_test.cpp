// The save dialog as a person uses it: name rules, the update use's change detection, double
// presses, the copy use and the success panel, offline included.
#include "quorvel/belt_results/widgets/save_result_dialog.h"
#include "core/no_calculator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <future>

#include "core/store_test_support.h"
#include "quorvel/belt_results/widgets/drive_solution_summary_header.h"
#include "quorvel/dashboard/widgets/dashboard_record_dialogs.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "support/design_on_screen.h"
#include "support/saved_history_fake.h"
#include "support/ui_harness.h"
#include "zelq/errors.h"

namespace quorvel {
namespace {

using testing::findByName;

using quorvel_test::NoCalculator;

// The design that both the fixture's current design and savedRecord start from. Since they are
// equal, a dialog opened on the saved record sees no change until a test makes one. It is returned
// by value, so a test can alter its copy freely.
testing::DesignOnScreen design() {
  testing::DesignOnScreen on;
  DriveDesignState& in = on.design;
  in.driveRSpeed = 1750;
  in.driveNSpeed = 875;
  in.engineLoad = 10;
  on.beltCodes = {3, 7};
  in.serviceFactorSynchronous = 1.7;
  in.serviceFactorVBelt = 1.2;
  // The unit map has to be set, because the "a unit" case below changes its load unit through the
  // pointer.
  in.fieldToUnitMap =
      FieldUnitMap{.load = PowerUnit::kilowatt,
                   .lengths = {{DriveSpecField::centerDistance, LengthUnit::millimetre},
                               {DriveSpecField::maxCCTravelDistance, LengthUnit::millimetre},
                               {DriveSpecField::maxDriveRDiameter, LengthUnit::millimetre},
                               {DriveSpecField::maxDriveRWidth, LengthUnit::millimetre},
                               {DriveSpecField::driveShaftSize, LengthUnit::millimetre}}};
  in.hoursPerWeek = 40;
  return on;
}

// Tests the dialog on a real local store in a temporary folder, with the service and the history
// replaced. A test steers the service through answer, changes the design through current, and then
// reads events, history and the store to see what the dialog did.
class SaveResultDialogTest : public ::testing::Test {
 protected:
  // The order matters: the adapters are registered before the repo uses the database, and
  // initializeRepo then opens the store for one user with a valid key.
  SaveResultDialogTest() {
    database = std::make_unique<object_store::Database>(folder.path().toStdString());
    Database::registerAdapters(*database);
    historyRepo = std::make_unique<DriveHistoryRepo>("", "", *database, secureStore);
    historyRepo->initializeRepo("user-1", quorvel_test::urlSafeKeyText('k'));
  }

  // The scope points at the fixture's members, so a dialog using it must not outlive the test. The
  // design is read when the dialog asks for it, so an assignment to current also reaches scopes
  // made earlier.
  SaveDialogScope scope() {
    SaveDialogScope s;
    s.beltResultRepo = &repo;
    s.driveHistoryRepo = historyRepo.get();
    s.history = &history;
    s.currentDesign = [this] { return current.record(); };
    s.logEvent = [this](const QString& e) { events.push_back(e.toStdString()); };
    s.toasts = &toasts;
    return s;
  }

  // Builds a record with a service id but does not put it in the store. The copy tests can
  // therefore expect a stored count of 1, which is the copy alone.
  std::shared_ptr<const DriveHistoryEntity> savedRecord() {
    auto record = unsyncedRecordOf(saveRequestOf(" Fan ", "Roof", design().record()));
    record->historyId = "srv-1";
    return record;
  }

  // Waits for the repo's answer, so the count includes the saves that have finished by now.
  std::size_t storedCount() {
    return quorvel_test::await(historyRepo->getAllDriveHistories()).size();
  }

  // Declared before the database and the repo so that it is destroyed after them; the folder must
  // exist for as long as they have files in it.
  QTemporaryDir folder;
  quorvel_test::FakeStore secureStore;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<DriveHistoryRepo> historyRepo;
  // The service's reply to a create request, successful unless a test replaces it. A function that
  // throws stands for a failed request.
  std::function<zelq::DriveHistoryCreateResponse()> answer = [] {
    return zelq::DriveHistoryCreateResponse{"srv-2"};
  };
  // Looks up answer at each request instead of copying it, so a test can assign a new one after
  // the fixture is built.
  BeltResultRepo repo{[this](const zelq::DriveHistoryCreateRequest&) { return answer(); }};
  testing::FakeSavedHistory history;
  testing::DesignOnScreen current = design();
  std::vector<std::string> events;
  ToastManager toasts;
};

TEST_F(SaveResultDialogTest, ANameOfSpacesIsRefusedAndSaveStaysDisabled) {
  SaveResultDialog dialog(scope(), std::nullopt, std::nullopt, nullptr, false, false);
  testing::showAndSettle(&dialog);
  auto* name = findByName<FloatingLabelTextFormField>(&dialog, "drive_name_field");
  auto* save = findByName<CustomElevatedButton>(&dialog, "save_and_proceed_button");
  EXPECT_EQ(findByName<QLabel>(&dialog, "save_dialog_title")->text(), "Save Confirmation");
  // The empty name disables saving but shows no demand yet; the error text is checked after
  // typing.
  EXPECT_FALSE(dialog.isUpdateEnabled(dialog.cubit().state()));
  testing::typeInto(name->lineEdit(), "   ");
  EXPECT_EQ(name->errorText(), "Please enter Drive Name*");
  EXPECT_FALSE(dialog.isUpdateEnabled(dialog.cubit().state()));
  // Pressing the disabled button must leave the dialog in editing and log no event, which shows
  // that no save began.
  testing::click(save);
  EXPECT_EQ(dialog.cubit().state().kind, SaveProjectState::Kind::editing);
  EXPECT_TRUE(events.empty());
  testing::grabToPng(&dialog, testing::grabFolder() + "/save_result_dialog_form.png");
}

// The drive name of a saved result is shorter than the shared field's default of 300.
TEST_F(SaveResultDialogTest, TheDriveNameTakesAtMost150Characters) {
  SaveResultDialog dialog(scope(), std::nullopt, std::nullopt, nullptr, false, false);
  testing::showAndSettle(&dialog);
  auto* name = findByName<FloatingLabelTextFormField>(&dialog, "drive_name_field");
  // Ten characters over the limit: the field keeps 150 and drops the rest rather than refusing the
  // whole input.
  testing::typeInto(name->lineEdit(), QString(160, 'd'));
  EXPECT_EQ(name->text(), QString(150, 'd'));
}

TEST_F(SaveResultDialogTest, UpdateIsEnabledOnlyByARealChange) {
  const auto record = savedRecord();
  // One way of changing, or not changing, a saved project. The design function alters the design
  // before the dialog opens, and the edit function alters the dialog's own fields afterwards.
  struct Case {
    const char* what;
    std::function<void(testing::DesignOnScreen&)> design;
    std::function<void(SaveResultDialog&)> edit;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"nothing", [](testing::DesignOnScreen&) {}, [](SaveResultDialog&) {}, false},
      {"spaces around the name", [](testing::DesignOnScreen&) {},
       [](SaveResultDialog& d) { d.cubit().updateDriveName("  Fan  "); }, false},
      {"another name", [](testing::DesignOnScreen&) {},
       [](SaveResultDialog& d) { d.cubit().updateDriveName("Fan 2"); }, true},
      {"another description", [](testing::DesignOnScreen&) {},
       [](SaveResultDialog& d) { d.cubit().updateDriveDescription("Roof 2"); }, true},
      {"a speed", [](testing::DesignOnScreen& in) { in.design.driveNSpeed = 900; },
       [](SaveResultDialog&) {}, true},
      {"a unit",
       [](testing::DesignOnScreen& in) { in.design.fieldToUnitMap->load = PowerUnit::horsepower; },
       [](SaveResultDialog&) {}, true},
      {"the belts", [](testing::DesignOnScreen& in) { in.beltCodes = {3}; },
       [](SaveResultDialog&) {}, true},
      {"an energy value", [](testing::DesignOnScreen& in) { in.design.energyCost = 0.2; },
       [](SaveResultDialog&) {}, true},
  };
  for (const Case& c : cases) {
    // Each case starts from the unchanged design, so a difference made by the case before cannot
    // enable the button.
    current = design();
    c.design(current);
    SaveResultDialog dialog(scope(), record->name, record->description, record, false, true);
    c.edit(dialog);
    EXPECT_EQ(dialog.isUpdateEnabled(dialog.cubit().state()), c.enabled) << c.what;
  }
  // The last case left an energy cost of 0.2 in the design. It is reset so that the new name is
  // the one change below.
  current = design();
  SaveResultDialog dialog(scope(), record->name, record->description, record, false, true);
  testing::showAndSettle(&dialog);
  EXPECT_EQ(findByName<QLabel>(&dialog, "save_dialog_title")->text(), "Update Confirmation");
  // Without this change the button would stay disabled and the click would do nothing.
  dialog.cubit().updateDriveName("Fan 3");
  testing::click(findByName<QWidget>(&dialog, "save_and_proceed_button"));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);  // closed without a result
  EXPECT_EQ(dialog.resultText(), "");
  // The dialog closes at once and the update reaches the history on its own time, so it is awaited
  // after the close.
  ASSERT_TRUE(testing::waitUntil([&] { return history.updates.size() == 1; }));
  // The fake joins name and description with a bar. The untouched description is sent along with
  // the new name.
  EXPECT_EQ(history.updates[0], "Fan 3|Roof");
  EXPECT_EQ(events, std::vector<std::string>{"update_drive_history"});
}

TEST_F(SaveResultDialogTest, SaveShowsTheSuccessPanelAndASecondPressDuringTheRequestDoesNothing) {
  std::promise<void> release;
  // Holds the reply back until the test releases it, which keeps the request open long enough for
  // a second press.
  std::shared_future<void> released = release.get_future().share();
  int sent = 0;
  // The wait must not run on the test's own thread: the click has to return for the test to reach
  // set_value. A second request would raise the count to 2.
  answer = [&] {
    ++sent;
    released.wait();
    return zelq::DriveHistoryCreateResponse{"srv-3"};
  };
  SaveResultDialog dialog(scope(), std::nullopt, std::nullopt, nullptr, false, false);
  testing::showAndSettle(&dialog);
  testing::typeInto(findByName<FloatingLabelTextFormField>(&dialog, "drive_name_field")->lineEdit(),
                    " Pump ");
  // Measured while the form is still shown, to compare with the success panel's dialog later.
  const int formHeight = dialog.height();
  auto* save = findByName<QWidget>(&dialog, "save_and_proceed_button");
  testing::click(save);
  // The state changes within the click itself, before any reply, and this is what makes the next
  // press harmless.
  EXPECT_EQ(dialog.cubit().state().kind, SaveProjectState::Kind::requested);
  testing::click(save);
  EXPECT_TRUE(findByName<QWidget>(&dialog, "save_progress")->isVisible());
  testing::grabToPng(&dialog, testing::grabFolder() + "/save_result_dialog_saving.png");
  // Has to come before the wait for saved, which could not end while the reply is held.
  release.set_value();
  ASSERT_TRUE(testing::waitUntil(
      [&] { return dialog.cubit().state().kind == SaveProjectState::Kind::saved; }));
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(events, std::vector<std::string>{"save_drive_project"});
  EXPECT_EQ(history.syncs, 1);
  EXPECT_EQ(findByName<QLabel>(&dialog, "save_success_title")->text(),
            "Project Saved Successfully");
  EXPECT_EQ(storedCount(), 1u);
  // The panel is as tall as its content, not as the taller form it replaced.
  auto* panel = findByName<QWidget>(&dialog, "save_success_panel");
  // The layout may settle some events after the page change, so the height is awaited, not read at
  // once.
  EXPECT_TRUE(testing::waitUntil([&] { return panel->height() == panel->sizeHint().height(); }))
      << panel->height() << " against " << panel->sizeHint().height();
  EXPECT_LT(dialog.height(), formHeight);
  testing::grabToPng(&dialog, testing::grabFolder() + "/save_result_dialog_saved.png");
  testing::click(findByName<QWidget>(&dialog, "save_success_ok_button"));
  EXPECT_EQ(dialog.resultText(), "SUCCESS");
}

TEST_F(SaveResultDialogTest, EnterSavesAndTheSuccessPanelClosesWithEnterOrEscapeAsOk) {
  // Both keys must give the same result. Escape is the less obvious one, since a QDialog normally
  // takes it as a rejection, yet here the project is already saved.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    SaveResultDialog dialog(scope(), std::nullopt, std::nullopt, nullptr, false, false);
    testing::showAndSettle(&dialog);
    testing::typeInto(
        findByName<FloatingLabelTextFormField>(&dialog, "drive_name_field")->lineEdit(), "Pump");
    testing::pressKey(&dialog, Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil(
        [&] { return dialog.cubit().state().kind == SaveProjectState::Kind::saved; }));
    // Checked before the key is sent, because the same key on the form would save or cancel
    // instead of confirming.
    ASSERT_TRUE(findByName<QWidget>(&dialog, "save_success_panel")->isVisible());
    testing::pressKey(&dialog, key);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.resultText(), "SUCCESS");
  }
}

// Typed through as a person does: the name, Tab, a description, Tab, Enter. The Tab out of the
// description moves on (it types no tab character) to "Save & Proceed", whose focus ring shows,
// and Enter saves.
TEST_F(SaveResultDialogTest, NameTabDescriptionTabEnterSavesWithTheFocusShown) {
  SaveResultDialog dialog(scope(), std::nullopt, std::nullopt, nullptr, false, false);
  testing::showAndSettle(&dialog);
  // Qt reports a focus widget for the active window, so the focus checks below need the dialog to
  // be active.
  dialog.activateWindow();
  auto* name = findByName<FloatingLabelTextFormField>(&dialog, "drive_name_field")->lineEdit();
  auto* description = findByName<QPlainTextEdit>(&dialog, "drive_description_field");
  auto* save = findByName<CustomElevatedButton>(&dialog, "save_and_proceed_button");
  // A click gives the focus without a ring, the keyboard with one.
  auto* cancel = findByName<CustomOutlinedButton>(&dialog, "save_cancel_button");
  cancel->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(cancel->showsFocusRing());
  // The focus has to leave the button and come back, so that it arrives with a new reason.
  name->setFocus(Qt::MouseFocusReason);
  cancel->setFocus(Qt::BacktabFocusReason);
  EXPECT_TRUE(cancel->showsFocusRing());
  name->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(cancel->showsFocusRing());
  QTest::keyClicks(name, "Pump");
  // Sent to the window and not to a widget, so Qt's own focus handling decides who receives it and
  // where Tab leads.
  QTest::keyClick(dialog.windowHandle(), Qt::Key_Tab);
  // Stops here if the Tab went elsewhere, as the text typed next would prove nothing.
  ASSERT_EQ(QApplication::focusWidget(), description);
  QTest::keyClicks(description, "Roof");
  EXPECT_FALSE(save->showsFocusRing());
  QTest::keyClick(dialog.windowHandle(), Qt::Key_Tab);
  EXPECT_EQ(description->toPlainText(), "Roof") << "no tab character typed";
  ASSERT_EQ(QApplication::focusWidget(), save);
  EXPECT_TRUE(save->showsFocusRing());
  testing::grabToPng(&dialog, testing::grabFolder() + "/save_result_dialog_focus_ring.png");
  QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
  ASSERT_TRUE(testing::waitUntil(
      [&] { return dialog.cubit().state().kind == SaveProjectState::Kind::saved; }));
  const auto saved = quorvel_test::await(historyRepo->getAllDriveHistories());
  // Asserted first, since front() on an empty list is undefined.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front()->name, "Pump");
  EXPECT_EQ(saved.front()->description, "Roof");
}

// However Save was reached, Enter on the success panel is its OK. The key is delivered as the
// window system delivers it: to the window's focus widget, even one the page change hid.
TEST_F(SaveResultDialogTest, EnterClosesTheSuccessPanelAfterSaveByMouseOrKey) {
  // The two ways leave the focus in different places when the form is replaced: on the Save button
  // after a click, in the name field after Enter. The closing key has to work from both.
  for (const bool byMouse : {true, false}) {
    SCOPED_TRACE(byMouse ? "Save clicked" : "Save by Enter");
    SaveResultDialog dialog(scope(), std::nullopt, std::nullopt, nullptr, false, false);
    testing::showAndSettle(&dialog);
    dialog.activateWindow();
    testing::typeInto(
        findByName<FloatingLabelTextFormField>(&dialog, "drive_name_field")->lineEdit(), "Pump");
    auto* save = findByName<QPushButton>(&dialog, "save_and_proceed_button");
    if (byMouse) {
      // A click gives the button the focus, as a person's click does.
      save->setFocus(Qt::MouseFocusReason);
      testing::click(save);
    } else {
      QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    }
    ASSERT_TRUE(testing::waitUntil(
        [&] { return dialog.cubit().state().kind == SaveProjectState::Kind::saved; }));
    ASSERT_TRUE(findByName<QWidget>(&dialog, "save_success_panel")->isVisible());
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.resultText(), "SUCCESS");
  }
}

TEST_F(SaveResultDialogTest, OfflineSaveSaysItIsKeptOnThisComputer) {
  // A plain runtime error stands for a connection that could not be made. The dialog treats it as
  // a save kept here and ends in saved, unlike the invalid request in the next test, which ends in
  // failed.
  answer = []() -> zelq::DriveHistoryCreateResponse {
    throw std::runtime_error("Couldn't connect to server");
  };
  SaveResultDialog dialog(scope(), std::nullopt, std::nullopt, nullptr, false, false);
  testing::showAndSettle(&dialog);
  dialog.cubit().updateDriveName("Pump");
  testing::click(findByName<QWidget>(&dialog, "save_and_proceed_button"));
  ASSERT_TRUE(testing::waitUntil(
      [&] { return dialog.cubit().state().kind == SaveProjectState::Kind::saved; }));
  EXPECT_EQ(findByName<QLabel>(&dialog, "save_success_title")->text(),
            "Project Saved on This Computer");
  EXPECT_EQ(storedCount(), 1u);
  EXPECT_EQ(history.syncs, 0) << "no synchronisation while the service cannot be reached";
  testing::grabToPng(&dialog, testing::grabFolder() + "/save_result_dialog_offline.png");
}

TEST_F(SaveResultDialogTest, AnUnsendableProjectIsAnErrorAndNothingIsStored) {
  // Matches the error below, though it is the throwing answer that makes the request fail here.
  current.beltCodes.clear();
  answer = []() -> zelq::DriveHistoryCreateResponse {
    throw zelq::InvalidRequestException("DriveHistoryCreateRequest", "belt list missing");
  };
  SaveResultDialog dialog(scope(), std::nullopt, std::nullopt, nullptr, false, false);
  testing::showAndSettle(&dialog);
  dialog.cubit().updateDriveName("Pump");
  testing::click(findByName<QWidget>(&dialog, "save_and_proceed_button"));
  ASSERT_TRUE(testing::waitUntil(
      [&] { return dialog.cubit().state().kind == SaveProjectState::Kind::failed; }));
  auto* error = findByName<QLabel>(&dialog, "save_project_error");
  EXPECT_TRUE(error->isVisible());
  EXPECT_TRUE(error->text().contains("belt list missing"));
  // A project the service could not accept is not kept for a later upload, in contrast to the
  // offline save.
  EXPECT_EQ(storedCount(), 0u);
  EXPECT_TRUE(dialog.isUpdateEnabled(dialog.cubit().state()));  // the user may try again
}

// The session ended: the service never judged the project, which stays here with its account
// for its next upload, and the shell signs out.
TEST_F(SaveResultDialogTest, ALostSessionKeepsTheProjectAndIsHandedToTheShell) {
  answer = []() -> zelq::DriveHistoryCreateResponse {
    // The 401 status is what separates this from the other failures: the project is stored as when
    // offline, but the dialog ends in unAuthorised.
    throw zelq::HttpRequestError("t", "u", "POST", 401, "m", "c", "e");
  };
  int lost = 0;
  SaveDialogScope s = scope();
  // Added to this test's own copy of the scope; the other tests leave the handler unset.
  s.onSessionLost = [&] { ++lost; };
  SaveResultDialog dialog(s, std::nullopt, std::nullopt, nullptr, false, false);
  testing::showAndSettle(&dialog);
  dialog.cubit().updateDriveName("Pump");
  testing::click(findByName<QWidget>(&dialog, "save_and_proceed_button"));
  ASSERT_TRUE(testing::waitUntil([&] { return lost == 1; }));
  EXPECT_EQ(dialog.cubit().state(), SaveProjectState::unAuthorised());
  // Another try would meet the same ended session, so the button stays disabled, while after a
  // failed request it is enabled again.
  EXPECT_FALSE(dialog.isUpdateEnabled(dialog.cubit().state()));
  EXPECT_EQ(storedCount(), 1u);
}

TEST_F(SaveResultDialogTest, ACopyClosesAtOnceWithSuccess) {
  auto record = savedRecord();
  // The last two flags choose the use: true and false make a copy, false and true an update, and
  // both false a first save.
  SaveResultDialog dialog(scope(), record->name + " (Copy)", std::nullopt, record, true, false);
  testing::showAndSettle(&dialog);
  // The field shows the description passed in, not the record's "Roof", so a missing one gives an
  // empty field.
  EXPECT_EQ(findByName<QPlainTextEdit>(&dialog, "drive_description_field")->toPlainText(), "");
  testing::click(findByName<QWidget>(&dialog, "save_and_proceed_button"));
  // A copy shows no success panel, so the result text is set without an OK press and marks the end
  // of the save.
  ASSERT_TRUE(testing::waitUntil([&] { return !dialog.resultText().isEmpty(); }));
  EXPECT_EQ(dialog.resultText(), "SUCCESS");
  // A copy closes as accepted, where an update closes as rejected with an empty result text.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(events, std::vector<std::string>{"copy_drive_history"});
  EXPECT_EQ(storedCount(), 1u);
  EXPECT_EQ(history.syncs, 1);
}

TEST_F(SaveResultDialogTest, ACopyKeptOnThisComputerStartsNoSynchronisation) {
  answer = []() -> zelq::DriveHistoryCreateResponse {
    throw std::runtime_error("Couldn't connect to server");
  };
  auto record = savedRecord();
  SaveResultDialog dialog(scope(), record->name + " (Copy)", std::nullopt, record, true, false);
  testing::showAndSettle(&dialog);
  testing::click(findByName<QWidget>(&dialog, "save_and_proceed_button"));
  ASSERT_TRUE(testing::waitUntil([&] { return !dialog.resultText().isEmpty(); }));
  // The same result as for a copy that reached the service; the difference shows in the count of
  // synchronisations below.
  EXPECT_EQ(dialog.resultText(), "SUCCESS");
  EXPECT_EQ(storedCount(), 1u);
  // The copy waits for the offer to synchronise when the connection returns.
  EXPECT_EQ(history.syncs, 0);
}

// Tab from the name into a description that already holds text, then typing: the words go
// after the text, in every dialog that edits a project's description.
TEST_F(SaveResultDialogTest, TypingAfterATabIntoTheDescriptionAddsToItsEnd) {
  auto record = std::const_pointer_cast<DriveHistoryEntity>(savedRecord());
  // Holds a function and not a dialog, so each dialog is built on its own turn, and the text its
  // description must start with.
  struct Case {
    const char* what;
    std::function<QDialog*()> open;
    QString before;
  };
  const std::vector<Case> cases = {
      {"update",
       [&]() -> QDialog* {
         return new SaveResultDialog(scope(), record->name, record->description, record, false,
                                     true);
       },
       "Roof"},
      {"copy",
       [&]() -> QDialog* {
         return new SaveResultDialog(scope(), record->name + " (Copy)", "Roof (Copy)", record, true,
                                     false);
       },
       "Roof (Copy)"},
      {"history record", [&]() -> QDialog* { return new EditRecordDialog(record, {}, {}, {}); },
       "Roof"},
      {"dashboard record", [&]() -> QDialog* { return new DashboardEditDialog(*record, {}); },
       "Roof"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialogs have no parent, so this pointer deletes each one before the next is opened.
    std::unique_ptr<QDialog> dialog(c.open());
    testing::showAndSettle(dialog.get());
    dialog->activateWindow();
    auto* name = findByName<FloatingLabelTextFormField>(dialog.get(), "drive_name_field");
    auto* description = findByName<QPlainTextEdit>(dialog.get(), "drive_description_field");
    ASSERT_EQ(description->toPlainText(), c.before);
    name->lineEdit()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), description);
    // Tab must leave the cursor at the end with nothing selected. "Roof" then becomes "Roof and
    // wall"; with the cursor at the start it would be " and wallRoof", and with the text selected
    // just " and wall".
    QTest::keyClicks(description, " and wall");
    EXPECT_EQ(description->toPlainText().toStdString(), (c.before + " and wall").toStdString());
  }
}

// Once saved, the results are that project: the header's button turns to "Update Project" and
// a second press updates the project instead of storing another one, also when the dialog was
// closed before the save finished.
TEST_F(SaveResultDialogTest, AFirstSaveMakesTheButtonUpdateThatProject) {
  for (const bool closeWhileSaving : {false, true}) {
    SCOPED_TRACE(closeWhileSaving ? "dialog closed while saving" : "dialog open");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // A different id for each pass, so the second cannot succeed on what the first left behind.
    const std::string id = closeWhileSaving ? "srv-5" : "srv-4";
    // Captured by value because answer belongs to the fixture and outlives this pass, while the
    // future and the id do not.
    answer = [released, id] {
      released.wait();
      return zelq::DriveHistoryCreateResponse{id};
    };
    // The store keeps the first pass's project, so the counts below are taken against this
    // starting value.
    const std::size_t before = storedCount();
    // Emptied so that the wait for one update below means an update of this pass.
    history.updates.clear();
    NoCalculator calculator;
    BeltResultCubit results(calculator);
    SummaryHeaderScope headerScope;
    headerScope.save = scope();
    DriveSolutionSummaryHeader header(results, nullptr, headerScope);
    testing::showAndSettle(&header);
    auto* button = findByName<QPushButton>(&header, "save_project_button");
    EXPECT_EQ(button->text(), "Save Project");

    testing::click(button);
    // A QPointer turns null when the dialog is deleted, which can happen once it is closed during
    // the save.
    QPointer<SaveResultDialog> dialog = qobject_cast<SaveResultDialog*>(header.lastDialog().data());
    ASSERT_TRUE(dialog);
    testing::typeInto(
        findByName<FloatingLabelTextFormField>(dialog.data(), "drive_name_field")->lineEdit(),
        "Pump");
    testing::click(findByName<QWidget>(dialog.data(), "save_and_proceed_button"));
    // Closed while the reply is still held back, so the save is certain to finish after the close.
    if (closeWhileSaving) dialog->reject();
    release.set_value();
    // Waits on the results and not on the dialog, which may be gone by now. The saved project must
    // reach them either way.
    ASSERT_TRUE(testing::waitUntil([&] { return results.state().historyEntity != nullptr; }));
    EXPECT_EQ(results.state().historyEntity->historyId, id);
    EXPECT_EQ(results.state().historyEntity->name, "Pump");
    EXPECT_EQ(button->text(), "Update Project");
    EXPECT_EQ(storedCount(), before + 1);
    // If the dialog is still there, its success panel is confirmed before the header's button is
    // pressed again.
    if (dialog) {
      ASSERT_TRUE(testing::waitUntil(
          [&] { return dialog->cubit().state().kind == SaveProjectState::Kind::saved; }));
      testing::click(findByName<QWidget>(dialog.data(), "save_success_ok_button"));
    }
    testing::grabToPng(&header, testing::grabFolder() + "/summary_header_saved.png");

    testing::click(button);
    auto* update = qobject_cast<SaveResultDialog*>(header.lastDialog().data());
    ASSERT_TRUE(update);
    EXPECT_EQ(findByName<QLabel>(update, "save_dialog_title")->text(), "Update Confirmation");
    // Changes the description alone, which is enough to enable the update; the name stays "Pump"
    // from the first save.
    findByName<QPlainTextEdit>(update, "drive_description_field")->setPlainText("Roof");
    testing::click(findByName<QWidget>(update, "save_and_proceed_button"));
    ASSERT_TRUE(testing::waitUntil([&] { return history.updates.size() == 1; }));
    EXPECT_EQ(history.updates[0], "Pump|Roof");
    // Still one more than at the start: the second press changed the project and stored no other.
    EXPECT_EQ(storedCount(), before + 1);
  }
}

}  // namespace
}  // namespace quorvel
