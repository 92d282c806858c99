/*
 * Runs the results page on calculations over the sample belt catalogues and checks what a user
 * meets there: rows, filters, sorting, row choice, warnings, reports and toasts. A test sets up
 * the design holder, opens the page, which starts the calculation, and waits for the end before it
 * touches the grid. The page reads two holders that the fixture keeps, one for the design and one
 * for the results, so a test can calculate again under the same page or open a new page over the
 * state left behind. The page's outward actions end in counters and lists that the tests read
 * back.
 */
#include "quorvel/belt_results/widgets/belt_results_screen.h"
#include "quorvel/shared/widgets/app_assets.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <string_view>

#include "quorvel/belt_results/repos/provider_report_source.h"
#include "quorvel/belt_results/state/new_drive_inputs.h"
#include "quorvel/belt_results/widgets/belt_result_grid.h"
#include "quorvel/pdf/widgets/painter_pdf_repo.h"
#include "quorvel/shared/widgets/custom_check_box.h"
#include "quorvel/shared/widgets/empty_belt_result_widget.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "support/belt_session.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

using testing::findByName;
using testing::waitUntil;

// Wires the page to a real provider, calculator and report maker, with no fakes between them. The
// usual order is design(), the with... flags, open(), then finished(); the grid may be missing
// until finished() has returned true.
class BeltResultsScreenTest : public ::testing::Test {
 protected:
  // Sets up a new drive at 875 rpm driven speed; sections, centre distance and load are what the
  // tests vary. It must run before open(), which takes the design's state at that moment for the
  // calculation.
  void design(std::vector<BeltDriveType> sections, double centreMm, double loadKw) {
    designCubit.setDriveDesign(DriveDesignType::newDriveDesign, sections, true, "Millimetre",
                               "Kilowatts");
    designCubit.updateDriveRPM(875);
    designCubit.updateCenterDistance(centreMm);
    designCubit.updateEngineLoad(loadKw);
  }
  // Opens the page as a saved project when an id is given and as an unsaved one otherwise. A
  // second call builds the new page before the old one is destroyed, because the assignment to the
  // pointer comes last; a test that wants the old page gone first resets it.
  void open(std::optional<std::string> id = std::nullopt,
            std::optional<std::string> dimension = "Millimetre") {
    BeltResultsScreen::Actions actions;
    actions.back = [this] { ++backs; };
    actions.goToDashboard = [this] { ++dashboards; };
    actions.clearBeltSelection = [this] { ++beltClears; };
    actions.logEvent = [this](const QString& e) { events << e; };
    actions.logScreenView = [this](const QString& e) { views << e; };
    actions.toasts = &toasts;
    // Without this scope the page gets no download actions, so tests of the bar or of reports set
    // the flag before they call open().
    if (withDownloads) {
      DownloadLayoutScope downloads;
      downloads.isExistingDriveDesign = [] { return false; };
      downloads.profileSettings = [] { return ReportSettings{{"dimension", "Millimetre"}}; };
      actions.downloads = downloads;
    }
    if (withHeader) actions.header = SummaryHeaderScope{};
    setAssetFolder(QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/..")));
    // What the route does: the calculation starts, then the page is built.
    results.calculateDesign(designCubit.state());
    // The page is built while the calculation is still running, so it has to cope with a state
    // that has no rows yet and show the grid later.
    screen = std::make_unique<BeltResultsScreen>(results, designCubit, id, dimension, actions);
    velmora::applyTheme(screen.get(), velmora::makeAppTheme());
    screen->resize(1400, 860);
    screen->show();
  }
  // Waits in two steps: up to two minutes for the loading flag to drop, then for the page to have
  // built its grid. On a page that already has a grid the second step passes at once, so a
  // repeated calculation is awaited by the loading flag alone.
  bool finished() {
    return waitUntil([&] { return !results.state().isLoading; }, 120000) &&
           waitUntil([&] { return screen->grid() != nullptr; });
  }
  // Reads one column through the proxy, so the texts come in the order shown and without the rows
  // a filter hides. The tests compare two such readings to tell whether the order has changed.
  std::vector<std::string> column(int c) {
    auto& proxy = screen->grid()->proxy();
    std::vector<std::string> out;
    for (int r = 0; r < proxy.rowCount(); ++r)
      out.push_back(proxy.index(r, c).data().toString().toStdString());
    return out;
  }

  // The order of these members matters: the provider needs the data, the calculator and the report
  // source need the provider, and the results holder needs the three before it. Members are
  // destroyed in reverse, so the page goes before the holders and the toasts it refers to.
  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  ProviderResultCalculator calculator{provider};
  ProviderReportSource reports{provider};
  PainterPdfRepo pdfRepo{QDir(QStringLiteral(QV_TEST_ASSET_DIR "/..")).absolutePath()};
  BeltResultCubit results{calculator, reports, pdfRepo};
  DriveDesignCubit designCubit{provider};
  ToastManager toasts;
  std::unique_ptr<BeltResultsScreen> screen;
  bool withDownloads = false;
  bool withHeader = false;
  // Filled by the actions that open() hands out. They are not reset between two openings in one
  // test, so the expected counts add up.
  QStringList events, views;
  int backs = 0, dashboards = 0, beltClears = 0;
};

// Follows one page through its whole use, and the steps build on each other: the filters must be
// cleared before the row clicks, and the sort checks need the full, unsorted list again.
TEST_F(BeltResultsScreenTest, RowsSortedFirstSelectedFilterAndClearAll) {
  design({testing::section("stNaTalvyn8M"), testing::section("stNaClassicalA")}, 800, 7.5);
  open();
  // The calculation does not end inside open(); the flag is still up here because no events have
  // been waited for yet.
  EXPECT_TRUE(results.state().isLoading);
  ASSERT_TRUE(finished());
  BeltResultGrid* grid = screen->grid();
  const int rows = grid->proxy().rowCount();
  // Two rows are the least the test can work with: it filters by the last row's part number and
  // later picks the second row.
  ASSERT_GT(rows, 1);
  EXPECT_EQ(views, QStringList{"belt_result_screen"});
  EXPECT_EQ(grid->dimensionUnit(), LengthUnit::millimetre);
  EXPECT_TRUE(
      grid->model().headerData(6, Qt::Horizontal, Qt::DisplayRole).toString().endsWith("[mm]"));
  // First row is the cheapest and is the selected one.
  const QModelIndex first = grid->proxy().index(0, 0);
  // The first row in view and the selected id are compared through the id role, as the row's
  // position in the proxy says nothing about its place in the results.
  EXPECT_EQ(first.data(BeltResultTableModel::IdRole).toString().toStdString(),
            *results.state().selectedResultId);
  EXPECT_TRUE(first.data(BeltResultTableModel::SelectedRole).toBool());
  testing::grabToPng(screen.get(), testing::grabFolder() + "/belt_results_rows.png");

  // Filtering the part number column narrows the rows once the pause is over.
  const QString part = grid->proxy().index(rows - 1, 1).data().toString();
  // Typing does not filter by itself at once. applyPendingFilters() stands in for the end of the
  // pause, so the test does not have to wait for a timer.
  testing::typeInto(grid->filterField(1), part);
  EXPECT_EQ(grid->proxy().rowCount(), rows);  // not yet: the pause has not passed
  grid->applyPendingFilters();
  // Strictly fewer rows, so the sample design must give at least one row whose part number does
  // not contain the last row's.
  EXPECT_LT(grid->proxy().rowCount(), rows);
  for (const auto& text : column(1)) EXPECT_NE(QString::fromStdString(text).indexOf(part), -1);
  // The part number filter is still set here; the unreadable range then takes away the rows it had
  // left.
  testing::typeInto(grid->filterField(5), "abc");  // unreadable range: nothing matches
  grid->applyPendingFilters();
  EXPECT_EQ(grid->proxy().rowCount(), 0);
  EXPECT_TRUE(grid->isPlaceholderShown());
  testing::grabToPng(screen.get(), testing::grabFolder() + "/belt_results_filtered_empty.png");
  // The clearing goes through the results holder and not through the grid, so this also checks
  // that the grid listens to it and empties both its rows' filters and the typed text.
  results.clearFilter();  // "Clear All"
  EXPECT_EQ(grid->proxy().rowCount(), rows);
  EXPECT_TRUE(grid->filterField(1)->text().isEmpty());
  EXPECT_FALSE(grid->isPlaceholderShown());

  // Only the radio button picks a row.
  QTableView* table = grid->table();
  const QModelIndex second = grid->proxy().index(1, 0);
  const QRect cell = table->visualRect(second);
  // Lands in the first column's cell but 30 pixels right of its middle, away from the radio
  // button. The second row is used because the first is already selected and would prove nothing.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center() + QPoint(30, 0));
  EXPECT_NE(results.state().selectedResultId,
            second.data(BeltResultTableModel::IdRole).toString().toStdString());
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    BeltResultGrid::radioRect(cell).center());
  EXPECT_EQ(results.state().selectedResultId,
            second.data(BeltResultTableModel::IdRole).toString().toStdString());

  // Header taps: ascending, descending, given order.
  const auto given = column(13);
  QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(table->horizontalHeader()->sectionViewportPosition(7) + 10, 10));
  const auto ascending = column(7);
  // Compared as numbers, since as texts "1000" would come before "875". std::stod throws on a text
  // that does not begin with a number, so an empty speed cell would fail the test too.
  for (std::size_t i = 1; i < ascending.size(); ++i)
    EXPECT_LE(std::stod(ascending[i - 1]), std::stod(ascending[i]));
  // The click above made the order ascending; the first call turns it to descending and the second
  // drops the sort, which brings the given order back.
  grid->proxy().cycleSort(7);
  grid->proxy().cycleSort(7);
  EXPECT_EQ(column(13), given);

  QTest::mouseClick(screen->findChild<QPushButton*>("back_button"), Qt::LeftButton);
  EXPECT_EQ(backs, 1);
  // The event name is compared letter by letter, so it has to stay as the page logs it.
  EXPECT_TRUE(events.contains("bak_to_drive_layout"));
}

// Checks both directions on one page: the explanation appears when the calculation finds nothing,
// and goes when a later one finds rows.
TEST_F(BeltResultsScreenTest, ImpossibleDriveExplainsWhyAndALaterResultClearsIt) {
  design({testing::section("stNaTalvyn8M")}, 800, 5000);  // far beyond any belt's rating
  open();
  ASSERT_TRUE(finished());
  EXPECT_TRUE(results.state().shouldShowWarningMessages);
  auto* warning = screen->findChild<QLabel*>("no_solution_warning_message");
  ASSERT_NE(warning, nullptr);
  ASSERT_TRUE(screen->warningMessage().has_value());
  EXPECT_TRUE(warning->isVisible());
  EXPECT_FALSE(warning->text().isEmpty());
  EXPECT_TRUE(screen->grid()->isPlaceholderShown());
  // No rule of a line was named: the empty grid keeps its usual text only.
  EXPECT_FALSE(screen->grid()->findChild<QLabel*>("no_result_reason")->isVisibleTo(screen.get()));
  testing::grabToPng(screen.get(), testing::grabFolder() + "/belt_results_no_solution.png");
  // A calculation with rows afterwards: the explanation goes.
  designCubit.updateEngineLoad(7.5);
  // The load is changed first because the inputs are taken from the design's state at this call.
  // The page stays open, so its warning label has to follow the new result by itself.
  results.calculateResult(newDriveInputsFrom(designCubit.state()));
  ASSERT_TRUE(finished());
  EXPECT_FALSE(results.state().rows().empty());
  EXPECT_FALSE(screen->warningMessage().has_value());
  EXPECT_FALSE(warning->isVisible());
}

// An existing drive whose one candidate a rule of its line rejects: the empty grid names the rule
// under its title.
TEST_F(BeltResultsScreenTest, ARejectedExistingDriveNamesTheRuleInTheEmptyGrid) {
  // The centre distance is a text because the installed drive's record is filled with texts; the
  // reason is the full sentence the grid must show.
  struct Case {
    const char* centreDistance;
    const char* reason;
  };
  // 75 mm driving 450 mm on one A belt: outside diameters of 538.2 mm together.
  const Case cases[] = {
      {"300",
       "Center distance too short to enable slack off and take up: the pulleys would come "
       "closer than 0.55 times the sum of their outside diameters."},
      {"280",
       "Center distance too short: at the entered center distance the pulleys are closer "
       "than 0.55 times the sum of their outside diameters."},
      {"200", "The pulleys overlap at the entered center distance."},
  };
  // The limits follow from the diameters: 0.55 x 538.2 is about 296 mm, and the pulleys touch at
  // 538.2 / 2 = 269.1 mm. So 300 passes the closest distance but leaves just 4 mm for slackening,
  // 280 is under 296 yet does not overlap, and 200 is under 269.1 and overlaps.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.centreDistance);
    designCubit.setDriveDesign(DriveDesignType::existingTwoPulleyVBelt,
                               {testing::section("stNaClassicalA")}, true, "Millimetre",
                               "Kilowatts");
    provider.getBeltDriveData(testing::installedClassicalA(c.centreDistance));
    provider.setDriveRSpeed(1750);
    open();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(results.state().rows().empty());
    EXPECT_TRUE(screen->grid()->isPlaceholderShown());
    auto* title = screen->grid()->findChild<QLabel*>("no_result_title");
    auto* reason = screen->grid()->findChild<QLabel*>("no_result_reason");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(title->text(), "No result found");
    EXPECT_TRUE(reason->isVisible());
    // The whole sentence is compared, so a case that fell under a neighbouring rule would fail
    // here although it also has no rows.
    EXPECT_EQ(reason->text(), c.reason);
    if (std::string_view(c.centreDistance) == "300") {
      testing::grabToPng(screen.get(), testing::grabFolder() + "/belt_results_rejected_drive.png");
    }
  }
}

// An existing drive checked again shows the same rows again: limited, all, limited and all again
// on the same screen, then on the screen opened anew with nothing changed.
TEST_F(BeltResultsScreenTest, AnExistingDriveCheckedAgainShowsTheSameRows) {
  designCubit.setDriveDesign(DriveDesignType::existingTwoPulleyVBelt,
                             {testing::section("stNaClassicalA")}, true, "Millimetre", "Kilowatts");
  provider.getBeltDriveData(testing::installedClassicalA("900"));
  provider.setDriveRSpeed(1750);
  open();
  ASSERT_TRUE(finished());
  ASSERT_TRUE(results.state().isLimitedSolution);
  // Holds the row count of the first limited and the first full calculation; later runs are
  // measured against these, not against fixed numbers.
  std::map<bool, std::size_t> rows;  // by "limited"
  rows[true] = results.state().rows().size();
  results.toggleLimitingSolution(1.2, 1.7);
  ASSERT_TRUE(finished());
  rows[false] = results.state().rows().size();
  // Just the full list must have rows. The limited one may be empty, and then the placeholder is
  // what the grid has to show.
  ASSERT_GT(rows[false], 0u);
  // Looks up the expected count by the state's own limited flag, so it works after a toggle and
  // after a new opening alike. An ASSERT in here ends the lambda, not the test that calls it.
  const auto shows = [&](const char* when) {
    ASSERT_TRUE(finished()) << when;
    const bool limited = results.state().isLimitedSolution;
    EXPECT_EQ(results.state().rows().size(), rows[limited]) << when << " limited " << limited;
    EXPECT_EQ(static_cast<std::size_t>(screen->grid()->proxy().rowCount()), rows[limited])
        << when << " limited " << limited;
    EXPECT_EQ(screen->grid()->isPlaceholderShown(), rows[limited] == 0) << when;
  };
  // The toggle above left the full list on show, so the first round goes back to the limited rows
  // and the second to the full ones.
  for (const char* when : {"limited again", "all again"}) {
    results.toggleLimitingSolution(1.2, 1.7);
    shows(when);
  }
  // Destroys the old page before the new one is made, while the results and design holders keep
  // their state, as when a user leaves and comes back.
  screen.reset();
  open();
  shows("opened anew");
}

// A text a record brought (a shaft size) that the calculation quotes in its error line is shown
// as it is, never drawn as markup.
TEST_F(BeltResultsScreenTest, TheErrorLineShowsTextsFromTheRecordAsPlainText) {
  design({testing::section("stNaTalvyn8M")}, 800, 7.5);
  // A shaft size that is no number makes the calculation quote it in its error, and the tags in it
  // would show up as bold type if the label read them.
  designCubit.updateDriveShaftSize("<b>big</b>", true);
  open();
  ASSERT_TRUE(finished());
  auto* error = screen->findChild<QLabel*>("calculation_error_message");
  ASSERT_NE(error, nullptr);
  ASSERT_TRUE(error->isVisible());
  ASSERT_TRUE(error->text().contains(QStringLiteral("<b>big</b>"))) << error->text().toStdString();
  // text() returns the same string whatever the format, so the format is checked by itself. A
  // QLabel left at its default guesses from the text whether it is rich text.
  EXPECT_EQ(error->textFormat(), Qt::PlainText) << "the text would be taken for markup";
}

// The same button is pressed on an unsaved page and on one opened with an id. Both go to the
// dashboard, but the belt selection is cleared for the second alone.
TEST_F(BeltResultsScreenTest, BeginNewCalculationClearsOnlyForASavedProject) {
  design({testing::section("stNaTalvyn8M")}, 800, 7.5);
  open();
  ASSERT_TRUE(finished());
  QTest::mouseClick(screen->findChild<QPushButton*>("begin_new_calculation_button"),
                    Qt::LeftButton);
  EXPECT_EQ(dashboards, 1);
  EXPECT_EQ(beltClears, 0);
  EXPECT_TRUE(events.contains("begin_new_calculation"));
  screen.reset();
  // The design was made in millimetres; the inch grid shows that the unit given at opening is the
  // one that counts.
  open(std::string("1712345"), "Inches");
  ASSERT_TRUE(finished());
  EXPECT_EQ(screen->grid()->dimensionUnit(), LengthUnit::inch);
  QTest::mouseClick(screen->findChild<QPushButton*>("begin_new_calculation_button"),
                    Qt::LeftButton);
  EXPECT_EQ(beltClears, 1);
  EXPECT_EQ(dashboards, 2);
  // The clearing action is a mere counter in this fixture, so the emptied selection in the design
  // holder does not come from it.
  EXPECT_EQ(designCubit.state().selectedBelts, std::nullopt);
}

// Reports are made from the rows on show: the grid stays as the user left it.
TEST_F(BeltResultsScreenTest, ReportGenerationKeepsTheGridsFiltersSortAndScroll) {
  // The report must land in a folder of the test's own, so the home and configuration folders are
  // moved there before the page opens, and Downloads is created because a new home has none.
  QTemporaryDir home;
  const QByteArray savedHome = qgetenv("HOME");
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
  QDir(home.path()).mkpath("Downloads");

  design({testing::section("stNaTalvyn8M"), testing::section("stNaClassicalA")}, 800, 7.5);
  withDownloads = true;
  open();
  // Smaller than the size open() uses, so that the rows do not fit and the table has something to
  // scroll.
  screen->resize(1280, 720);
  ASSERT_TRUE(finished());
  BeltResultGrid* grid = screen->grid();
  const int rows = grid->proxy().rowCount();
  // A filter that keeps most rows, a sort by DriveN speed and a scroll to the end.
  const QString common = grid->proxy().index(0, 0).data().toString().left(3);
  testing::typeInto(grid->filterField(0), common);
  grid->applyPendingFilters();
  const int filtered = grid->proxy().rowCount();
  ASSERT_GT(filtered, 0);
  QHeaderView* header = grid->table()->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(7) + 10, 10));
  ASSERT_TRUE(header->isSortIndicatorShown());
  QScrollBar* scroll = grid->table()->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0) << rows << " rows do not scroll";
  scroll->setValue(scroll->maximum());
  const int scrolled = scroll->value();
  const auto speeds = column(7);
  testing::grabToPng(screen.get(), testing::grabFolder() + "/belt_results_before_download.png");

  testing::click(findByName<QCheckBox>(screen.get(), "check_box_table"));
  testing::click(findByName<QWidget>(screen.get(), "download_button"));
  const QDir downloads(home.filePath("Downloads"));
  // Both conditions are needed: the loading flag may still be down before the report starts, and
  // the file may exist before the work has ended. The wildcard covers the part of the name that
  // changes from run to run.
  ASSERT_TRUE(waitUntil(
      [&] {
        return !results.state().isLoading &&
               downloads.entryList({"resultTable_*.pdf"}, QDir::Files).size() == 1;
      },
      120000));
  EXPECT_FALSE(results.state().reportError);
  testing::grabToPng(screen.get(), testing::grabFolder() + "/belt_results_after_download.png");

  // The same pointer means the grid was kept and not built again. The checks below then cover what
  // a reset of the kept grid would lose: filter text, rows, sort and scroll position.
  EXPECT_EQ(screen->grid(), grid);
  EXPECT_TRUE(grid->isVisible());
  EXPECT_EQ(grid->filterField(0)->text(), common);
  EXPECT_EQ(grid->proxy().rowCount(), filtered);
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 7);
  EXPECT_EQ(column(7), speeds);
  EXPECT_EQ(grid->table()->verticalScrollBar()->value(), scrolled);

  // The page ends while the home folder is still the temporary one; after that the old values go
  // back for the tests that follow in this process.
  screen.reset();
  qputenv("HOME", savedHome);
  qputenv("XDG_CONFIG_HOME", savedConfig);
}

// The download toast keeps to the top-right corner but under the page's header, so the header's
// buttons and the download bar stay usable while it is shown; the bar's boxes are the shared ones.
TEST_F(BeltResultsScreenTest, DownloadToastLeavesTheHeaderButtonsFree) {
  design({testing::section("stNaTalvyn8M")}, 800, 7.5);
  withDownloads = true;
  withHeader = true;
  open();
  ASSERT_TRUE(finished());

  for (const char* name : {"check_box_all", "check_box_table", "check_box_drive_layout",
                           "check_box_belt_tensioning"}) {
    EXPECT_NE(findByName<CustomCheckBox>(screen.get(), name), nullptr) << name;
  }
  // Goes through the check boxes by type, so a plain one under a name missing from the list above
  // is found as well.
  for (auto* box : screen->findChildren<QCheckBox*>()) {
    EXPECT_NE(qobject_cast<CustomCheckBox*>(box), nullptr) << box->objectName().toStdString();
  }

  // The overlay becomes the page's parent and deletes it, so the fixture's pointer has to let go
  // or the page would be deleted twice.
  BeltResultsScreen* page = screen.release();
  ToastOverlay overlay(page, toasts.overlayKey());
  overlay.resize(1280, 720);
  testing::showAndSettle(&overlay);
  toasts.showToast(QDir::tempPath(), "File resultTable_20261216_0729.pdf has been downloaded");
  ToastCard* card = toasts.currentEntry();
  ASSERT_NE(card, nullptr);
  auto* fade = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect());
  ASSERT_NE(fade, nullptr);
  // The card moves while it fades in, so its geometry is worth measuring only once it is fully
  // opaque.
  ASSERT_TRUE(waitUntil([&] { return fade->opacity() >= 1.0; }));  // slid into place

  const QRect toast = card->geometry();
  // QRect::right() is the last pixel inside, hence the extra 1: with an overlay 1280 wide and a
  // margin of 16, the card's right edge is at 1263.
  EXPECT_GE(toast.right(), overlay.width() - 16 - 1);  // still in the top-right corner
  const char* buttons[] = {"portal_for_distributors_button",
                           "distributor_locator_button",
                           "help_button",
                           "save_project_button",
                           "download_button",
                           "clear_all_button",
                           "customer_info",
                           "check_box_all"};
  for (const char* name : buttons) {
    auto* button = findByName<QWidget>(&overlay, name);
    ASSERT_NE(button, nullptr) << name;
    // The buttons lie at different depths of the page, so their corners are mapped to the overlay,
    // where the card's geometry can be compared with them.
    const QRect place(button->mapTo(&overlay, QPoint(0, 0)), button->size());
    EXPECT_FALSE(place.intersects(toast)) << name;
  }
}

}  // namespace
}  // namespace quorvel
