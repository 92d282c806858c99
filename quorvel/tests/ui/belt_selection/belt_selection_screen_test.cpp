#include "quorvel/belt_selection/widgets/belt_selection_screen.h"
#include "quorvel/shared/widgets/app_assets.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <limits>
#include <map>

#include "quorvel/belt_selection/widgets/belt_sub_type_header.h"
#include "quorvel/belt_selection/widgets/belt_type_header.h"
#include "quorvel/belt_selection/widgets/belt_type_search_bar.h"
#include "quorvel/belt_selection/widgets/belt_type_selection_item.h"
#include "quorvel/belt_selection/widgets/selection_colors.h"
#include "quorvel/belt_selection/widgets/tutorial_dialog.h"
#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "quorvel/shared/widgets/custom_check_box.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/empty_belt_result_widget.h"
#include "support/belt_session.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

using testing::waitUntil;

class FakeHistorySource : public BeltHistorySource {
 public:
  QCoro::Task<std::shared_ptr<DriveHistoryEntity>> getHistoryItem(std::string id) override {
    ++calls;
    if (id == "broken") throw std::runtime_error("service unreachable");
    auto found = records.find(id);
    co_return found == records.end() ? nullptr : found->second;
  }
  std::map<std::string, std::shared_ptr<DriveHistoryEntity>> records;
  int calls = 0;
};

std::shared_ptr<DriveHistoryEntity> newProject(const std::string& id,
                                               std::vector<BeltDriveType> sections) {
  auto record = std::make_shared<DriveHistoryEntity>();
  record->historyId = id;
  record->name = "Fan drive";
  record->solutionType = "NEW_DRIVE_DESIGN";
  record->driveType = "TWO_PULLEY";
  for (const auto& s : sections) record->selectedBelt->push_back(s.code);
  record->newDriveDesignData = std::make_shared<NewDriveDesignData>();
  record->newDriveDesignData->serviceFactorOperatingCondition = "intermittent";
  record->newDriveDesignData->serviceFactorSynchronousBelt = 1.6;
  record->newDriveDesignData->serviceFactorVBelt = 1.3;
  return record;
}

class BeltSelectionScreenTest : public ::testing::Test {
 protected:
  BeltSelectionScreenTest() {
    setAssetFolder(QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/..")));
  }

  void open(std::optional<QString> id = std::nullopt) {
    BeltSelectionScreenArgs args;
    args.id = id;
    args.profileUnits = [] { return ProfileUnits{"Millimetre", "Kilowatts"}; };
    args.openDriveDesign = [this](const std::optional<QString>& i) { designOpened.push_back(i); };
    args.goToDashboard = [this] { ++dashboards; };
    args.back = [this] { ++backs; };
    args.logEvent = [this](const QString& e) { events << e; };
    args.logScreenView = [this](const QString& e) { views << e; };
    screen = std::make_unique<BeltSelectionScreen>(bloc, design, serviceFactor, args);
    velmora::applyTheme(screen.get(), velmora::makeAppTheme());
    screen->resize(1400, 900);
    testing::showAndSettle(screen.get());
  }
  template <typename T = QWidget>
  T* find(const QString& name) {
    return testing::findByName<T>(screen.get(), name);
  }
  QAbstractButton* box(const BeltDriveType& section) {
    return find<QAbstractButton>(BeltTypeSelectionItem::checkBoxName(section));
  }
  std::vector<std::string> selected() {
    std::vector<std::string> out;
    const auto& s = bloc.model().selectedBeltList;
    for (const auto* list : {&s.vBelt, &s.synchronousBelt})
      for (const auto& b : *list) out.emplace_back(b.name());
    return out;
  }

  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  FakeHistorySource history;
  BeltTypeSelectionBloc bloc{history, provider};
  DriveDesignCubit design{provider};
  ServiceFactorCubit serviceFactor{provider};
  std::unique_ptr<BeltSelectionScreen> screen;
  std::vector<std::optional<QString>> designOpened;
  QStringList events, views;
  int dashboards = 0, backs = 0;
};

TEST_F(BeltSelectionScreenTest, SearchWaitsForThePauseEnterAndClearActAtOnce) {
  open();
  BeltTypeSearchBar* bar = screen->searchBar();
  ASSERT_EQ(bar->objectName(), "belt_type_search_bar");
  auto* field = find<QLineEdit>("belt_type_search_field");
  EXPECT_EQ(field->placeholderText(), "Search your belt type");
  EXPECT_TRUE(find("belt_type_search_icon")->isVisible());

  int filters = 0;
  bloc.listen(screen.get(), [&](const BeltTypeSelectionState&) { ++filters; });
  testing::typeInto(field, "spa");  // "s", "sp", "spa"
  EXPECT_TRUE(bar->hasPendingSearch());
  EXPECT_EQ(filters, 0);
  EXPECT_EQ(bloc.model().filteredVBeltDataList.size(), 12u);
  EXPECT_TRUE(find("belt_type_search_clear_button")->isVisible());
  bar->flushPendingSearch();  // the pause is over: one filter, for the last text
  EXPECT_EQ(filters, 1);
  ASSERT_EQ(bloc.model().filteredVBeltDataList.size(), 1u);
  EXPECT_TRUE(bloc.model().filteredSynchronousBeltList.empty());
  // The synchronous panel shows the placeholder with its second line, its button greys out.
  EXPECT_NE(screen->findChild<QWidget*>("belt_type_no_belt"), nullptr);
  EXPECT_NE(screen->findChild<QLabel*>("no_result_message"), nullptr);

  // Enter filters on the next loop turn and cancels the pending pause.
  testing::typeInto(field, "x");
  EXPECT_TRUE(bar->hasPendingSearch());
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return bloc.model().filteredVBeltDataList.empty(); }));
  EXPECT_FALSE(bar->hasPendingSearch());

  // Clear shows every group again at once.
  testing::click(find("belt_type_search_clear_button"));
  EXPECT_TRUE(field->text().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return bloc.model().filteredVBeltDataList.size() == 12u; }));
  EXPECT_FALSE(bar->hasPendingSearch());
}

TEST_F(BeltSelectionScreenTest, PendingSearchDiesWithTheScreen) {
  open();
  testing::typeInto(find<QLineEdit>("belt_type_search_field"), "8m");
  QTest::keyClick(find<QLineEdit>("belt_type_search_field"), Qt::Key_Return);  // 0 ms pending
  ASSERT_TRUE(screen->searchBar()->hasPendingSearch());
  screen.reset();
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(bloc.model().filteredVBeltDataList.size(), 12u);  // no filter arrived afterwards
}

TEST_F(BeltSelectionScreenTest, TicksThroughTheBoxesAndProceedsToTheDesign) {
  open();
  EXPECT_EQ(views, QStringList{"belt_selection_screen"});
  auto* proceed = find<CustomElevatedButton>("proceed_with_belt_selection_button");
  EXPECT_FALSE(proceed->isEnabledLook());
  testing::click(proceed);  // nothing selected: ignored
  EXPECT_TRUE(designOpened.empty());

  testing::click(box(testing::section("stNaTalvyn8M")));
  testing::click(box(testing::section("stNaClassicalA")));
  EXPECT_EQ(selected(), (std::vector<std::string>{"stNaClassicalA", "stNaTalvyn8M"}));
  EXPECT_TRUE(box(testing::section("stNaTalvyn8M"))->isChecked());
  EXPECT_TRUE(proceed->isEnabledLook());

  // Per-type links: all of Talvyn ticked -> "Select All" muted, "Unselect" primary.
  testing::click(find<QLabel>("belt_type_select_all_Talvyn"), QPoint(10, 8));
  auto* talvyn = find<BeltSubTypeHeader>("belt_type_Talvyn");
  EXPECT_EQ(talvyn->selectAllColor(), kSelectionLightGrey);
  EXPECT_NE(talvyn->unselectColor(), kSelectionLightGrey);
  testing::click(find<QLabel>("belt_type_unselect_all_Talvyn"), QPoint(10, 8));
  testing::click(box(testing::section("stNaTalvyn8M")));
  testing::grabToPng(screen.get(), testing::grabFolder() + "/belt_selection_screen.png");

  testing::click(proceed);
  ASSERT_EQ(designOpened.size(), 1u);
  EXPECT_EQ(designOpened[0], std::nullopt);
  EXPECT_TRUE(events.isEmpty());  // a new-drive proceed sends no event
  EXPECT_EQ(design.state().selectedBelts.value_or(std::vector<BeltDriveType>{}).size(), 2u);
}

// The section boxes are the application's one check box, for new and existing drives alike.
TEST_F(BeltSelectionScreenTest, SectionBoxesAreTheSharedCheckBox) {
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing" : "new");
    bloc.model().isExistingDriveDesign = existing;
    bloc.add(ClearBeltSelectionEvent{});
    open();
    int boxes = 0;
    for (auto* button : screen->findChildren<QAbstractButton*>()) {
      if (!button->objectName().startsWith(QStringLiteral("belt_item_"))) continue;
      ++boxes;
      EXPECT_NE(qobject_cast<CustomCheckBox*>(button), nullptr)
          << button->objectName().toStdString();
    }
    EXPECT_GT(boxes, 0);
    auto* talvyn = qobject_cast<CustomCheckBox*>(box(testing::section("stNaTalvyn8M")));
    ASSERT_NE(talvyn, nullptr);
    testing::click(talvyn);  // the panel is rebuilt from the new selection
    EXPECT_TRUE(box(testing::section("stNaTalvyn8M"))->isChecked());
  }
}

TEST_F(BeltSelectionScreenTest, ExistingDriveHidesSelectAllAndKeepsOneSection) {
  bloc.model().isExistingDriveDesign = true;
  bloc.add(ClearBeltSelectionEvent{});
  open();
  EXPECT_EQ(screen->findChild<QPushButton*>("button_V-Belt"), nullptr);
  EXPECT_EQ(screen->findChild<QLabel*>("belt_type_select_all_Classical"), nullptr);
  // Morvath is offered, with its note.
  auto* morvath = find<BeltSubTypeHeader>("belt_type_Morvath");
  ASSERT_NE(morvath, nullptr);
  EXPECT_EQ(morvath->findChild<QLabel*>("no_longer_sold_info")->toolTip(),
            QString::fromUtf8(kNoLongerSoldNote));
  testing::click(box(testing::section("stNaOlvendSPA")));
  testing::click(box(testing::section("stNaTalvyn8M")));
  EXPECT_EQ(selected(), std::vector<std::string>{"stNaTalvyn8M"});
  EXPECT_FALSE(box(testing::section("stNaOlvendSPA"))->isChecked());
  testing::click(find("proceed_with_belt_selection_button"));
  EXPECT_EQ(events, QStringList{"proceed_with_belt_selection"});
  EXPECT_EQ(design.state().driveDesignType, DriveDesignType::existingTowPulleySynchronousBelt);
}

TEST_F(BeltSelectionScreenTest, BackDropsTheSearchButKeepsTheSelection) {
  open();
  testing::click(box(testing::section("stNaZentorH")));
  bloc.add(FilterBeltsEvent{"zentor"});
  testing::click(find("cancel_button"));
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(events, QStringList{"back_from_belt_selection"});
  EXPECT_EQ(bloc.model().filteredVBeltDataList.size(), 12u);
  EXPECT_EQ(selected(), std::vector<std::string>{"stNaZentorH"});
}

TEST_F(BeltSelectionScreenTest, FamilyGuidesOpenAsDialogsWithTheirTexts) {
  open();
  auto* link = find<QLabel>("V-Belt_tutorial");
  ASSERT_TRUE(link->isVisible());
  EXPECT_NE(find("belt_type_header"), nullptr);
  screen->showTutorial(true);
  TutorialDialog* dialog = screen->openTutorial();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
  auto* content = dialog->findChild<QLabel*>("tutorial_dialog_content");
  ASSERT_NE(content, nullptr);
  EXPECT_NE(content->text().indexOf("Shock Loading: "), -1);
  EXPECT_NE(content->text().indexOf("this is not a <br>critical concern."), -1);
  EXPECT_EQ(dialog->findChild<QLabel*>("tutorial_dialog_title")->text(), "When to choose V-Belt?");
  testing::grabToPng(dialog, testing::grabFolder() + "/belt_selection_tutorial.png");
  QPointer<TutorialDialog> watch(dialog);
  testing::click(dialog->findChild<QWidget*>("text_ok"));
  ASSERT_TRUE(waitUntil([&] { return watch.isNull() || !watch->isVisible(); }));

  // A narrow window shows the information icon instead of the link.
  auto* header = link->parentWidget();
  static_cast<BeltTypeHeader*>(header)->applyWindowWidth(1100);
  EXPECT_TRUE(link->isHidden());
  EXPECT_FALSE(header->findChild<QWidget*>("V-Belt_tutorial_icon")->isHidden());
}

TEST_F(BeltSelectionScreenTest, SavedProjectHeldRestoresAtOnceOtherwiseFetched) {
  auto record =
      newProject("p1", {testing::section("stNaTalvyn8M"), testing::section("stNaClassicalA")});
  bloc.add(SetHistoryDataEvent{record});
  open(QStringLiteral("p1"));
  EXPECT_EQ(history.calls, 0);
  EXPECT_EQ(views, QStringList{"history_loaded_belt_selection_screen"});
  EXPECT_EQ(design.state().driveDesignType, DriveDesignType::newDriveDesign);
  ASSERT_TRUE(design.state().selectedBelts.has_value());
  EXPECT_EQ(design.state().selectedBelts->front(), testing::section("stNaClassicalA"));  // V first
  EXPECT_EQ(serviceFactor.state().operatingCondition, OperatingCondition::intermittent);
  EXPECT_DOUBLE_EQ(serviceFactor.state().selectedSyncServiceFactor, 1.6);

  testing::click(find("proceed_with_belt_selection_button"));
  ASSERT_EQ(designOpened.size(), 1u);
  EXPECT_EQ(designOpened[0], QStringLiteral("p1"));

  // Another id: fetched, then restored.
  history.records["p2"] = newProject("p2", {testing::section("stNaZentorL")});
  open(QStringLiteral("p2"));
  ASSERT_TRUE(waitUntil([&] { return bloc.model().historyEntity == history.records["p2"]; }));
  EXPECT_EQ(history.calls, 1);
  EXPECT_EQ(selected(), std::vector<std::string>{"stNaZentorL"});
  ASSERT_TRUE(design.state().selectedBelts.has_value());
  EXPECT_EQ(design.state().selectedBelts->front(), testing::section("stNaZentorL"));
}

TEST_F(BeltSelectionScreenTest, FetchFailureTellsTheUserBeforeReturningToTheDashboard) {
  for (const char* id : {"missing", "broken"}) {
    SCOPED_TRACE(id);
    dashboards = 0;
    open(QString::fromLatin1(id));
    auto dialogShown = [&] {
      auto* d = screen->findChild<QDialog*>("history_fetch_failure_dialog");
      return d != nullptr && d->isVisible();
    };
    ASSERT_TRUE(waitUntil(dialogShown));
    EXPECT_EQ(dashboards, 0);  // not before the user has read it
    auto* dialog = screen->findChild<QDialog*>("history_fetch_failure_dialog");
    const QString text = dialog->findChild<QLabel*>("history_fetch_failure_message")->text();
    EXPECT_TRUE(text.startsWith(std::string(id) == "missing" ? kHistoryNotFoundMessage
                                                             : kHistoryFetchErrorMessage));
    testing::click(dialog->findChild<QWidget*>("text_ok"));
    ASSERT_TRUE(waitUntil([&] { return dashboards == 1; }));
  }
}

// A project whose numbers no design can hold, or that lacks the inputs of its kind of drive,
// says it cannot be opened; no default design is set up in its place.
TEST_F(BeltSelectionScreenTest, AProjectThatCannotBeRestoredSaysSoAndSetsUpNothing) {
  auto fromService = [](const char* inputs) {
    zelq::DriveHistory r;
    r.historyId = "odd";
    r.solutionType = "NEW_DRIVE_DESIGN";
    r.selectedBelt = {testing::section("stNaTalvyn8M").code};
    r.driveDesignInputs = zelq::Json::parse(inputs);
    return entityFromService(r);
  };
  auto notANumber = newProject("nan", {testing::section("stNaTalvyn8M")});
  notANumber->newDriveDesignData->driveRSpeed = std::numeric_limits<double>::quiet_NaN();
  auto withoutInputs = newProject("none", {testing::section("stNaTalvyn8M")});
  withoutInputs->newDriveDesignData.reset();
  const std::pair<const char*, std::shared_ptr<DriveHistoryEntity>> cases[] = {
      {"1e308 rpm", fromService(R"({"driveRSpeed":1e308,"powerLoad":10,"centerDistance":800})")},
      {"infinite load (an older store)",
       [] {
         auto r = newProject("inf", {testing::section("stNaTalvyn8M")});
         r->newDriveDesignData->powerLoad = std::numeric_limits<double>::infinity();
         return r;
       }()},
      {"NaN speed (an older store)", notANumber},
      {"no inputs of its kind", withoutInputs},
  };
  for (const auto& [label, record] : cases) {
    SCOPED_TRACE(label);
    dashboards = 0;
    design.clearDriveSelectionEvent(true);
    bloc.add(SetHistoryDataEvent{record});
    open(QString::fromStdString(record->historyId));
    auto* dialog = screen->findChild<QDialog*>("history_fetch_failure_dialog");
    ASSERT_TRUE(dialog && dialog->isVisible());
    const QString text = dialog->findChild<QLabel*>("history_fetch_failure_message")->text();
    EXPECT_TRUE(text.startsWith("This saved project cannot be opened.")) << text.toStdString();
    EXPECT_FALSE(design.state().isSetUp()) << "no design in its place";
    EXPECT_NE(design.state().historyEntity, record);
    // Nothing behind the message can be pressed: it blocks every window, and the page under it
    // takes no input; Proceed in particular sets up no default design.
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    auto* proceed = find("proceed_with_belt_selection_button");
    EXPECT_FALSE(proceed->isEnabled());
    EXPECT_FALSE(screen->isProceedEnabled());
    testing::click(proceed);
    EXPECT_TRUE(designOpened.empty());
    EXPECT_FALSE(design.state().isSetUp()) << "Proceed set up a default design";
    testing::grabToPng(dialog, testing::grabFolder() + "/saved_project_not_available.png");
    testing::click(dialog->findChild<QWidget*>("text_ok"));
    ASSERT_TRUE(waitUntil([&] { return dashboards == 1; }));
  }
}

// "Saved Project Not Available" stands in the middle of the application's window, as the other
// message cards do, whether it opened while the page was still being made (a project that cannot
// be restored) or once the page was shown (a project that is not found). The page is made on its
// own and then put into the window, as the router does.
TEST_F(BeltSelectionScreenTest, SavedProjectNotAvailableStandsInTheMiddleOfTheWindow) {
  auto notANumber = newProject("nan", {testing::section("stNaTalvyn8M")});
  notANumber->newDriveDesignData->driveRSpeed = std::numeric_limits<double>::quiet_NaN();
  const std::pair<const char*, std::shared_ptr<DriveHistoryEntity>> cases[] = {
      {"cannot be restored", notANumber}, {"not found", nullptr}};
  for (const auto& [label, record] : cases) {
    SCOPED_TRACE(label);
    design.clearDriveSelectionEvent(true);
    if (record) bloc.add(SetHistoryDataEvent{record});
    QWidget window;
    auto* page = new QVBoxLayout(&window);
    window.setGeometry(120, 80, 1280, 720);
    BeltSelectionScreenArgs args;
    args.id = QString::fromStdString(record ? record->historyId : "missing");
    args.goToDashboard = [this] { ++dashboards; };
    auto* screen = new BeltSelectionScreen(bloc, design, serviceFactor, args);
    page->addWidget(screen);
    testing::showAndSettle(&window);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      dialog = screen->findChild<QDialog*>("history_fetch_failure_dialog");
      return dialog && dialog->isVisible();
    }));
    testing::drainEvents();
    const QPoint middle = window.geometry().center();
    const QPoint shown = dialog->geometry().center();
    EXPECT_NEAR(shown.x(), middle.x(), 2) << "at " << dialog->x() << "," << dialog->y();
    EXPECT_NEAR(shown.y(), middle.y(), 2) << "at " << dialog->x() << "," << dialog->y();
    testing::click(dialog->findChild<QWidget*>("text_ok"));
  }
}

TEST(BeltTypeSelectionItem, CellsAndRowsFollowTheGroupSize) {
  auto data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  auto model = BeltStateModel::initial(provider);
  struct Case {
    const char* type;
    bool vBelt;
    int cells;
    std::vector<std::pair<int, int>> rows;
  };
  const std::vector<Case> cases = {{"classical", true, 4, {{0, 3}}},
                                   {"quessar", false, 2, {{0, 1}}},
                                   {"talvyn", false, 5, {{0, 3}}},
                                   {"zentor", false, 5, {{0, 4}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto& groups = c.vBelt ? model->vBeltDataList : model->synchronousBeltList;
    const auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
      return std::string(g.designType.name()) == c.type;
    });
    ASSERT_NE(group, groups.end());
    EXPECT_EQ(BeltTypeSelectionItem::cellsPerRow(*group, c.vBelt), c.cells);
    EXPECT_EQ(BeltTypeSelectionItem::rowRanges(*group, c.vBelt), c.rows);
  }
  // A V-belt group of five to nine sections splits 1-3 / 4-last.
  BeltSelectionData six = model->vBeltDataList.front();
  while (six.beltItems.size() < 6) six.beltItems.push_back(six.beltItems.front());
  EXPECT_EQ(BeltTypeSelectionItem::rowRanges(six, true),
            (std::vector<std::pair<int, int>>{{0, 2}, {3, 5}}));
}

}  // namespace
}  // namespace quorvel
