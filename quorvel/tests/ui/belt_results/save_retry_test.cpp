// Saves and copies through the results page and the copy dialog against the service emulator:
// one whose local write fails sends nothing and says so; every save or copy stored is a project
// of its own, whichever dialog or calculation it comes from; and a copy never carries more of a
// name than its field holds.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <map>

#include "quorvel/belt_results/widgets/belt_result_grid.h"
#include "support/design_on_screen.h"
#include "ui/belt_results/results_saving_fixture.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

using testing::findByName;
using testing::waitUntil;

constexpr const char* kRetryEmail = "retry.save@example.com";

// A saved project to copy, known to this computer under `historyId`.
std::shared_ptr<DriveHistoryEntity> savedSource(const std::string& historyId,
                                                const std::string& name,
                                                const std::string& description) {
  testing::DesignOnScreen on;
  on.beltCodes = {3, 7};
  auto record = unsyncedRecordOf(saveRequestOf(name, description, on.record()));
  record->historyId = historyId;
  return record;
}

class SaveRetryTest : public testing::ResultsSavingTest {
 protected:
  void SetUp() override {
    // A key that opens no store: every local write fails, as with an unreadable projects file.
    signInWithStore(kRetryEmail, "unreadable", "not-a-key");
  }

  void mendStore() { historyRepo->initializeRepo("retry", quorvel_test::urlSafeKeyText('r')); }

  // The account's live projects at the service, by name.
  std::vector<zelq::DriveHistory> atService() {
    zelq::DriveHistoryListRequest request;
    request.filter = {{"deleted", "false"}};
    std::vector<zelq::DriveHistory> live;
    for (auto& record : zelq->driveHistoryManager().list(request).data) {
      if (record.isDeleted != true) live.push_back(std::move(record));
    }
    return live;
  }
  std::vector<std::string> namesAtService() {
    std::vector<std::string> names;
    for (const auto& record : atService()) names.push_back(record.name.value_or(""));
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::shared_ptr<DriveHistoryEntity>> storedHere() {
    return quorvel_test::await(historyRepo->getAllDriveHistories());
  }

  // The results page of one design, calculated as the route does.
  void calculate() {
    screen.reset();
    results.clearPreviousResultData();
    results.calculateDesign(designCubit.state());
    BeltResultsScreen::Actions actions;
    SummaryHeaderScope header;
    header.save = scope();
    actions.header = header;
    actions.toasts = &toasts;
    screen = std::make_unique<BeltResultsScreen>(results, designCubit, std::nullopt,
                                                 std::string("Millimetre"), actions);
    velmora::applyTheme(screen.get(), velmora::makeAppTheme());
    screen->resize(1500, 900);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !results.state().isLoading; }, 120000));
    ASSERT_GT(results.state().rows().size(), 1u);
  }
  // Picks the row by its radio button, as a person does.
  void pickRow(int row) {
    BeltResultGrid* grid = screen->grid();
    QTableView* table = grid->table();
    const QModelIndex index = grid->proxy().index(row, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      BeltResultGrid::radioRect(table->visualRect(index)).center());
    ASSERT_EQ(results.state().selectedResultId,
              index.data(BeltResultTableModel::IdRole).toString().toStdString());
  }

  BeltResultCubit results{calculator};
};

// Row one saved as "Pump" while this computer cannot store it, then row two as "Fan": neither is
// sent, and each says so. Once the store works, the same design and row saved as "Pump" and,
// from the results calculated again, as "Pump 2" are two projects, each stored here as the
// project the service holds.
TEST_F(SaveRetryTest, ASaveNotStoredHereIsNotSentAndEachSaveStoredIsAProjectOfItsOwn) {
  designExample();
  ASSERT_NO_FATAL_FAILURE(calculate());

  const QString notSaved = QStringLiteral(
      "The project was not saved, and nothing was sent to the drive-history service");
  ASSERT_NO_FATAL_FAILURE(pickRow(0));
  QString message = saveAs("Pump", "/save_not_stored_here.png");
  EXPECT_TRUE(message.startsWith(notSaved)) << message.toStdString();
  ASSERT_NO_FATAL_FAILURE(pickRow(1));
  message = saveAs("Fan");
  EXPECT_TRUE(message.startsWith(notSaved)) << message.toStdString();
  EXPECT_TRUE(namesAtService().empty()) << "nothing was sent";

  mendStore();
  ASSERT_NO_FATAL_FAILURE(calculate());
  ASSERT_NO_FATAL_FAILURE(pickRow(0));
  EXPECT_EQ(saveAs("Pump"), "Project Saved Successfully");
  ASSERT_NO_FATAL_FAILURE(calculate());
  ASSERT_NO_FATAL_FAILURE(pickRow(0));
  EXPECT_EQ(saveAs("Pump 2"), "Project Saved Successfully");
  EXPECT_EQ(namesAtService(), (std::vector<std::string>{"Pump", "Pump 2"}));
  std::map<std::string, std::string> idAtService;
  for (const auto& record : atService()) {
    idAtService[record.name.value_or("")] = record.historyId.value_or("");
  }
  const auto local = storedHere();
  ASSERT_EQ(local.size(), 2u);
  for (const auto& record : local) {
    EXPECT_EQ(record->historyId, idAtService[record->name]) << record->name;
    EXPECT_EQ(record->syncStatus, "synced");
  }
}

// Copy pressed while this computer cannot store it, each time in a new dialog: nothing sent, said
// truly. Once the store works, each copy pressed is a copy of its own, under the same name too.
TEST_F(SaveRetryTest, ACopyNotStoredHereIsNotSentAndEachCopyStoredIsOne) {
  const auto source = savedSource("conveyor-1", "Conveyor", "line 3");
  const auto copyAs = [&](const std::string& name) {
    QPointer<SaveResultDialog> dialog =
        new SaveResultDialog(scope(), name, std::string("line 3 (Copy)"), source, true, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    testing::showAndSettle(dialog.data());
    return pressSave(dialog);
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    const QString message = copyAs("Conveyor (Copy)");
    EXPECT_TRUE(message.startsWith("The project was not saved, and nothing was sent"))
        << message.toStdString();
  }
  EXPECT_TRUE(namesAtService().empty());

  mendStore();
  EXPECT_EQ(copyAs("Conveyor (Copy)"), "closed");
  EXPECT_EQ(copyAs("Conveyor (Copy)"), "closed");
  EXPECT_EQ(namesAtService(), (std::vector<std::string>{"Conveyor (Copy)", "Conveyor (Copy)"}));
  const auto local = storedHere();
  ASSERT_EQ(local.size(), 2u);
  for (const auto& record : local) {
    EXPECT_EQ(record->name, "Conveyor (Copy)");
    EXPECT_EQ(record->description, "line 3 (Copy)");
  }
}

// A copy of a project whose name and description are far longer than the dialog's fields hold
// is cut as an edit of the record cuts them: the copy, here and at the service, has what the
// fields show.
TEST_F(SaveRetryTest, ACopyOfAnOverLongNameIsCutToWhatItsFieldsHold) {
  mendStore();
  const auto source = savedSource("long-1", std::string(8'000'000, 'n'), std::string(30'000, 'd'));
  QPointer<SaveResultDialog> dialog = new SaveResultDialog(
      scope(), source->name + " (Copy)", source->description + " (Copy)", source, true, false);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  testing::showAndSettle(dialog.data());
  const QString shownName =
      findByName<FloatingLabelTextFormField>(dialog.data(), "drive_name_field")->text();
  const QString shownDescription =
      findByName<QPlainTextEdit>(dialog.data(), "drive_description_field")->toPlainText();
  EXPECT_TRUE(shownName == QString(150, 'n'));
  EXPECT_TRUE(shownDescription == QString(1000, 'd'));
  EXPECT_EQ(pressSave(dialog), "closed");

  // Compared by length first: a failure must not print megabytes.
  const auto copies = atService();
  ASSERT_EQ(copies.size(), 1u);
  const std::string sentName = copies[0].name.value_or("");
  EXPECT_EQ(sentName.size(), 150u);
  EXPECT_TRUE(sentName == shownName.toStdString());
  const auto local = storedHere();
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0]->name.size(), 150u);
  EXPECT_TRUE(local[0]->name == shownName.toStdString());
  EXPECT_EQ(local[0]->description.size(), 1000u);
  EXPECT_TRUE(local[0]->description == shownDescription.toStdString());
}

}  // namespace
}  // namespace quorvel
