// The history screen driven as a person would: the grid's numbering, sorting and filtering, the
// record dialog's change detection and the delete confirmation, over a real local store. The
// service is unreachable here, so every synchronisation the actions start fails quietly.
#include "quorvel/drive_history/widgets/drive_history_screen.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>
#include <string>

#include "core/store_test_support.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/drive_history/widgets/drive_history_grid.h"
#include "quorvel/routing/widgets/drive_history_route.h"
#include "quorvel/shared/display_text.h"
#include "quorvel/shared/settings/app_settings.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/elided_text_label.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shell/widgets/shell_context.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

using testing::waitUntil;

// Returns the root certificate text the two service clients are configured with. EXPECT is used
// because a gtest ASSERT needs a function returning void; if the file cannot be opened, the test
// is marked failed, the text comes back empty and construction of the fixture goes on.
std::string localRootPem() {
  QFile file(QString::fromStdString(AppSettings::text("/tls/corporateRootPemFile")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll().toStdString();
}

// Builds the whole chain under the screen, from a box file in a temporary folder up to the cubit,
// and replaces the screen's outward actions with recorders. A test adds records first, then calls
// open(), then clicks, and reads the outcome from the recorders, the grid or the repo.
class DriveHistoryScreenTest : public ::testing::Test {
 protected:
  DriveHistoryScreenTest() {
    quorvel::Database::registerAdapters(database);
    repo.initializeRepo("user-1", key);
    // path() drops the last component, so the asset folder set here is the parent of the one the
    // macro names.
    setAssetFolder(QFileInfo(QStringLiteral(QV_TEST_ASSET_DIR)).path());
  }
  ~DriveHistoryScreenTest() override {
    // The screen refers to the cubit, and its actions capture this fixture, so it goes before the
    // wait below. The wait's result is not checked: if it runs out, teardown continues.
    screen.reset();
    // Let the failing background synchronisations end before their objects go.
    waitUntil([&] { return !cubit.isSyncing(); });
  }

  // Saves one record and waits until the repo has finished. The modification time, as text, is
  // also the id handed to sampleEntity, so records in one test need different times, and the
  // damage helpers can later pick a record by that text. The returned pointer is the object that
  // was saved; tests change it and save it again.
  std::shared_ptr<DriveHistoryEntity> add(const std::string& name, std::int64_t modified,
                                          const std::string& status = "created") {
    auto record = quorvel_test::sampleEntity(std::to_string(modified));
    record->name = name;
    record->description = "";
    // Created one day, 86400 seconds, before the modification, so the two dates differ.
    record->dateOfCreation = modified - 86400;
    record->lastModificationDate = modified;
    record->syncStatus = status;
    // Derived from the status, so that the flag and the text agree for every record made here.
    record->isSynced = status == "synced";
    quorvel_test::await(repo.saveDriveHistory(record));
    return record;
  }

  // Loads the list before the screen is built, so the first layout already has the rows. A second
  // call in one test replaces the earlier screen.
  void open() {
    quorvel_test::await(cubit.loadNonDeletedRecords());
    DriveHistoryScreen::Actions actions;
    actions.logEvent = [this](const QString& e) { events << e; };
    // The message arrives first and the title second, but they are recorded the other way round:
    // "Record updated successfully" with the title "Update" becomes "Update: Record updated
    // successfully".
    actions.showSuccess = [this](const QString& m, const QString& t) { successes << t + ": " + m; };
    actions.showFailure = [this](const QString& m, const QString& t) { failures << t + ": " + m; };
    actions.open = [this](std::shared_ptr<DriveHistoryEntity> r) { opened.push_back(r); };
    screen = std::make_unique<DriveHistoryScreen>(cubit, actions);
    velmora::applyTheme(screen.get(), velmora::makeAppTheme());
    screen->resize(1300, 760);
    testing::showAndSettle(screen.get());
  }

  DriveHistoryGrid* grid() { return screen->grid(); }
  // Reads a column through the proxy, top to bottom, so the result has the order and the rows left
  // by the current sorting and filtering, not those of the underlying model.
  std::vector<std::string> column(HistoryColumn c) {
    auto& proxy = grid()->proxy();
    std::vector<std::string> out;
    for (int r = 0; r < proxy.rowCount(); ++r) {
      out.push_back(proxy.index(r, static_cast<int>(c)).data().toString().toStdString());
    }
    return out;
  }
  // The row is a proxy row, as the user sees it. visualRect answers in viewport coordinates, which
  // is why the click goes to the viewport and not to the table itself.
  void clickCell(int row, HistoryColumn c) {
    QTableView* table = grid()->table();
    const QRect cell = table->visualRect(grid()->proxy().index(row, static_cast<int>(c)));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // Clicks ten pixels in from the section's left edge and eight down. sectionViewportPosition
  // takes the logical column and allows for scrolling, so the enum value can be used directly.
  void clickHeader(HistoryColumn c) {
    QHeaderView* header = grid()->header();
    const int x = header->sectionViewportPosition(static_cast<int>(c)) + 10;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 8));
  }
  // Looks only inside the dialog open at that moment, so callers wait for openDialog() to be
  // non-null first. The type defaults to a push button; other widgets are asked for by naming T.
  template <typename T = QPushButton>
  T* inDialog(const char* name) {
    return testing::findByName<T>(screen->openDialog(), QString::fromLatin1(name));
  }

  // Declaration order matters from here on: members are built top to bottom and destroyed bottom
  // to top. Each object below is handed ones above it, and the folder, being first, is removed
  // only after the database that keeps its files there is gone.
  QTemporaryDir folder;
  quorvel_test::FakeStore store;
  // Shared by the two clients and separate from the store above, which serves the repo, the
  // service and the cubit.
  std::shared_ptr<quorvel_test::FakeStore> sdkStore = std::make_shared<quorvel_test::FakeStore>();
  object_store::Database database{folder.path().toStdString()};
  // The key that user-1's box is created with. A test that needs the wrong key makes one from
  // another letter.
  const std::string key = quorvel_test::urlSafeKeyText('h');
  DriveHistoryRepo repo{"", "", database, store};
  // The member has the same name as its namespace. That compiles because a name in front of :: is
  // looked up only among namespaces, types and templates, so vyrd::Configuration still finds the
  // namespace here.
  vyrd::VYRD vyrd{sdkStore, vyrd::Configuration::forIdentityBase("https://127.0.0.1:9/identity/",
                                                                 "client", localRootPem())};
  zelq::ZELQ zelq{sdkStore, zelq::Configuration{"client", "https://127.0.0.1:9", localRootPem()}};
  DriveHistoryProvider provider{zelq, vyrd};
  DriveHistoryService service{repo, provider, store};
  DriveHistoryCubit cubit{service, store};
  // Declared after the cubit it refers to, so even without the explicit reset it would be
  // destroyed first.
  std::unique_ptr<DriveHistoryScreen> screen;
  QStringList events, successes, failures;
  std::vector<std::shared_ptr<DriveHistoryEntity>> opened;
};

TEST_F(DriveHistoryScreenTest, RowsNumberedNewestFirstSortedAsTextAndFilteredByContains) {
  const std::int64_t base = 1760000000;
  // The mix of upper-case and lower-case initials is deliberate input for the checks below: five
  // names start with a capital, seven do not.
  const char* names[] = {"alpha", "Beta", "gamma", "Delta", "beta max", "epsilon",
                         "Zeta",  "eta",  "Theta", "iota",  "kappa",    "Lambda"};
  // One hour apart and rising, so "alpha" is the oldest and gets number 1, while "Lambda", at base
  // + 39600 seconds, is the newest and gets number 12.
  for (int i = 0; i < 12; ++i) add(names[i], base + i * 3600);
  open();
  ASSERT_EQ(grid()->proxy().rowCount(), 12);
  const auto numbers = column(HistoryColumn::driveNo);
  EXPECT_EQ(numbers.front(), "12");
  EXPECT_EQ(numbers.back(), "1");
  EXPECT_EQ(column(HistoryColumn::name).front(), "Lambda") << "the newest record on top";
  EXPECT_EQ(column(HistoryColumn::lastModified).front(),
            historyDateText(base + 11 * 3600).toStdString());
  EXPECT_EQ(column(HistoryColumn::driveType).front(), "Two Pulley");
  EXPECT_EQ(column(HistoryColumn::solutionType).front(), "New Drive Design");
  testing::grabToPng(screen.get(), testing::grabFolder() + "/drive_history_rows.png");

  // Successive clicks on one header go through ascending, descending and back to the unsorted
  // newest-first order; the three clicks here check each stage.
  clickHeader(HistoryColumn::driveNo);
  const std::vector<std::string> ascending = {"1", "10", "11", "12", "2", "3",
                                              "4", "5",  "6",  "7",  "8", "9"};
  EXPECT_EQ(column(HistoryColumn::driveNo), ascending) << "text order: \"10\" before \"2\"";
  clickHeader(HistoryColumn::driveNo);
  // Descending text order starts with "9", since "12" compares by its first character and falls
  // below "2".
  EXPECT_EQ(column(HistoryColumn::driveNo).front(), "9");
  clickHeader(HistoryColumn::driveNo);
  EXPECT_EQ(column(HistoryColumn::driveNo).front(), "12") << "the third click restores";

  clickHeader(HistoryColumn::name);
  const auto byName = column(HistoryColumn::name);
  // The five capitals fill positions 0 to 4 as Beta, Delta, Lambda, Theta, Zeta; "alpha" therefore
  // comes at position 5, although a comparison ignoring case would put it first.
  EXPECT_EQ(byName.front(), "Beta");
  EXPECT_EQ(byName[4], "Zeta") << "upper-case initials before lower-case ones";
  EXPECT_EQ(byName[5], "alpha");

  // Typed in capitals to show that matching ignores case: it has to find both "Beta" and "beta
  // max".
  testing::typeInto(grid()->filterField(HistoryColumn::name), "BETA");
  grid()->applyPendingFilters();
  auto filtered = column(HistoryColumn::name);
  // Sorted before comparing, so the check is about which rows remain and does not depend on the
  // header sorting still in force.
  std::sort(filtered.begin(), filtered.end());
  EXPECT_EQ(filtered, (std::vector<std::string>{"Beta", "beta max"}));

  // Filters that hide every row leave the body blank, without the placeholder.
  grid()->filterField(HistoryColumn::name)->setText("no such project");
  grid()->applyPendingFilters();
  // No row is left, yet records exist. The placeholder belongs to an empty history only, which the
  // test with the single deleted record covers from the other side.
  EXPECT_EQ(grid()->proxy().rowCount(), 0);
  EXPECT_FALSE(grid()->isPlaceholderShown());

  // Another kind of filter: starts with, without regard to case.
  grid()->header()->setKind(HistoryColumn::name, FilterKind::startsWith);
  // "E" tells the two kinds apart: as a contains filter it would keep seven names, among them
  // "Beta" and "Theta", while as starts-with it keeps just two.
  grid()->filterField(HistoryColumn::name)->setText("E");
  grid()->applyPendingFilters();
  filtered = column(HistoryColumn::name);
  std::sort(filtered.begin(), filtered.end());
  EXPECT_EQ(filtered, (std::vector<std::string>{"epsilon", "eta"}));
}

// A project stored here that the service has not confirmed says, after its name, that it is on
// its way; the name the grid sorts and filters by stays the name. Once confirmed the mark goes.
TEST_F(DriveHistoryScreenTest, AProjectTheServiceHasNotConfirmedSaysItIsOnItsWay) {
  const std::int64_t base = 1760000000;
  // Saved with the default status "created", so not synced. It is an hour newer than the other
  // record, which puts it on row 0 and the confirmed one on row 1.
  auto waiting = add("Waiting", base + 3600);
  add("Confirmed", base, "synced");
  open();
  ASSERT_EQ(grid()->proxy().rowCount(), 2);
  const auto mark = [&](int row) {
    // The mark travels in its own role, apart from the display text. The index is fetched anew on
    // each call, so the lambda stays usable after the list has been reloaded.
    return grid()->proxy().index(row, static_cast<int>(HistoryColumn::name)).data(kOnItsWayRole);
  };
  EXPECT_EQ(column(HistoryColumn::name), (std::vector<std::string>{"Waiting", "Confirmed"}));
  EXPECT_EQ(mark(0).toString(), QStringLiteral("on its way to the service"));
  // A confirmed record yields an invalid QVariant, not an empty text.
  EXPECT_FALSE(mark(1).isValid());
  testing::grabToPng(screen.get(), testing::grabFolder() + "/drive_history_on_its_way.png");

  // Confirmed in place, as a save's answer settles the box's record.
  waiting->syncStatus = "synced";
  waiting->isSynced = true;
  quorvel_test::await(repo.saveDriveHistory(waiting));
  // Reloading the cubit is enough to refresh the screen already open. The modification time has
  // not changed, so row 0 is still "Waiting".
  quorvel_test::await(cubit.loadNonDeletedRecords());
  EXPECT_FALSE(mark(0).isValid());
}

TEST_F(DriveHistoryScreenTest, EmptyHistoryShowsThePlaceholder) {
  // The box is not empty: it holds one record marked deleted. Loading leaves it out, and the
  // history counts as empty.
  add("Gone", 1760000000, "deleted");
  open();
  EXPECT_EQ(grid()->proxy().rowCount(), 0);
  EXPECT_TRUE(grid()->isPlaceholderShown());
  EXPECT_FALSE(screen->offlineBanner()->isVisible());
  // The banner follows the cubit's flag at once; nothing is waited for between the call and the
  // check.
  cubit.toggleBannerVisibilityStatus(true);
  EXPECT_TRUE(screen->offlineBanner()->isVisible());
  testing::grabToPng(screen.get(), testing::grabFolder() + "/drive_history_empty.png");
}

TEST_F(DriveHistoryScreenTest, EditDialogDetectsChangesAndRefusesBlankNames) {
  auto record = add("Conveyor", 1760000000);
  record->description = "line 3";
  // Saved a second time under the same id, because add() always stores an empty description.
  quorvel_test::await(repo.saveDriveHistory(record));
  open();
  clickCell(0, HistoryColumn::name);
  ASSERT_TRUE(waitUntil([&] { return screen->openDialog() != nullptr; }));
  auto* dialog = qobject_cast<EditRecordDialog*>(screen->openDialog());
  ASSERT_NE(dialog, nullptr);
  auto* name = dialog->nameField();
  auto* description = dialog->descriptionField();
  EXPECT_EQ(name->text(), "Conveyor");
  EXPECT_EQ(description->toPlainText(), "line 3");
  EXPECT_FALSE(dialog->isUpdateActive());
  testing::grabToPng(dialog, testing::grabFolder() + "/drive_history_edit_dialog.png");

  // The pair of keystrokes leaves the text as it was. Changes are judged by comparing the present
  // text with the original, not by whether anything was typed.
  testing::typeInto(name->lineEdit(), "X");
  EXPECT_TRUE(dialog->isUpdateActive());
  QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);
  EXPECT_FALSE(dialog->hasChanges()) << "the original name typed back";
  EXPECT_FALSE(dialog->isUpdateActive());

  name->lineEdit()->selectAll();
  QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(name->errorText(), kDriveNameRequired);
  EXPECT_FALSE(dialog->isUpdateActive());
  testing::typeInto(name->lineEdit(), "   ");
  EXPECT_EQ(name->errorText(), kDriveNameRequired);
  EXPECT_FALSE(dialog->isUpdateActive()) << "a name of blanks only is refused";
  // Pressed while the name is blank. The same dialog must still be open afterwards, with the
  // entries the user has made.
  inDialog("update_button")->click();
  EXPECT_EQ(screen->openDialog(), dialog) << "an inactive Update does nothing";

  name->lineEdit()->setText("Conveyor B");
  description->setPlainText("line 4");
  ASSERT_TRUE(dialog->isUpdateActive());
  testing::grabToPng(dialog, testing::grabFolder() + "/drive_history_edit_dialog_changed.png");
  inDialog("update_button")->click();
  // Waits for either outcome, so a failed update ends the wait straight away and shows up in the
  // next check instead of running into the timeout.
  ASSERT_TRUE(waitUntil([&] { return !successes.isEmpty() || !failures.isEmpty(); }));
  EXPECT_EQ(successes, QStringList{"Update: Record updated successfully"});
  EXPECT_TRUE(events.contains("update_drive_history"));
  // Read back from the repo by id, so that the check covers what was stored and not just what the
  // dialog or the grid shows.
  auto stored = quorvel_test::await(repo.getDriveHistory(record->historyId));
  EXPECT_EQ(stored->name, "Conveyor B");
  EXPECT_EQ(stored->description, "line 4");
  // Editing a record whose creation was never confirmed leaves it at "created"; it does not turn
  // into some other kind of pending change.
  EXPECT_EQ(stored->syncStatus, "created");
}

TEST_F(DriveHistoryScreenTest, FailedUpdateIsReportedAsAFailure) {
  add("Pump", 1760000000);
  open();
  // The store becomes unusable: another account whose key cannot open anything.
  repo.initializeRepo("user-2", "not a key");
  // The list was loaded before the repo was switched, so the row and its dialog are still
  // available; it is the save that meets the unusable store.
  clickCell(0, HistoryColumn::name);
  ASSERT_TRUE(waitUntil([&] { return screen->openDialog() != nullptr; }));
  auto* dialog = qobject_cast<EditRecordDialog*>(screen->openDialog());
  dialog->nameField()->lineEdit()->setText("Pump 2");
  inDialog("update_button")->click();
  ASSERT_TRUE(waitUntil([&] { return !successes.isEmpty() || !failures.isEmpty(); }));
  EXPECT_TRUE(successes.isEmpty());
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.front().startsWith("Update: The record could not be updated"));
  // The edited name must not reach the listed record when the save fails, or the grid would show
  // "Pump 2" while the box still holds "Pump".
  EXPECT_EQ(grid()->recordAtRow(0)->name, "Pump") << "the list shows what is stored";
}

TEST_F(DriveHistoryScreenTest, AStoreThatCannotBeOpenedIsShownAndKept) {
  add("Pump", 1760000000);
  // The same user's box with another key (another user in between closes the open box): the
  // history says why instead of showing an empty list.
  repo.initializeRepo("user-2", key);
  // Same user, so the same box, but a different key from the one it was written with.
  repo.initializeRepo("user-1", quorvel_test::urlSafeKeyText('x'));
  open();
  EXPECT_TRUE(screen->storeErrorLabel()->isVisible());
  EXPECT_TRUE(screen->storeErrorLabel()->text().startsWith("Your saved projects cannot be opened"));
  // The grid gives way to the message, so a box that cannot be opened is not mistaken for a
  // history without projects.
  EXPECT_FALSE(grid()->isVisible());
  EXPECT_FALSE(cubit.state().storeError.empty());
  testing::grabToPng(screen.get(), testing::grabFolder() + "/drive_history_store_error.png");

  // Nothing was changed; with the right key the list is back and the message gone.
  repo.initializeRepo("user-2", key);
  repo.initializeRepo("user-1", key);
  // Only the cubit is reloaded; the screen that showed the error has to recover without being
  // rebuilt.
  quorvel_test::await(cubit.loadNonDeletedRecords());
  EXPECT_FALSE(screen->storeErrorLabel()->isVisible());
  EXPECT_TRUE(cubit.state().storeError.empty());
  ASSERT_EQ(grid()->proxy().rowCount(), 1);
  EXPECT_EQ(grid()->recordAtRow(0)->name, "Pump");
}

// One unreadable page of the projects file hides them all: the page says so and offers the
// recovery, which keeps the file beside, lists the projects still readable and leaves the rest
// to the service.
TEST_F(DriveHistoryScreenTest, ADamagedStoreIsRecoveredFromThePage) {
  constexpr int kProjects = 40;
  // Ids run from 1760000000 to 1760000039, one second apart. The record whose page is damaged
  // below is number 20, in the middle.
  for (int i = 0; i < kProjects; ++i) add("Project " + std::to_string(i), 1760000000 + i);
  // Closed before its file is altered and opened again afterwards, so that the repo reads the
  // damaged bytes from the file.
  repo.closeRepo();
  const auto boxFile = database.boxPath("drive_history_user-1");
  ASSERT_TRUE(quorvel_test::damageTablePageOf(boxFile, "1760000020"));
  repo.initializeRepo("user-1", key);
  open();
  EXPECT_TRUE(screen->storeErrorLabel()->isVisible());
  EXPECT_TRUE(screen->storeErrorLabel()->text().contains("damaged"));
  EXPECT_FALSE(grid()->isVisible());
  ASSERT_TRUE(screen->recoverStoreButton()->isVisible());
  testing::grabToPng(screen.get(), testing::grabFolder() + "/drive_history_damaged_store.png");

  screen->recoverStoreButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !successes.isEmpty() || !failures.isEmpty(); }));
  ASSERT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
  EXPECT_TRUE(successes.front().startsWith("Recover: ")) << successes.front().toStdString();
  EXPECT_TRUE(events.contains("recover_drive_history"));
  // The synchronisation it starts ends here without a session; the lists as then reloaded.
  ASSERT_TRUE(waitUntil([&] { return !cubit.isSyncing(); }));
  EXPECT_TRUE(cubit.state().storeError.empty());
  EXPECT_FALSE(cubit.state().storeRecoverable);
  quorvel_test::await(cubit.loadNonDeletedRecords());
  EXPECT_FALSE(screen->storeErrorLabel()->isVisible());
  EXPECT_FALSE(screen->recoverStoreButton()->isVisible());
  EXPECT_TRUE(grid()->isVisible());
  const int rows = grid()->proxy().rowCount();
  // The damaged page takes its neighbours along, and how many depends on how records fall on
  // pages, so a range is checked: more than 40 * 3 / 4 = 30 and fewer than 40, that is 31 to 39
  // rows.
  EXPECT_GT(rows, kProjects * 3 / 4);
  EXPECT_LT(rows, kProjects);
  // The damaged file is kept under a numbered name next to the box, so recovery does not destroy
  // what could not be read.
  EXPECT_TRUE(std::filesystem::exists(boxFile.string() + "-unreadable-1"));
  testing::grabToPng(screen.get(), testing::grabFolder() + "/drive_history_recovered.png");
}

// Records that fail their integrity check are kept aside: the others are listed and the screen
// says how many could not be read.
TEST_F(DriveHistoryScreenTest, DamagedRecordsAreCountedAndTheOthersListed) {
  // Two rounds, with one and then two damaged records, cover the singular and the plural message.
  for (const auto& [damaged, text] : std::vector<std::pair<std::vector<std::string>, QString>>{
           {{"1760000000"}, "1 saved project could not be read."},
           {{"1760000000", "1760000100"}, "2 saved projects could not be read."}}) {
    // Both rounds use the same box. Saving the three records again under their ids replaces the
    // one damaged in round one, so round two starts from three readable records.
    repo.closeRepo();
    repo.initializeRepo("user-1", key);
    for (const std::int64_t modified : {1760000000, 1760000100, 1760000200}) {
      add("Project " + std::to_string(modified), modified);
    }
    repo.closeRepo();
    for (const auto& id : damaged) {
      ASSERT_TRUE(quorvel_test::damageStoredRecord(database.boxPath("drive_history_user-1"), id));
    }
    repo.initializeRepo("user-1", key);
    open();
    EXPECT_EQ(cubit.state().unreadableRecordCount, damaged.size());
    EXPECT_TRUE(screen->unreadableRecordsLabel()->isVisible());
    EXPECT_EQ(screen->unreadableRecordsLabel()->text(), text);
    EXPECT_TRUE(grid()->isVisible());
    // Two rows remain in the first round and one in the second. Record 1760000200 is never damaged
    // and is the newest, so it is on row 0 both times.
    EXPECT_EQ(static_cast<std::size_t>(grid()->proxy().rowCount()), 3 - damaged.size());
    EXPECT_EQ(grid()->recordAtRow(0)->name, "Project 1760000200");
    testing::grabToPng(screen.get(),
                       testing::grabFolder() +
                           QStringLiteral("/drive_history_unreadable_%1.png").arg(damaged.size()));
  }
}

// The record dialog's name keeps the shared field's default limit.
// A name or description of any length, here a million characters without a blank: the grid and
// the record dialog show a bounded part of it, the dialog keeps its size without scrolling, and
// every button stays in view.
TEST_F(DriveHistoryScreenTest, HugeRecordTextsAreShownBoundedWithEveryButtonInView) {
  QObject fitOwner;
  installDialogScreenFit(&fitOwner);  // as the application does
  auto record = add(std::string(1'000'000, 'x'), 1760000000);
  record->description = std::string(1'000'000, 'd');
  quorvel_test::await(repo.saveDriveHistory(record));
  open();
  const std::string cell = column(HistoryColumn::name).front();
  // Measured as a QString because std::string counts UTF-8 bytes: an ellipsis is one character
  // here but three bytes there. The allowed size is the limit and one character more.
  EXPECT_EQ(QString::fromStdString(cell).size(), kDisplayTextLimit + 1) << "a bounded part";

  clickCell(0, HistoryColumn::name);
  // Waits for visibility as well as existence, since the checks below rely on the dialog's real
  // geometry.
  ASSERT_TRUE(waitUntil([&] { return screen->openDialog() && screen->openDialog()->isVisible(); }));
  auto* dialog = qobject_cast<EditRecordDialog*>(screen->openDialog());
  ASSERT_NE(dialog, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->findChild<QWidget*>("dialog_fit_scroll"), nullptr) << "no scrolling";
  EXPECT_LE(dialog->width(), 560);
  for (const char* key : {"close_button", "copy_button", "edit_or_open", "update_button"}) {
    QWidget* button = inDialog<QWidget>(key);
    ASSERT_NE(button, nullptr) << key;
    EXPECT_TRUE(button->isVisible()) << key;
    // mapTo turns the button's corner into dialog coordinates, whatever widgets lie between them,
    // so the rectangle can be compared with the dialog's own.
    const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
    EXPECT_TRUE(dialog->rect().contains(at)) << key << " lies outside the dialog";
  }
  auto* title = inDialog<ElidedTextLabel>("record_name");
  ASSERT_NE(title, nullptr);
  EXPECT_LE(title->text().count('\n'), 1) << "two lines at most";
  EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
  // The label's full text is bounded too, not only the part that fits on its lines.
  EXPECT_LE(title->fullText().size(), kDisplayTextLimit + 1);
  // The fields open with what they hold; nothing typed is no change.
  EXPECT_EQ(dialog->nameField()->text(), QString(300, 'x'));
  EXPECT_EQ(dialog->descriptionField()->toPlainText(), QString(1000, 'd'));
  // The fields hold 300 and 1000 characters of texts a million long. Comparing them with the
  // stored texts would report a change nobody made, and Update could then overwrite the record
  // with the cut versions.
  EXPECT_FALSE(dialog->isUpdateActive());
  testing::grabToPng(dialog, testing::grabFolder() + "/drive_history_edit_dialog_huge_name.png");
}

TEST(EditRecordDialogTest, TheNameTakesAtMost300Characters) {
  auto record = quorvel_test::sampleEntity("1760000000");
  // Starts empty, so that the length reached comes from the typing alone: of 310 characters the
  // last ten are dropped.
  record->name = "";
  EditRecordDialog dialog(record, {}, {}, {});
  testing::showAndSettle(&dialog);
  testing::typeInto(dialog.nameField()->lineEdit(), QString(310, 'n'));
  EXPECT_EQ(dialog.nameField()->text(), QString(300, 'n'));
}

TEST_F(DriveHistoryScreenTest, DeleteAsksFirstAndReportsTheOutcome) {
  add("Keep", 1760000000);
  // An hour newer than "Keep", so it is row 0 for both clicks below.
  add("Drop", 1760003600);
  open();
  clickCell(0, HistoryColumn::deleteAction);
  ASSERT_TRUE(waitUntil([&] { return screen->openDialog() != nullptr; }));
  testing::grabToPng(screen->openDialog(), testing::grabFolder() + "/drive_history_delete.png");
  inDialog("cancel_button")->click();
  ASSERT_TRUE(waitUntil([&] { return screen->openDialog() == nullptr; }));
  // Cancelling logs nothing and leaves both records in the repo. The event list checked after the
  // confirmed delete therefore holds exactly one entry.
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(quorvel_test::await(repo.getAllDriveHistories()).size(), 2u);

  clickCell(0, HistoryColumn::deleteAction);
  ASSERT_TRUE(waitUntil([&] { return screen->openDialog() != nullptr; }));
  inDialog("delete_confirm_button")->click();
  ASSERT_TRUE(waitUntil([&] { return !successes.isEmpty(); }));
  EXPECT_EQ(events, QStringList{"delete_drive_history"});
  EXPECT_EQ(successes, QStringList{"Delete: Record deleted successfully"});
  EXPECT_TRUE(waitUntil([&] { return screen->openDialog() == nullptr; }));
  // A project no create of which was confirmed is kept hidden, marked deleted, until the next
  // synchronisation has checked that the service holds no copy of it.
  std::vector<std::string> left;
  // getAllDriveHistories also returns records marked deleted, unlike the load behind the grid, so
  // the two kinds are separated here before "Keep" is checked.
  for (const auto& r : quorvel_test::await(repo.getAllDriveHistories())) {
    if (r->syncStatus == "deleted") {
      EXPECT_EQ(r->name, "Drop");
      EXPECT_TRUE(r->isDeleted);
    } else {
      left.push_back(r->name);
    }
  }
  EXPECT_EQ(left, std::vector<std::string>{"Keep"});
  // The row disappears only once the list has been reloaded, so this is waited for instead of
  // checked directly.
  ASSERT_TRUE(waitUntil([&] { return grid()->isVisible() && grid()->proxy().rowCount() == 1; }));
}

TEST_F(DriveHistoryScreenTest, OpenGoesToTheSavedProject) {
  auto record = add("Fan", 1760000000);
  open();
  clickCell(0, HistoryColumn::name);
  ASSERT_TRUE(waitUntil([&] { return screen->openDialog() != nullptr; }));
  inDialog("edit_or_open")->click();
  // Checked without waiting: the action has to run within the click itself.
  ASSERT_EQ(opened.size(), 1u);
  // Compares pointers: the action receives the very object that was saved, not an equal copy.
  EXPECT_EQ(opened[0], record);
  EXPECT_TRUE(events.contains("open_drive_story"));
}

// The route's page over the history holder the root provides; a root without one has no page
// to show: building it fails, naming the holder.
TEST_F(DriveHistoryScreenTest, RoutePageShowsTheRootsHistoryHolder) {
  add("Fan", 1760000000);
  quorvel_test::await(cubit.loadNonDeletedRecords());
  // Declared before the page, so the scope and the toasts that the shell points to outlive it.
  ProviderScope providers;
  ToastManager toasts;
  ShellContext shell;
  shell.providers = &providers;
  shell.toasts = &toasts;
  try {
    // Held in a unique_ptr so that a page returned against expectation is still freed; reaching
    // the next line is what fails the test.
    std::unique_ptr<QWidget> unavailable(makeDriveHistoryScreen(shell));
    ADD_FAILURE() << "a page without the history holder";
  } catch (const std::logic_error& error) {
    EXPECT_NE(std::string(error.what()).find("DriveHistoryCubit"), std::string::npos)
        << error.what();
  }

  // The fixture goes on owning the cubit. The shell holds a pointer to the scope, so the same
  // shell finds the holder added now.
  providers.add(Provider<DriveHistoryCubit>::existing(cubit));
  std::unique_ptr<QWidget> page(makeDriveHistoryScreen(shell));
  auto* shown = qobject_cast<DriveHistoryScreen*>(page.get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->grid()->proxy().rowCount(), 1) << "the rows of the holder it was given";
}

TEST(SyncConfirmDialogTest, SyncLeavesClosingToTheOpener) {
  int syncs = 0;
  SyncConfirmDialog dialog([&] { ++syncs; });
  testing::showAndSettle(&dialog);
  testing::grabToPng(&dialog, testing::grabFolder() + "/drive_history_sync_dialog.png");
  testing::findByName<QPushButton>(&dialog, "sync_confirm_button")->click();
  EXPECT_EQ(syncs, 1);
  // Confirming runs the callback once and leaves the dialog open; whoever opened it decides when
  // it closes. Cancel, in contrast, closes it by itself and adds no call.
  EXPECT_TRUE(dialog.isVisible());
  testing::findByName<QPushButton>(&dialog, "cancel_button")->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(syncs, 1);
}

}  // namespace
}  // namespace quorvel
