// The history page while the drive-history service does not answer, against the emulator with
// the synchronisation's listing held on its way: the projects on this computer stay listed and
// usable, the running synchronisation is shown beside them, and opening, renaming, copying and
// deleting a project work meanwhile, each with its outcome told.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <atomic>
#include <set>
#include <stdexcept>

#include "core/drive_history/held_listing_provider.h"
#include "core/drive_history/history_machine.h"
#include "quorvel/belt_results/widgets/save_result_dialog.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/drive_history/widgets/drive_history_grid.h"
#include "quorvel/drive_history/widgets/drive_history_screen.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "support/emulator_fixture.h"
#include "support/saved_history_fake.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

using testing::waitUntil;

constexpr const char* kStalledEmail = "stalled.history@example.com";

// The held listing, which can also be told to fail once it goes on: a service that answers late
// and then with an error.
class HeldOrFailingListing : public quorvel_test::HeldListingProvider {
 public:
  using HeldListingProvider::HeldListingProvider;
  quorvel::HistoryListing listHistory(std::int64_t since, Session session = std::nullopt) override {
    auto listing = HeldListingProvider::listHistory(since, std::move(session));
    if (failNext.exchange(false)) throw std::runtime_error("the service did not answer");
    return listing;
  }
  std::atomic<bool> failNext{false};
};

// Delivers what is posted now, and what that posts in turn.
void letEventsRun() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

class HistoryDuringSyncTest : public vyrd::testing::EmulatorTest {
 protected:
  void SetUp() override {
    setAssetFolder(QFileInfo(QStringLiteral(QV_TEST_ASSET_DIR)).path());
    registerUser(kStalledEmail);
    machine = std::make_unique<quorvel_test::HistoryMachine<HeldOrFailingListing>>(
        emulator, kStalledEmail, "stalled-user", quorvel_test::urlSafeKeyText('s'));
    cubit = std::make_unique<DriveHistoryCubit>(*machine->service, *machine->store);
    results = std::make_unique<BeltResultRepo>(*machine->zelq, *machine->vyrd);
  }
  void TearDown() override {
    // Whatever failed, the held listing goes on and every synchronisation ends first.
    machine->provider->release();
    waitUntil([&] { return !cubit->isSyncing(); }, 60000);
    screen.reset();
  }

  std::shared_ptr<DriveHistoryEntity> saveHere(const std::string& name, std::int64_t modified) {
    auto record = quorvel_test::sampleEntity("tmp");
    record->name = name;
    record->description = "";
    record->lastModificationDate = modified;
    quorvel_test::await(machine->repo->saveNewRecord(std::nullopt, record));
    return record;
  }

  void open() {
    quorvel_test::await(cubit->loadNonDeletedRecords());
    DriveHistoryScreen::Actions actions;
    actions.showSuccess = [this](const QString& m, const QString& t) { successes << t + ": " + m; };
    actions.showFailure = [this](const QString& m, const QString& t) { failures << t + ": " + m; };
    actions.open = [this](std::shared_ptr<DriveHistoryEntity> r) { opened.push_back(r); };
    // The save dialog in copy mode, as the route opens it.
    actions.copy = [this](std::shared_ptr<DriveHistoryEntity> record,
                          std::function<void(bool)> done) {
      SaveDialogScope scope;
      scope.beltResultRepo = results.get();
      scope.driveHistoryRepo = machine->repo.get();
      scope.history = &savedHistory;
      scope.toasts = &toasts;
      auto* dialog = new SaveResultDialog(scope, record->name + " (Copy)", std::nullopt, record,
                                          true, false, screen.get());
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done] {
        done(dialog->resultText() == QLatin1String(SaveResultDialog::kSuccess));
      });
      copyDialog = dialog;
      dialog->open();
    };
    screen = std::make_unique<DriveHistoryScreen>(*cubit, actions);
    velmora::applyTheme(screen.get(), velmora::makeAppTheme());
    screen->resize(1280, 720);
    testing::showAndSettle(screen.get());
  }

  std::set<std::string> listedNames() {
    std::set<std::string> names;
    for (int row = 0; row < screen->grid()->proxy().rowCount(); ++row) {
      names.insert(screen->grid()->recordAtRow(row)->name);
    }
    return names;
  }
  std::set<std::string> storedNames() {
    std::set<std::string> names;
    for (const auto& r : quorvel_test::await(machine->repo->getAllDriveHistories())) {
      if (r->syncStatus != "deleted") names.insert(r->name);
    }
    return names;
  }
  // Clicks the cell of the row that lists `name`.
  bool clickCellOf(const std::string& name, HistoryColumn column) {
    DriveHistoryGrid* grid = screen->grid();
    for (int row = 0; row < grid->proxy().rowCount(); ++row) {
      if (grid->recordAtRow(row)->name != name) continue;
      QTableView* table = grid->table();
      const QRect cell = table->visualRect(grid->proxy().index(row, static_cast<int>(column)));
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
      return waitUntil([&] { return screen->openDialog() != nullptr; });
    }
    return false;
  }
  // Whether "Synchronising…" is shown beside the lists.
  bool syncShown() const {
    auto* status = screen->findChild<QWidget*>(QStringLiteral("history_sync_status"));
    return status && status->isVisible();
  }
  QPushButton* inDialog(const char* name) {
    return testing::findByName<QPushButton>(screen->openDialog(), QString::fromLatin1(name));
  }

  std::unique_ptr<quorvel_test::HistoryMachine<HeldOrFailingListing>> machine;
  std::unique_ptr<DriveHistoryCubit> cubit;
  std::unique_ptr<BeltResultRepo> results;
  testing::FakeSavedHistory savedHistory;
  ToastManager toasts;
  std::unique_ptr<DriveHistoryScreen> screen;
  QPointer<SaveResultDialog> copyDialog;
  QStringList successes, failures;
  std::vector<std::shared_ptr<DriveHistoryEntity>> opened;
};

TEST_F(HistoryDuringSyncTest, TheProjectsStayListedAndUsableWhileTheServiceDoesNotAnswer) {
  saveHere("Alpha", 1760000000);
  saveHere("Beta", 1760003600);
  saveHere("Gamma", 1760007200);
  open();
  ASSERT_EQ(listedNames(), (std::set<std::string>{"Alpha", "Beta", "Gamma"}));

  machine->provider->arm();
  QCoro::Task<bool> sync = cubit->syncWithServer();
  ASSERT_TRUE(waitUntil([&] { return machine->provider->holding(); }));
  letEventsRun();
  EXPECT_FALSE(screen->isLoadingShown()) << "no loading bar in place of the projects";
  ASSERT_TRUE(screen->grid()->isVisible());
  EXPECT_EQ(listedNames(), (std::set<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_TRUE(syncShown()) << "the running synchronisation is shown";
  testing::grabToPng(screen.get(), testing::grabFolder() + "/history_during_sync.png");

  // Renamed meanwhile: stored, listed and told.
  ASSERT_TRUE(clickCellOf("Alpha", HistoryColumn::name));
  auto* edit = qobject_cast<EditRecordDialog*>(screen->openDialog());
  ASSERT_NE(edit, nullptr);
  edit->nameField()->lineEdit()->setText("Alpha renamed");
  inDialog("update_button")->click();
  ASSERT_TRUE(waitUntil([&] { return successes.contains("Update: Record updated successfully"); }))
      << failures.join("; ").toStdString();
  ASSERT_TRUE(waitUntil([&] { return listedNames().count("Alpha renamed") == 1; }));

  // Deleted meanwhile.
  ASSERT_TRUE(clickCellOf("Beta", HistoryColumn::deleteAction));
  inDialog("delete_confirm_button")->click();
  ASSERT_TRUE(waitUntil([&] { return successes.contains("Delete: Record deleted successfully"); }))
      << failures.join("; ").toStdString();
  ASSERT_TRUE(waitUntil([&] { return listedNames().count("Beta") == 0; }));

  // Copied meanwhile, through the save dialog.
  ASSERT_TRUE(clickCellOf("Gamma", HistoryColumn::name));
  inDialog("copy_button")->click();
  ASSERT_TRUE(waitUntil([&] { return copyDialog != nullptr; }));
  testing::click(testing::findByName<QWidget>(copyDialog.data(), "save_and_proceed_button"));
  ASSERT_TRUE(waitUntil([&] { return successes.contains("Copy: Record copied successfully"); }))
      << failures.join("; ").toStdString();
  ASSERT_TRUE(waitUntil([&] { return listedNames().count("Gamma (Copy)") == 1; }));

  // Opened meanwhile.
  ASSERT_TRUE(clickCellOf("Gamma", HistoryColumn::name));
  inDialog("edit_or_open")->click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->name, "Gamma");
  EXPECT_TRUE(machine->provider->holding()) << "all of it while the first listing waited";
  EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
  testing::grabToPng(screen.get(), testing::grabFolder() + "/history_during_sync_used.png");

  machine->provider->release();
  EXPECT_TRUE(quorvel_test::await(std::move(sync)));
  ASSERT_TRUE(waitUntil([&] { return !cubit->isSyncing(); }, 60000));
  letEventsRun();
  EXPECT_FALSE(syncShown());
  const std::set<std::string> expected{"Alpha renamed", "Gamma", "Gamma (Copy)"};
  EXPECT_EQ(storedNames(), expected);
  EXPECT_EQ(listedNames(), expected);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// The synchronising line, and the failure card of a synchronisation that failed, come and go
// above the list; neither moves the rows, so a click aimed at one project's delete button never
// meets another project's.
TEST_F(HistoryDuringSyncTest, RowsStayInPlaceWhileTheSyncLineAndItsFailureCardComeAndGo) {
  saveHere("Alpha", 1760000000);
  saveHere("Beta", 1760003600);
  open();
  auto rowsTop = [&] {
    letEventsRun();
    return screen->grid()->table()->viewport()->mapTo(screen.get(), QPoint(0, 0)).y();
  };
  const int before = rowsTop();
  machine->provider->arm();
  machine->provider->failNext = true;
  QCoro::Task<bool> sync = cubit->syncWithServer();
  ASSERT_TRUE(waitUntil([&] { return machine->provider->holding(); }));
  ASSERT_TRUE(waitUntil([&] { return syncShown(); }));
  EXPECT_EQ(rowsTop(), before) << "the synchronising line moved the rows";
  machine->provider->release();
  EXPECT_FALSE(quorvel_test::await(std::move(sync)));
  auto* card = screen->findChild<QWidget*>(QStringLiteral("history_sync_error"));
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(waitUntil([&] { return card->isVisible(); })) << "the failure is told";
  EXPECT_FALSE(syncShown());
  EXPECT_EQ(rowsTop(), before) << "the failure card moved the rows";
  testing::grabToPng(screen.get(), testing::grabFolder() + "/history_sync_failure_card.png");
}

}  // namespace
}  // namespace quorvel
