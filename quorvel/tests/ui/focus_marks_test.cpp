// Every control that takes the focus shows a mark a user can see on its background: the edit
// dialog of a saved drive, the filter rows of the results and history grids, and a box that gets
// the focus back when a dialog it opened closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "quorvel/belt_results/widgets/belt_result_grid.h"
#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/drive_history/widgets/drive_history_grid.h"
#include "quorvel/shared/widgets/custom_check_box.h"
#include "quorvel/shared/widgets/dialog_focus.h"
#include "support/ui_harness.h"
#include "ui/focus_marks.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

using testing::lookAtFocusMark;
using testing::waitUntil;

// The grid with no rows: its filter row is there all the same.
class NoRowsForFocus : public BeltResultCalculator {
 public:
  QCoro::Task<CalculationOutcome> calculateResult(NewDriveInputs) override { co_return {}; }
  QCoro::Task<CalculationOutcome> calculateExistingSolutionResult(bool, double, double) override {
    co_return {};
  }
};

// A field takes the focus in its editor (its focus proxy).
void focusFromKeyboard(QWidget* control) {
  QApplication::setActiveWindow(control->window());
  waitUntil([control] { return control->isActiveWindow(); }, 2000);
  // Focus that activation gave is not the keyboard's.
  if (control->hasFocus()) control->clearFocus();
  control->setFocus(Qt::TabFocusReason);
  waitUntil([control] { return control->hasFocus(); }, 2000);
}

void expectVisibleMark(QWidget* control, const QString& name) {
  SCOPED_TRACE(name.toStdString());
  ASSERT_NE(control, nullptr);
  const testing::FocusMarkLook look =
      lookAtFocusMark(control, name, [control] { focusFromKeyboard(control); });
  ASSERT_TRUE(control->hasFocus());
  EXPECT_TRUE(look.visible()) << look.strongPixels << " pixels of 3:1 or more, " << look.needed
                              << " needed; see " << look.picture.toStdString();
  control->clearFocus();
}

TEST(FocusMarks, EveryControlOfTheEditDialogShowsItsFocus) {
  QWidget window;
  velmora::applyTheme(&window, velmora::makeAppTheme());
  auto entity = std::make_shared<DriveHistoryEntity>();
  entity->name = "Fan";
  entity->description = "Two pulleys";
  auto* dialog = new EditRecordDialog(entity, {}, {}, {}, &window);
  testing::showAndSettle(&window);
  testing::showAndSettle(dialog);
  const struct {
    const char* name;
    QWidget* control;
  } controls[] = {
      {"drive_description_field", dialog->findChild<QPlainTextEdit*>("drive_description_field")},
      {"close_button", dialog->findChild<QWidget*>("close_button")},
      {"copy_button", dialog->findChild<QWidget*>("copy_button")},
      {"edit_or_open", dialog->findChild<QWidget*>("edit_or_open")},
      {"update_button", dialog->findChild<QWidget*>("update_button")},
  };
  for (const auto& c : controls) expectVisibleMark(c.control, QString("edit_dialog_") + c.name);
}

TEST(FocusMarks, TheResultsGridsFilterFieldsShowTheirFocus) {
  NoRowsForFocus calculator;
  BeltResultCubit results(calculator);
  results.calculateResult({});
  ASSERT_TRUE(waitUntil([&] { return !results.state().isLoading; }));
  BeltResultGrid grid(results, std::string("Millimetre"));
  velmora::applyTheme(&grid, velmora::makeAppTheme());
  grid.resize(1200, 400);
  testing::showAndSettle(&grid);
  for (const int column : {0, 1, 5}) {
    expectVisibleMark(grid.filterField(column),
                      "results_filter_" + grid.filterField(column)->objectName());
  }
}

// Each text filter and each kind button of the history's filter row, as Tab reaches them.
TEST(FocusMarks, TheHistoryGridsFilterFieldsAndKindButtonsShowTheirFocus) {
  DriveHistoryGrid grid({}, {});
  velmora::applyTheme(&grid, velmora::makeAppTheme());
  grid.resize(1280, 400);
  testing::showAndSettle(&grid);
  for (const HistoryColumn column :
       {HistoryColumn::driveNo, HistoryColumn::name, HistoryColumn::dateOfCreation,
        HistoryColumn::lastModified, HistoryColumn::driveType, HistoryColumn::solutionType}) {
    QLineEdit* field = grid.filterField(column);
    expectVisibleMark(field, "history_filter_" + field->objectName());
    QToolButton* kind = grid.header()->kindButton(column);
    expectVisibleMark(kind, "history_filter_" + kind->objectName());
  }
}

// A box that opened a dialog from the keyboard shows its mark again when the dialog is closed with
// the pointer: the user goes on from there with the keyboard.
TEST(FocusMarks, ABoxThatOpenedADialogShowsItsFocusWhenTheDialogCloses) {
  QWidget window;
  velmora::applyTheme(&window, velmora::makeAppTheme());
  window.setStyleSheet("background: white;");
  auto* column = new QVBoxLayout(&window);
  auto* box = new CustomCheckBox(&window);
  box->setObjectName("check_row_Service Factor*");
  column->addWidget(box);
  testing::showAndSettle(&window);
  focusFromKeyboard(box);
  ASSERT_TRUE(box->hasFocus()) << QApplication::focusWidget();
  ASSERT_TRUE(box->showsFocusRing());
  QDialog dialog(&window);
  auto* done = new QPushButton("Submit", &dialog);
  QObject::connect(done, &QPushButton::clicked, &dialog, &QDialog::accept);
  returnFocusOnClose(&dialog);
  dialog.open();
  ASSERT_TRUE(waitUntil([&] { return dialog.isVisible(); }));
  const testing::FocusMarkLook look = lookAtFocusMark(box, "service_factor_box_after_dialog", [&] {
    QTest::mouseClick(done, Qt::LeftButton);
    waitUntil([&] { return !dialog.isVisible() && box->hasFocus(); });
  });
  EXPECT_TRUE(box->hasFocus());
  EXPECT_TRUE(look.visible()) << look.strongPixels << " of " << look.needed << "; see "
                              << look.picture.toStdString();
}

}  // namespace
}  // namespace quorvel
