#include "quorvel/dashboard/widgets/dashboard_screen.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "core/store_test_support.h"
#include "quorvel/belt_results/repos/belt_result_calculator.h"
#include "quorvel/belt_selection/widgets/belt_selection_screen.h"
#include "quorvel/belt_selection/widgets/belt_type_search_bar.h"
#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"
#include "quorvel/dashboard/state/recent_projects.h"
#include "quorvel/dashboard/widgets/dashboard_record_dialogs.h"
#include "quorvel/dashboard/widgets/drive_history_item.h"
#include "quorvel/drive_design/widgets/drive_design_screen.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/shared/display_text.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/elided_text_label.h"
#include "quorvel/shared/widgets/empty_belt_result_widget.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "support/belt_sections.h"
#include "support/belt_session.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using testing::waitUntil;

std::shared_ptr<DriveHistoryEntity> stored(const std::string& id, const std::string& name,
                                           std::int64_t modified, const std::string& solution,
                                           std::vector<BeltDriveType> belts) {
  auto r = quorvel_test::sampleEntity(id);
  r->name = name;
  r->description = "";
  r->lastModificationDate = modified;
  r->dateOfCreation = modified - 3600;
  r->solutionType = solution;
  r->driveType = "TWO_PULLEY";
  r->syncStatus = "synced";
  r->isSynced = true;
  r->selectedBelt = std::make_shared<std::vector<int>>();
  for (const auto& b : belts) r->selectedBelt->push_back(b.code);
  return r;
}

// The design road as the router would drive it: each push replaces the shown page.
class DashboardJourneyTest : public ::testing::Test {
 protected:
  DashboardJourneyTest() {
    setAssetFolder(QStringLiteral(QV_TEST_ASSET_DIR "/.."));
    database = std::make_unique<object_store::Database>(folder.path().toStdString());
    Database::registerAdapters(*database);
    repo = std::make_unique<DriveHistoryRepo>("", "", *database, secureStore);
    repo->initializeRepo("u1", quorvel_test::urlSafeKeyText('k'));
  }

  void show(QWidget* page) {
    pages.push_back(std::unique_ptr<QWidget>(page));
    velmora::applyTheme(page, velmora::makeAppTheme());
    page->resize(1400, 900);
    testing::showAndSettle(page);
  }
  void openDashboard() {
    DashboardScreenArgs args;
    args.openBeltSelection = [this] { openSelection(std::nullopt); };
    args.openSavedProject = [this](const QString& id) { openSelection(id); };
    args.toast = [this](const QString& t, const QString& m, bool ok) {
      toasts << (ok ? "ok " : "fail ") + t + ": " + m;
    };
    args.logEvent = [this](const QString& e) { events << e; };
    args.logScreenView = [this](const QString& e) { views << e; };
    dashboard = new DashboardScreen(DesignRoadActions(results, bloc, design, serviceFactor),
                                    projects, args);
    show(dashboard);
  }
  void openSelection(std::optional<QString> id) {
    BeltSelectionScreenArgs args;
    args.id = id;
    args.profileUnits = [] { return ProfileUnits{"Millimetre", "Kilowatts", "Newton"}; };
    args.openDriveDesign = [this](const std::optional<QString>& i) { openDesign(i); };
    args.goToDashboard = [this] { openDashboard(); };
    args.logEvent = [this](const QString& e) { events << e; };
    args.logScreenView = [this](const QString& e) { views << e; };
    selection = new BeltSelectionScreen(bloc, design, serviceFactor, args);
    show(selection);
  }
  void openDesign(const std::optional<QString>& id) {
    DriveDesignScreenArgs args;
    args.id = id;
    args.dimension = "Millimetre";
    args.power = "Kilowatts";
    designScreen = new DriveDesignScreen(design, serviceFactor, args);
    show(designScreen);
  }
  void searchAndTick(const QString& text, const BeltDriveType& section) {
    auto* field = testing::findByName<QLineEdit>(selection, "belt_type_search_field");
    field->clear();
    testing::typeInto(field, text);
    selection->searchBar()->flushPendingSearch();
    testing::click(
        testing::findByName<QWidget>(selection, BeltTypeSelectionItem::checkBoxName(section)));
  }

  QTemporaryDir folder;
  quorvel_test::FakeStore secureStore;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<DriveHistoryRepo> repo;
  RecentProjects projects;
  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  ProviderResultCalculator calculator{provider};
  BeltResultCubit results{calculator};
  BeltTypeSelectionBloc bloc{projects, provider};
  DriveDesignCubit design{provider};
  ServiceFactorCubit serviceFactor{provider};
  std::vector<std::unique_ptr<QWidget>> pages;
  DashboardScreen* dashboard = nullptr;
  BeltSelectionScreen* selection = nullptr;
  DriveDesignScreen* designScreen = nullptr;
  QStringList events, views, toasts;
};

TEST_F(DashboardJourneyTest, NewDriveDesignBySearchAndTickReachesTheDesignScreen) {
  projects.attachRepo(repo.get());
  ASSERT_TRUE(waitUntil([&] { return !projects.state().isLoading; }));
  openDashboard();
  EXPECT_EQ(views, QStringList{"dashboard_screen"});
  EXPECT_EQ(testing::findByName<QLabel>(dashboard, "recent_history_title")->text(),
            "Most Recent Drive History (-)");
  EXPECT_NE(dashboard->findChild<QWidget*>("empty_drive_history"), nullptr);
  EXPECT_FALSE(testing::findByName<QLabel>(dashboard, "offline_banner")->isVisible());
  projects.setOffline(true);
  EXPECT_TRUE(testing::findByName<QLabel>(dashboard, "offline_banner")->isVisible());
  testing::grabToPng(dashboard, testing::grabFolder() + "/dashboard_empty_offline.png");
  projects.setOffline(false);

  testing::click(testing::findByName<QWidget>(dashboard, "new_drive_design_button"));
  ASSERT_NE(selection, nullptr);
  EXPECT_TRUE(events.contains("new_drive_design"));
  EXPECT_FALSE(bloc.model().isExistingDriveDesign);

  searchAndTick("8m", testing::section("stNaTalvyn8M"));
  EXPECT_EQ(bloc.model().filteredVBeltDataList.size(), 0u);
  searchAndTick("classical", testing::section("stNaClassicalA"));
  ASSERT_EQ(bloc.model().selectedBeltList.vBelt.size(), 1u);
  ASSERT_EQ(bloc.model().selectedBeltList.synchronousBelt.size(), 1u);

  testing::click(testing::findByName<QWidget>(selection, "proceed_with_belt_selection_button"));
  ASSERT_NE(designScreen, nullptr);
  ASSERT_TRUE(design.state().selectedBelts.has_value());
  EXPECT_EQ(*design.state().selectedBelts,
            (std::vector<BeltDriveType>{testing::section("stNaClassicalA"),
                                        testing::section("stNaTalvyn8M")}));
  EXPECT_EQ(design.state().driveDesignType, DriveDesignType::newDriveDesign);
  testing::grabToPng(designScreen, testing::grabFolder() + "/dashboard_to_design.png");
}

TEST_F(DashboardJourneyTest, DamagedRecordsAreCountedAndTheOthersListed) {
  for (int i = 0; i < 3; ++i) {
    await(repo->saveDriveHistory(stored("p" + std::to_string(i), "Project " + std::to_string(i),
                                        1'700'000'000 + i * 86400, "NEW_DRIVE_DESIGN",
                                        {testing::section("stNaTalvyn8M")})));
  }
  projects.attachRepo(repo.get());
  ASSERT_TRUE(waitUntil([&] { return !projects.state().isLoading; }));
  openDashboard();
  auto* message = testing::findByName<QLabel>(dashboard, "unreadable_projects_message");
  EXPECT_FALSE(message->isVisible());

  repo->closeRepo();
  ASSERT_TRUE(quorvel_test::damageStoredRecord(database->boxPath("drive_history_u1"), "p1"));
  repo->initializeRepo("u1", quorvel_test::urlSafeKeyText('k'));
  projects.loadNonDeletedRecords();
  ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
  EXPECT_EQ(message->text(), "1 saved project could not be read.");
  EXPECT_EQ(testing::findByName<QLabel>(dashboard, "recent_history_title")->text(),
            "Most Recent Drive History (2)");
  EXPECT_NE(dashboard->findChild<QWidget*>("drive_history_item_2"), nullptr);
  EXPECT_EQ(dashboard->findChild<QWidget*>("drive_history_item_3"), nullptr);
  testing::showAndSettle(dashboard);
  testing::grabToPng(dashboard, testing::grabFolder() + "/dashboard_unreadable.png");
}

// A project stored here that the service has not confirmed is listed with the others and says
// that it is on its way; a confirmed one says nothing of the kind.
TEST_F(DashboardJourneyTest, AProjectTheServiceHasNotConfirmedIsListedAsOnItsWay) {
  const auto section = testing::section("stNaTalvyn8M");
  await(repo->saveDriveHistory(
      stored("p1", "Confirmed", 1'700'000'000, "NEW_DRIVE_DESIGN", {section})));
  auto waiting = stored("p2", "Waiting", 1'700'086'400, "NEW_DRIVE_DESIGN", {section});
  waiting->syncStatus = "created";
  waiting->isSynced = false;
  await(repo->saveDriveHistory(waiting));
  projects.attachRepo(repo.get());
  ASSERT_TRUE(waitUntil([&] { return !projects.state().isLoading; }));
  openDashboard();
  // Row 2 is the newest, the one on its way.
  auto* newest = dashboard->findChild<QWidget*>("drive_history_item_2");
  auto* oldest = dashboard->findChild<QWidget*>("drive_history_item_1");
  ASSERT_NE(newest, nullptr);
  ASSERT_NE(oldest, nullptr);
  auto* mark = newest->findChild<QLabel*>("drive_history_on_its_way");
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(mark->text(), QStringLiteral("on its way to the service"));
  EXPECT_EQ(oldest->findChild<QLabel*>("drive_history_on_its_way"), nullptr);
  testing::showAndSettle(dashboard);
  testing::grabToPng(dashboard, testing::grabFolder() + "/dashboard_on_its_way.png");
}

// A projects file that cannot be read at all is said, not shown as an empty history.
TEST_F(DashboardJourneyTest, ADamagedProjectsFileIsSaidNotShownAsNoProjects) {
  for (int i = 0; i < 40; ++i) {
    await(repo->saveDriveHistory(stored("p" + std::to_string(i), "Project " + std::to_string(i),
                                        1'700'000'000 + i * 86400, "NEW_DRIVE_DESIGN",
                                        {testing::section("stNaTalvyn8M")})));
  }
  repo->closeRepo();
  ASSERT_TRUE(quorvel_test::damageTablePageOf(database->boxPath("drive_history_u1"), "p20"));
  repo->initializeRepo("u1", quorvel_test::urlSafeKeyText('k'));
  projects.attachRepo(repo.get());
  ASSERT_TRUE(waitUntil([&] { return !projects.state().isLoading; }));
  openDashboard();
  auto* message = testing::findByName<QLabel>(dashboard, "dashboard_store_error");
  ASSERT_TRUE(message->isVisible());
  EXPECT_TRUE(message->text().startsWith("The file of your saved projects is damaged"));
  EXPECT_TRUE(message->text().contains("History page"));
  EXPECT_EQ(dashboard->findChild<QWidget*>("empty_drive_history"), nullptr);
  testing::showAndSettle(dashboard);
  testing::grabToPng(dashboard, testing::grabFolder() + "/dashboard_damaged_store.png");
}

TEST_F(DashboardJourneyTest, TenNewestRowsEditOpenUpdateAndDelete) {
  for (int i = 0; i < 12; ++i) {
    await(repo->saveDriveHistory(stored(
        "p" + std::to_string(i), "Project " + std::to_string(i), 1'700'000'000 + i * 86400,
        i % 2 ? "NEW_DRIVE_DESIGN" : "EXISTING_DRIVE_DESIGN", {testing::section("stNaTalvyn8M")})));
  }
  projects.attachRepo(repo.get());
  ASSERT_TRUE(waitUntil([&] { return !projects.state().isLoading; }));
  openDashboard();
  EXPECT_EQ(testing::findByName<QLabel>(dashboard, "recent_history_title")->text(),
            "Most Recent Drive History (10)");
  EXPECT_NE(dashboard->findChild<QWidget*>("drive_history_item_10"), nullptr);
  EXPECT_NE(dashboard->findChild<QWidget*>("drive_history_item_1"), nullptr);
  EXPECT_EQ(dashboard->findChild<QWidget*>("drive_history_item_11"), nullptr);
  testing::grabToPng(dashboard, testing::grabFolder() + "/dashboard_recent.png");
  // The row menu: "Edit" and "Delete" with drawn icons, every character in the menu's face.
  auto* row = testing::findByName<DriveHistoryItem>(dashboard, "drive_history_item_10");
  ASSERT_NE(row, nullptr);
  QStringList items;
  for (QAction* action : row->menu()->actions()) {
    items << action->text();
    EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    const QFontMetrics metrics(row->menu()->font());
    for (char32_t ch : action->text().toUcs4()) {
      EXPECT_TRUE(metrics.inFontUcs4(ch)) << "no glyph for U+" << std::hex << unsigned(ch);
    }
  }
  EXPECT_EQ(items, QStringList({"Edit", "Delete"}));

  // Edit -> Update: the record is renamed and stored, the toast follows the outcome.
  auto newest = projects.state().recentHistoryList.front();  // p11
  dashboard->editRecord(newest);
  auto* dialog = dashboard->findChild<DashboardEditDialog*>("edit_record_dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isUpdateEnabled());
  // The history's card, with the shared name field.
  EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
  auto* name =
      testing::findByName<FloatingLabelTextFormField>(dialog, "drive_name_field")->lineEdit();
  name->setText("   ");
  EXPECT_FALSE(dialog->isUpdateEnabled());  // blanks are no name
  name->setText("Fan line 3");
  ASSERT_TRUE(dialog->isUpdateEnabled());
  testing::grabToPng(dialog, testing::grabFolder() + "/dashboard_edit_dialog.png");
  testing::click(testing::findByName<QWidget>(dialog, "update_button"));
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts.back(), "ok Update: Record updated successfully");
  EXPECT_EQ(await(repo->getDriveHistory("p11"))->name, "Fan line 3");
  EXPECT_TRUE(events.contains("update_drive_history"));

  // Delete asks first; "Yes, Delete" logs once and removes the row.
  dashboard->deleteRecord(newest);
  auto* confirm = dashboard->findChild<QDialog*>("delete_confirm_dialog");
  ASSERT_NE(confirm, nullptr);
  testing::click(testing::findByName<QWidget>(confirm, "delete_confirm_button"));
  ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; }));
  EXPECT_EQ(toasts.back(), "ok Delete: Record deleted successfully");
  EXPECT_EQ(events.count("delete_drive_history"), 1);
  EXPECT_EQ(projects.state().recentHistoryList.front()->historyId, "p10");

  // Edit -> Edit/Open: the saved project opens in the belt selection, restored.
  auto p9 = projects.state().recentHistoryList[1];
  dashboard->editRecord(p9);
  dialog = dashboard->findChild<DashboardEditDialog*>("edit_record_dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QWidget*>("copy_button"), nullptr);  // no copy dialog given
  testing::click(testing::findByName<QWidget>(dialog, "edit_open_button"));
  ASSERT_NE(selection, nullptr);
  EXPECT_TRUE(events.contains("open_drive_story"));
  EXPECT_EQ(bloc.model().historyEntity, p9);
  ASSERT_TRUE(design.state().selectedBelts.has_value());
  EXPECT_EQ(design.state().selectedBelts->front(), testing::section("stNaTalvyn8M"));
}

// A recent project named with a million characters and no blank: its row shows a bounded part
// in two lines, and its edit dialog keeps every button in view.
TEST_F(DashboardJourneyTest, AHugeNameIsShownBoundedAndItsDialogKeepsItsButtons) {
  QObject fitOwner;
  installDialogScreenFit(&fitOwner);  // as the application does
  auto record = stored("huge", std::string(1'000'000, 'x'), 1'700'000'000, "NEW_DRIVE_DESIGN",
                       {testing::section("stNaTalvyn8M")});
  record->description = std::string(1'000'000, 'd');
  await(repo->saveDriveHistory(record));
  await(repo->saveDriveHistory(stored("small", "Fan", 1'600'000'000, "NEW_DRIVE_DESIGN",
                                      {testing::section("stNaTalvyn8M")})));
  projects.attachRepo(repo.get());
  ASSERT_TRUE(waitUntil([&] { return !projects.state().isLoading; }));
  openDashboard();
  auto* row = testing::findByName<DriveHistoryItem>(dashboard, "drive_history_item_2");
  ASSERT_NE(row, nullptr);
  auto* name = testing::findByName<ElidedTextLabel>(row, "drive_history_name");
  ASSERT_NE(name, nullptr);
  EXPECT_LE(name->fullText().size(), kDisplayTextLimit + 1);
  EXPECT_LE(name->text().count('\n'), 1);
  EXPECT_TRUE(name->text().endsWith(QChar(0x2026)));
  EXPECT_LE(name->toolTip().size(), 500);
  EXPECT_LE(row->width(), dashboard->width());
  testing::grabToPng(dashboard, testing::grabFolder() + "/dashboard_huge_name.png");

  dashboard->editRecord(record);
  auto* dialog = dashboard->findChild<DashboardEditDialog*>("edit_record_dialog");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->findChild<QWidget*>("dialog_fit_scroll"), nullptr) << "no scrolling";
  for (const char* key : {"close_button", "edit_open_button", "update_button"}) {
    QWidget* button = testing::findByName<QWidget>(dialog, key);
    ASSERT_NE(button, nullptr) << key;
    const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
    EXPECT_TRUE(dialog->rect().contains(at)) << key << " lies outside the dialog";
  }
  EXPECT_FALSE(dialog->isUpdateEnabled()) << "nothing typed yet";
  testing::grabToPng(dialog, testing::grabFolder() + "/dashboard_edit_dialog_huge_name.png");
}

// A copy of a long-named project is told from its source in any list: the name is cut, its
// copy marks stay whole.
TEST(ElidedTextLabelTest, ACutNameKeepsItsCopyMarks) {
  const QFont font;
  const QFontMetrics metrics(font);
  const QString longName(120, QLatin1Char('n'));
  const int width = metrics.horizontalAdvance(QStringLiteral("nnnnnnnnnnnnnnnnnnnn (Copy) (Copy)"));
  struct Case {
    QString text;
    QString endsWith;
  };
  const Case cases[] = {
      {longName + " (Copy)", QStringLiteral("\u2026 (Copy)")},
      {longName + " (Copy) (Copy)", QStringLiteral("\u2026 (Copy) (Copy)")},
      {longName, QStringLiteral("n\u2026")},
  };
  for (const Case& c : cases) {
    const QString shown = ElidedTextLabel::elideKeepingCopyMark(metrics, c.text, width);
    EXPECT_TRUE(shown.endsWith(c.endsWith)) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
  }
  EXPECT_EQ(ElidedTextLabel::elideKeepingCopyMark(metrics, QStringLiteral("Fan (Copy)"), width),
            QStringLiteral("Fan (Copy)"));
  // Two lines at most: the mark ends the second.
  const QString two = ElidedTextLabel::elidedLines(longName + " (Copy)", font, width, 2);
  EXPECT_TRUE(two.endsWith(QStringLiteral(" (Copy)"))) << two.toStdString();
}

}  // namespace
}  // namespace quorvel
