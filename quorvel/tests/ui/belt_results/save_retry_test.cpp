// Saves and copies tried again while this computer cannot store them, against the service
// emulator: every attempt of the same save goes with one client record id, whichever dialog or
// calculation it comes from; another row or another copy name is another project; every message
// says truly where the project is; and a copy never carries more of a name than its field holds.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <algorithm>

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
  auto record =
      BeltResultRepo::createDriveHistoryEntity(saveRequestOf(name, description, on.record()));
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

// Row one saved as "Pump" while this computer cannot store it, then row two as "Fan" from a new
// dialog, then row one again after the same inputs were calculated again, and once renamed:
// each row is one project at the service, the messages say where each is, and once the store
// works "Fan" is stored as itself and "Pump" stays.
TEST_F(SaveRetryTest, EachChosenRowIsOneProjectHoweverOftenAndFromWhereverItIsSaved) {
  designExample();
  ASSERT_NO_FATAL_FAILURE(calculate());

  const QString online = QStringLiteral("The project is stored in your online drive history, but");
  const QString asBefore = QStringLiteral("as an earlier attempt saved it");
  const QString again = QStringLiteral("Saving again does not store it online twice");
  ASSERT_NO_FATAL_FAILURE(pickRow(0));
  QString message = saveAs("Pump");
  EXPECT_TRUE(message.startsWith(online)) << message.toStdString();
  EXPECT_TRUE(message.contains(again)) << message.toStdString();
  ASSERT_EQ(namesAtService(), (std::vector<std::string>{"Pump"}));

  ASSERT_NO_FATAL_FAILURE(pickRow(1));
  message = saveAs("Fan");
  EXPECT_TRUE(message.startsWith(online)) << message.toStdString();
  EXPECT_EQ(namesAtService(), (std::vector<std::string>{"Fan", "Pump"}))
      << "another row is another project";

  // The same inputs calculated again give the same rows: row one is still "Pump".
  ASSERT_NO_FATAL_FAILURE(calculate());
  ASSERT_NO_FATAL_FAILURE(pickRow(0));
  message = saveAs("Pump");
  EXPECT_TRUE(message.contains(again)) << message.toStdString();
  EXPECT_EQ(namesAtService(), (std::vector<std::string>{"Fan", "Pump"}));
  // Renamed: still that project, and the service holds it as first saved.
  message = saveAs("Pump, renamed", "/save_retry_as_saved_before.png");
  EXPECT_TRUE(message.contains(asBefore)) << message.toStdString();
  EXPECT_EQ(namesAtService(), (std::vector<std::string>{"Fan", "Pump"}));

  mendStore();
  ASSERT_NO_FATAL_FAILURE(pickRow(1));
  EXPECT_EQ(saveAs("Fan"), "Project Saved Successfully");
  std::string fanId;
  for (const auto& record : atService()) {
    if (record.name == "Fan") fanId = record.historyId.value_or("");
  }
  const auto local = storedHere();
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0]->name, "Fan");
  EXPECT_EQ(local[0]->historyId, fanId) << "stored as the project the service holds as Fan";
  EXPECT_EQ(namesAtService(), (std::vector<std::string>{"Fan", "Pump"}));
}

// Copy pressed again and again, each time in a new dialog, while this computer cannot store it:
// one copy per name at the service, said truly, and once the store works the last attempt is
// stored as that copy.
TEST_F(SaveRetryTest, ACopyRetriedFromNewDialogsIsOneCopyPerName) {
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
    EXPECT_TRUE(message.startsWith("The project is stored in your online drive history"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("under this name does not store it online twice"))
        << message.toStdString();
  }
  EXPECT_EQ(namesAtService(), (std::vector<std::string>{"Conveyor (Copy)"}));
  copyAs("Conveyor B");
  EXPECT_EQ(namesAtService(), (std::vector<std::string>{"Conveyor (Copy)", "Conveyor B"}))
      << "another name is another copy";

  mendStore();
  EXPECT_EQ(copyAs("Conveyor (Copy)"), "closed");
  EXPECT_EQ(namesAtService(), (std::vector<std::string>{"Conveyor (Copy)", "Conveyor B"}));
  const auto local = storedHere();
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0]->name, "Conveyor (Copy)");
  EXPECT_EQ(local[0]->description, "line 3 (Copy)");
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
