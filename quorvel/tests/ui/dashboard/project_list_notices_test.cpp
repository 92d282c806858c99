// What the two lists of saved projects, the dashboard's and the History page's, say besides the
// projects, in the signed-in application against the service emulator: synchronisations that
// fail are said in words, with the projects on this computer still listed, until one succeeds;
// and a project that came without a creation date shows that the date is not known.
#include <gtest/gtest.h>

#include <QLabel>

#include "quorvel/drive_history/widgets/drive_history_grid.h"
#include "quorvel/drive_history/widgets/drive_history_screen.h"
#include "ui/shell/signed_in_fixture.h"

namespace quorvel {
namespace {

struct ProjectListNoticesTest : testing::SignedInFixture {
  // The texts of the dashboard's rows.
  QStringList dashboardRowTexts() const {
    QStringList texts;
    auto* rows = view->findChild<QWidget*>(QStringLiteral("drive_history_rows"));
    if (!rows || !rows->isVisible()) return texts;
    for (auto* label : rows->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }
  QLabel* shownLabel(const char* name) const {
    auto* label = view->findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisible() ? label : nullptr;
  }
  DriveHistoryScreen* openHistoryPage() {
    goToRoute(view->appRouter(), Routes::driveHistory);
    auto* page = waitFor<DriveHistoryScreen>("drive_history_screen");
    if (page) testing::waitUntil([&] { return !page->isLoadingShown(); });
    return page;
  }
  std::vector<std::string> historyColumn(DriveHistoryScreen* page, HistoryColumn column) const {
    std::vector<std::string> out;
    auto& proxy = page->grid()->proxy();
    for (int row = 0; row < proxy.rowCount(); ++row) {
      out.push_back(proxy.index(row, static_cast<int>(column)).data().toString().toStdString());
    }
    return out;
  }
};

TEST_F(ProjectListNoticesTest, FailingSynchronisationsAreSaidBesideTheProjectsUntilOneSucceeds) {
  signIn("failing.sync@example.com");
  saveProjectLocally("Pump", "line 1");
  ASSERT_NE(waitFor("dashboard_screen"), nullptr);
  ASSERT_TRUE(testing::waitUntil([&] { return dashboardRowTexts().contains("Pump"); }));

  emulator.setFaults(
      {{"serverErrorStatus", 503}, {"serverErrorCount", 1000}, {"pathContains", "/drive-history"}});
  EXPECT_FALSE(quorvel_test::await(history().syncWithServer()));
  QLabel* notice = nullptr;
  ASSERT_TRUE(testing::waitUntil([&] { return (notice = shownLabel("dashboard_sync_error")); }));
  EXPECT_TRUE(notice->text().contains("could not be synchronised")) << notice->text().toStdString();
  EXPECT_TRUE(notice->text().contains("status 503")) << notice->text().toStdString();
  ASSERT_TRUE(testing::waitUntil([&] { return dashboardRowTexts().contains("Pump"); }))
      << "the projects on this computer stay listed";
  view->resize(1280, 720);
  testing::grabToPng(view.get(), testing::grabFolder() + "/notices/dashboard_sync_failing.png");

  DriveHistoryScreen* page = openHistoryPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(testing::waitUntil([&] { return (notice = shownLabel("history_sync_error")); }));
  EXPECT_TRUE(notice->text().contains("could not be synchronised")) << notice->text().toStdString();
  EXPECT_TRUE(page->grid()->isVisible());
  EXPECT_EQ(historyColumn(page, HistoryColumn::name), std::vector<std::string>{"Pump"});
  testing::grabToPng(view.get(), testing::grabFolder() + "/notices/history_sync_failing.png");

  // Failing again keeps it said; a synchronisation that succeeds takes it away.
  EXPECT_FALSE(quorvel_test::await(history().syncWithServer()));
  EXPECT_TRUE(testing::waitUntil([&] { return shownLabel("history_sync_error") != nullptr; }));
  emulator.clearFaults();
  EXPECT_TRUE(quorvel_test::await(history().syncWithServer()));
  EXPECT_TRUE(testing::waitUntil([&] { return shownLabel("history_sync_error") == nullptr; }));
  goToRoute(view->appRouter(), Routes::dashboard);
  ASSERT_NE(waitFor("dashboard_screen"), nullptr);
  ASSERT_TRUE(testing::waitUntil([&] { return dashboardRowTexts().contains("Pump"); }));
  EXPECT_EQ(shownLabel("dashboard_sync_error"), nullptr);
}

// Another client may store a project without its creation date: both lists say the date is
// not known rather than showing the first day of 1970.
TEST_F(ProjectListNoticesTest, AProjectWithoutACreationDateShowsTheDateIsUnknown) {
  const std::string email = "no.date@example.com";
  signIn(email);
  emulator.storeRawRecord(
      email, R"({"name":"No date","driveType":"TWO_PULLEY","solutionType":"EXISTING_DRIVE_DESIGN",)"
             R"("selectedBelt":[3],"energySavingsInput":null,)"
             R"("driveDesignInputs":{"stockBeltLength":"62.5"}})");
  ASSERT_TRUE(quorvel_test::await(history().syncWithServer()));
  ASSERT_NE(storedProject("No date"), nullptr);
  EXPECT_EQ(storedProject("No date")->dateOfCreation, 0);

  ASSERT_NE(waitFor("dashboard_screen"), nullptr);
  ASSERT_TRUE(testing::waitUntil([&] { return dashboardRowTexts().contains("No date"); }));
  EXPECT_TRUE(dashboardRowTexts().contains("Unknown"))
      << dashboardRowTexts().join(" | ").toStdString();
  EXPECT_FALSE(dashboardRowTexts().contains("01/01/1970"));
  view->resize(1280, 720);
  testing::grabToPng(view.get(), testing::grabFolder() + "/notices/dashboard_unknown_date.png");

  DriveHistoryScreen* page = openHistoryPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(testing::waitUntil([&] { return page->grid()->proxy().rowCount() == 1; }));
  EXPECT_EQ(historyColumn(page, HistoryColumn::dateOfCreation),
            std::vector<std::string>{"Unknown"});
  EXPECT_NE(historyColumn(page, HistoryColumn::lastModified), std::vector<std::string>{"Unknown"})
      << "the service's modification date is known";
  testing::grabToPng(view.get(), testing::grabFolder() + "/notices/history_unknown_date.png");
}

}  // namespace
}  // namespace quorvel
