// The results screen's header and download bar: when Download may run, the customer
// information dialog, the limited-solutions control and the save button's uses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/no_calculator.h"
#include "quorvel/belt_results/widgets/belt_result_download_layout.h"
#include "quorvel/belt_results/widgets/drive_solution_summary_header.h"
#include "support/saved_history_fake.h"
#include "support/ui_harness.h"

namespace quorvel {
namespace {

using testing::findByName;

using quorvel_test::NoCalculator;

// Walks one state through the conditions step by step; each check changes as little as it can from
// the one before, so the order of the assignments matters.
TEST(ResultsBars, DownloadIsEnabledOnlyWithRowsAndAPageThatCanBeMade) {
  BeltResultState s;
  EXPECT_FALSE(BeltResultDownloadLayout::isDownloadEnabled(s));
  s.isTableFormatSelected = true;
  EXPECT_FALSE(BeltResultDownloadLayout::isDownloadEnabled(s));  // no rows
  // One default result is enough, as the list is only asked whether it has rows.
  s.beltResultList = std::make_shared<const std::vector<BeltResult>>(1);
  EXPECT_TRUE(BeltResultDownloadLayout::isDownloadEnabled(s));  // table needs no row
  s.isTableFormatSelected = false;
  s.isDriveLayoutFormatSelected = true;
  EXPECT_FALSE(BeltResultDownloadLayout::isDownloadEnabled(s));
  // The drive layout page is about one row, so a selected id is what turns the answer; the table
  // page above did without it.
  s.selectedResultId = "0";
  EXPECT_TRUE(BeltResultDownloadLayout::isDownloadEnabled(s));
}

// The dialog edits a copy of the note: Cancel must leave the stored "Site A" alone, and OK must
// store what the field holds, even when that is empty.
TEST(ResultsBars, CustomerInformationOkReplacesCancelKeepsAndTheFieldStopsAt500) {
  NoCalculator calculator;
  BeltResultCubit results(calculator);
  results.updateCustomerInformation("Site A");
  DownloadLayoutScope scope;
  scope.isExistingDriveDesign = [] { return false; };
  BeltResultDownloadLayout bar(results, scope);
  bar.resize(1300, 60);
  testing::showAndSettle(&bar);
  // The scope says this is not an existing drive, which hides the limited-solutions control.
  EXPECT_FALSE(findByName<QWidget>(&bar, "limited_solution")->isVisible());
  testing::grabToPng(&bar, testing::grabFolder() + "/download_layout.png");

  testing::click(findByName<QWidget>(&bar, "customer_info"));
  auto dialog = bar.customerInfoDialog();
  ASSERT_TRUE(dialog);
  auto* field = findByName<QPlainTextEdit>(dialog, "customer_info_field");
  EXPECT_EQ(field->toPlainText(), "Site A");
  // Sets the text in one go instead of typing it, so the limit has to hold for long texts that
  // arrive at once: 501 letters go in and 500 stay.
  field->setPlainText(QString(501, 'x'));
  EXPECT_EQ(field->toPlainText().size(), 500);
  testing::grabToPng(dialog, testing::grabFolder() + "/customer_info_dialog.png");
  testing::click(findByName<QWidget>(dialog, "cancel"));
  EXPECT_EQ(results.state().customerInformation, "Site A");

  testing::click(findByName<QWidget>(&bar, "customer_info"));
  dialog = bar.customerInfoDialog();
  ASSERT_TRUE(dialog);
  findByName<QPlainTextEdit>(dialog, "customer_info_field")->setPlainText("");
  testing::click(findByName<QWidget>(dialog, "okay"));
  EXPECT_EQ(results.state().customerInformation, "");

  // Ticking the three pages one by one ticks "All".
  for (const char* name :
       {"check_box_table", "check_box_drive_layout", "check_box_belt_tensioning"})
    testing::click(findByName<QCheckBox>(&bar, name));
  EXPECT_TRUE(findByName<QCheckBox>(&bar, "check_box_all")->isChecked());
}

// Uses two headers over the same results: one with no saved record for the message, one with a
// record for the button's other text.
TEST(ResultsBars, SaveButtonUsesAndTheIncompleteProfileMessage) {
  NoCalculator calculator;
  BeltResultCubit results(calculator);
  testing::FakeSavedHistory history;
  history.initialized = false;  // no profile yet: the projects store is not open
  SummaryHeaderScope scope;
  // The scope keeps a bare pointer, so the history is declared before the headers and outlives
  // them.
  scope.save.history = &history;
  {
    DriveSolutionSummaryHeader header(results, nullptr, scope);
    header.resize(1300, 60);
    testing::showAndSettle(&header);
    testing::grabToPng(&header, testing::grabFolder() + "/summary_header.png");
    testing::click(findByName<QWidget>(&header, "save_project_button"));
    ASSERT_TRUE(header.lastDialog());
    EXPECT_EQ(header.lastDialog()->objectName(), "incomplete_profile_dialog");
    // Closes the dialog before the block ends and the header that opened it is destroyed.
    header.lastDialog()->reject();
  }
  auto record = std::make_shared<DriveHistoryEntity>();
  record->name = "Fan";
  // Passing a record makes this a project saved before, so the button offers to update it.
  DriveSolutionSummaryHeader header(results, record, scope);
  testing::showAndSettle(&header);
  auto* save = findByName<QPushButton>(&header, "save_project_button");
  EXPECT_EQ(save->text(), "Update Project");
}

}  // namespace
}  // namespace quorvel
