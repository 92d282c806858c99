// Copying a saved project through the save dialog in copy mode, from the drive-history page and
// from the dashboard, in the signed-in application against the service emulator: the dialog
// offers the record's name and description with " (Copy)", saving stores a second project
// under the name entered, Cancel stores nothing, and a copy made while the service cannot be
// reached is a new record that waits for the next synchronisation.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>

#include "quorvel/belt_results/widgets/save_result_dialog.h"
#include "quorvel/dashboard/widgets/dashboard_screen.h"
#include "quorvel/drive_history/widgets/drive_history_screen.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "ui/shell/signed_in_fixture.h"

namespace quorvel {
namespace {

struct CopyProjectTest : testing::SignedInFixture {
  // Whether a visible label anywhere reads `text` (the toasts).
  bool labelShown(const QString& text) const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      for (auto* label : top->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == text) return true;
      }
    }
    return false;
  }

  // "Copy" in the record's edit dialog, then the save dialog it opens.
  SaveResultDialog* pressCopy() {
    press("copy_button");
    return waitFor<SaveResultDialog>("save_result_dialog");
  }
  QLineEdit* nameField(SaveResultDialog* dialog) const {
    return dialog->findChild<FloatingLabelTextFormField*>("drive_name_field")->lineEdit();
  }
  QString descriptionOf(SaveResultDialog* dialog) const {
    return dialog->findChild<QPlainTextEdit*>("drive_description_field")->toPlainText();
  }
  // Replaces the offered name and saves; waits until the dialog has closed.
  void saveAs(SaveResultDialog* dialog, const QString& name) {
    QPointer<SaveResultDialog> shown(dialog);
    QLineEdit* field = nameField(dialog);
    field->selectAll();
    testing::typeInto(field, name);
    testing::click(dialog->findChild<QWidget*>("save_and_proceed_button"));
    ASSERT_TRUE(testing::waitUntil([&] { return !shown || !shown->isVisible(); }, 60000));
    ASSERT_TRUE(testing::waitUntil([&] { return !history().isSyncing(); }, 60000));
  }
  void cancel(SaveResultDialog* dialog) {
    QPointer<SaveResultDialog> shown(dialog);
    testing::click(dialog->findChild<QWidget*>("save_cancel_button"));
    ASSERT_TRUE(testing::waitUntil([&] { return !shown || !shown->isVisible(); }));
    settle();
  }
};

TEST_F(CopyProjectTest, HistoryPageCopiesThroughTheSaveDialogOnlineAndOffline) {
  signIn("copy.history@example.com");
  saveProjectLocally("Conveyor A", "line 3");
  quorvel_test::await(history().syncWithServer());
  const auto original = storedProject("Conveyor A");
  ASSERT_NE(original, nullptr);
  ASSERT_EQ(original->syncStatus, "synced");
  const std::string originalId = original->historyId;

  goToRoute(view->appRouter(), Routes::driveHistory);
  auto* page = waitFor<DriveHistoryScreen>("drive_history_screen");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(testing::waitUntil([&] { return !page->isLoadingShown(); }));

  // Cancel stores nothing.
  page->editRecord(original);
  SaveResultDialog* dialog = pressCopy();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(nameField(dialog)->text(), "Conveyor A (Copy)");
  EXPECT_EQ(descriptionOf(dialog), "line 3 (Copy)");
  EXPECT_TRUE(testing::grabToPng(dialog, testing::grabFolder() + "/copy/history_copy.png"));
  cancel(dialog);
  EXPECT_EQ(storedProjects().size(), 1u);
  EXPECT_FALSE(labelShown("Record copied successfully"));

  // Saved online: a second project under the name entered, known to the service.
  page = waitFor<DriveHistoryScreen>("drive_history_screen");
  page->editRecord(storedProject("Conveyor A"));
  dialog = pressCopy();
  ASSERT_NE(dialog, nullptr);
  saveAs(dialog, "Conveyor B");
  EXPECT_TRUE(labelShown("Record copied successfully"));
  ASSERT_EQ(storedProjects().size(), 2u);
  const auto copy = storedProject("Conveyor B");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->description, "line 3 (Copy)");
  EXPECT_EQ(copy->syncStatus, "synced");
  EXPECT_NE(copy->historyId, originalId);
  // The record it was copied from is left as it was.
  EXPECT_EQ(storedProject("Conveyor A")->historyId, originalId);
  EXPECT_EQ(storedProject("Conveyor A")->description, "line 3");
  // The page shows both after its reload.
  page = waitFor<DriveHistoryScreen>("drive_history_screen");
  ASSERT_TRUE(testing::waitUntil(
      [&] { return !page->isLoadingShown() && history().state().historyList.size() == 2; }));

  // The service cannot be reached: the copy is a new record for the next synchronisation.
  emulator.stop();
  page->editRecord(storedProject("Conveyor B"));
  dialog = pressCopy();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(nameField(dialog)->text(), "Conveyor B (Copy)");
  saveAs(dialog, "Conveyor C");
  ASSERT_EQ(storedProjects().size(), 3u);
  const auto offline = storedProject("Conveyor C");
  ASSERT_NE(offline, nullptr);
  EXPECT_EQ(offline->syncStatus, "created");
  EXPECT_FALSE(offline->isSynced);
}

TEST_F(CopyProjectTest, DashboardCopiesThroughTheSaveDialog) {
  signIn("copy.dashboard@example.com");
  // No description: the copy dialog starts with an empty one.
  saveProjectLocally("Pump", "");
  auto* dashboard = dynamic_cast<DashboardScreen*>(waitFor("dashboard_screen"));
  ASSERT_NE(dashboard, nullptr);

  dashboard->editRecord(storedProject("Pump"));
  SaveResultDialog* dialog = pressCopy();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(nameField(dialog)->text(), "Pump (Copy)");
  EXPECT_EQ(descriptionOf(dialog), "");
  EXPECT_TRUE(testing::grabToPng(dialog, testing::grabFolder() + "/copy/dashboard_copy.png"));
  cancel(dialog);
  EXPECT_EQ(storedProjects().size(), 1u);

  dashboard = dynamic_cast<DashboardScreen*>(waitFor("dashboard_screen"));
  ASSERT_NE(dashboard, nullptr);
  dashboard->editRecord(storedProject("Pump"));
  dialog = pressCopy();
  ASSERT_NE(dialog, nullptr);
  saveAs(dialog, "Pump 2");
  EXPECT_TRUE(labelShown("Record copied successfully"));
  ASSERT_EQ(storedProjects().size(), 2u);
  const auto copy = storedProject("Pump 2");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->description, "");
  EXPECT_EQ(copy->syncStatus, "synced");
  EXPECT_TRUE(storedProject("Pump") != nullptr);
}

}  // namespace
}  // namespace quorvel
