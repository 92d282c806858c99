// Both drive forms with the keyboard alone, as a person who uses no mouse: Tab reaches every
// control in the order the form reads, each control shows that it has the focus, and Space or
// Enter works it, up to Proceed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <set>

#include "core/event_loop_wait.h"
#include "quorvel/drive_design/widgets/drive_design_screen.h"
#include "quorvel/drive_design/widgets/service_factor_dialog.h"
#include "quorvel/shared/widgets/custom_button.h"
#include "quorvel/shared/widgets/custom_check_box.h"
#include "quorvel/shared/widgets/custom_radio_button.h"
#include "support/belt_sections.h"
#include "support/belt_session.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"

namespace quorvel {
namespace {

constexpr const char* kFactorBox = "check_row_Service Factor*";
constexpr const char* kMotorBox = "check_row_Electric Motor standard";
constexpr const char* kFactorLink = "calculate_service_factor_link";
constexpr const char* kCentreDistanceRadio = "check_box_DriveSpecTypeForCalculation.centerDistance";
constexpr const char* kStockRadio = "check_box_DriveSpecTypeForCalculation.stockBeltLength";
constexpr const char* kActualRadio = "check_box_DriveSpecTypeForCalculation.actualBeltLength";

class DriveFormKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The caret stays drawn: a focused field shows it in every frame.
    QApplication::styleHints()->setCursorFlashTime(0);
  }
  void TearDown() override { QApplication::styleHints()->setCursorFlashTime(1000); }

  void open(DriveDesignType type, const char* section, bool factorConfirmed) {
    screen.reset();
    cubit.clearDriveSelectionEvent(true);
    cubit.setDriveDesign(type, {testing::section(section)}, true, "Millimetre", "Horsepower");
    if (factorConfirmed) {
      cubit.updateServiceFactor({.syncValue = 1.7,
                                 .vBeltValue = 1.2,
                                 .isServiceFactorEnabled = true,
                                 .isServiceFactorChanged = true,
                                 .isServiceFactorTextEdit = false});
    }
    DriveDesignScreenArgs args;
    args.dimension = "Millimetre";
    args.power = "Horsepower";
    args.log = [this](const QString& e) { events << e; };
    args.onProceed = [this](const QImage&, const std::optional<QString>&) { ++proceeded; };
    args.onBack = [this] { ++backs; };
    args.schedule = [](int, QObject*, std::function<void()> task) { task(); };
    screen = std::make_unique<DriveDesignScreen>(cubit, serviceFactor, args);
    velmora::applyTheme(screen.get(), velmora::makeAppTheme());
    screen->resize(1280, 720);
    screen->show();
    activateScreen();
  }

  // The window manager's part: the screen's window is active again once a dialog has closed.
  void activateScreen() {
    screen->activateWindow();
    ASSERT_TRUE(testing::waitUntil([&] { return screen->isActiveWindow(); }));
    testing::drainEvents();
  }

  // Presses `key` where the window system delivers it: to the active window's focus widget.
  static void press(Qt::Key key) {
    QWidget* window = QApplication::activeWindow();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window->windowHandle(), key);
    testing::drainEvents();
  }

  static std::string focused() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : "<none>";
  }

  // The names of the Tab stops, once round, from `first` on.
  std::vector<std::string> tabCycle(const std::string& first) {
    std::vector<std::string> seen;
    for (int i = 0; i < 120; ++i) {
      press(Qt::Key_Tab);
      const std::string name = focused();
      if (!seen.empty() && name == seen.front()) break;
      if (!seen.empty() || name == first) seen.push_back(name);
    }
    return seen;
  }

  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  DriveDesignCubit cubit{provider};
  ServiceFactorCubit serviceFactor{provider};
  std::unique_ptr<DriveDesignScreen> screen;
  QStringList events;
  int proceeded = 0;
  int backs = 0;
};

std::vector<std::string> names(std::initializer_list<const char*> list) {
  return {list.begin(), list.end()};
}

// The stops of the parts of a form, joined in the order they read.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Every control of the form, in the order it reads: top to bottom, and in a row the DriveR
// (left) control before the DriveN one. The service-factor box and link, the motor-standard box
// and the radios are stops of their own; the scrolling area around the form is none.
TEST_F(DriveFormKeyboardTest, TabReachesEveryControlInReadingOrder) {
  const auto newDriveTop =
      names({kMotorBox, "driveRSpeed", "driveNSpeed", "engineLoad", "engineLoad_unit",
             "centerDistance", "centerDistance_unit", kFactorBox});
  // A confirmed factor's link and fields follow its box.
  const auto newDriveFactor =
      names({kFactorLink, "serviceFactorSynchronous", "serviceFactorVBelt"});
  const auto newDriveLimits =
      names({"minCCTravel", "minCCTravel_unit", "maxCCTravel", "maxCCTravel_unit",
             "maxDriveRDiameter", "maxDriveRDiameter_unit", "maxDriveNDiameter",
             "maxDriveNDiameter_unit", "maxDriveRWidth", "maxDriveRWidth_unit", "maxDriveNWidth",
             "maxDriveNWidth_unit", "driveRShaftSize", "driveRShaftSize_unit", "driveNShaftSize",
             "driveNShaftSize_unit", "driveNSpeedPlusTol", "driveNSpeedMinusTol"});
  const auto existingTop = names({"driveRFlanged", "driveNFlanged", "driveDirection", "engineLoad",
                                  "engineLoad_unit", kFactorBox});
  const auto lengthChoice = names(
      {kCentreDistanceRadio, "centerDistance", "centerDistance_unit", kStockRadio, kActualRadio});
  const auto energyAndButtons = names({"hoursPerWeek", "weeksPerYear", "energyCost",
                                       "cancel_button", "proceed_with_belt_selection_button"});
  const struct {
    const char* form;
    DriveDesignType type;
    const char* section;
    bool factorConfirmed;
    std::vector<std::string> stops;
  } cases[] = {
      {"new drive before a factor", DriveDesignType::newDriveDesign, "stNaTalvyn8M", false,
       joined({newDriveTop, newDriveLimits, energyAndButtons})},
      {"new drive with its factor", DriveDesignType::newDriveDesign, "stNaTalvyn8M", true,
       joined({newDriveTop, newDriveFactor, newDriveLimits, energyAndButtons})},
      {"existing synchronous drive with its factor",
       DriveDesignType::existingTowPulleySynchronousBelt, "stNaTalvyn8M", true,
       joined(
           {existingTop,
            names({kFactorLink, "serviceFactor", "driveRDiameterOrTeeth", "driveNDiameterOrTeeth",
                   "driveRSpeed", "adjustablePulley", "beltWidthOrGroove", "beltWidthUnit"}),
            lengthChoice, energyAndButtons})},
      {"existing V-belt drive before a factor", DriveDesignType::existingTwoPulleyVBelt,
       "stNaClassicalA", false,
       joined({existingTop,
               names({"driveRDiameterOrTeeth", "driveNDiameterOrTeeth", "driveDiameterUnit",
                      "driveRSpeed", "adjustablePulley", "beltWidthOrGroove"}),
               lengthChoice, energyAndButtons})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    open(c.type, c.section, c.factorConfirmed);
    EXPECT_EQ(tabCycle(c.stops.front()), c.stops);
  }

  // A chosen length brings its input into the round, right after its radio.
  open(DriveDesignType::existingTowPulleySynchronousBelt, "stNaTalvyn8M", true);
  for (const auto& [radio, input] :
       {std::pair{kStockRadio, "stockBeltLength"}, std::pair{kActualRadio, "actualBeltLength"}}) {
    SCOPED_TRACE(radio);
    screen->findChild<QWidget*>(radio)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_EQ(focused(), std::string(radio));
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), std::string(input));
  }
}

// Each Tab stop looks different while it has the focus than after the focus has moved on: a
// box, a radio, a link and a button show the ring, a field its caret, a list its frame.
TEST_F(DriveFormKeyboardTest, EveryTabStopShowsItsFocus) {
  const struct {
    DriveDesignType type;
    const char* section;
  } cases[] = {{DriveDesignType::newDriveDesign, "stNaTalvyn8M"},
               {DriveDesignType::existingTowPulleySynchronousBelt, "stNaTalvyn8M"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    open(c.type, c.section, true);
    std::set<QWidget*> checked;
    for (int i = 0; i < 120; ++i) {
      press(Qt::Key_Tab);
      QWidget* stop = QApplication::focusWidget();
      ASSERT_NE(stop, nullptr);
      if (!checked.insert(stop).second) break;
      SCOPED_TRACE(stop->objectName().toStdString());
      const QImage withFocus = stop->grab().toImage();
      // The new stops as a person sees them, for a look ($QV_UI_GRAB_DIR).
      if (qobject_cast<CustomCheckBox*>(stop) || qobject_cast<CustomRadioButton*>(stop) ||
          stop->objectName() == QLatin1String(kFactorLink)) {
        testing::grabToPng(screen.get(), testing::grabFolder() + "/drive_form_focus_" +
                                             QString::number(static_cast<int>(c.type)) + "_" +
                                             stop->objectName().replace('*', '_') + ".png");
      }
      if (auto* ring = qobject_cast<CustomButton*>(stop)) {
        EXPECT_TRUE(ring->showsFocusRing());
      }
      if (auto* box = qobject_cast<CustomCheckBox*>(stop)) {
        EXPECT_TRUE(box->showsFocusRing());
      }
      if (auto* radio = qobject_cast<CustomRadioButton*>(stop)) {
        EXPECT_TRUE(radio->showsFocusRing());
      }
      stop->clearFocus();
      testing::drainEvents();
      EXPECT_NE(stop->grab().toImage(), withFocus) << "no mark of the focus";
      stop->setFocus(Qt::TabFocusReason);
    }
    EXPECT_GT(checked.size(), 20u);
  }
}

// Space and Enter work what has the focus: the boxes tick, the radios choose, the link and the
// buttons press.
TEST_F(DriveFormKeyboardTest, SpaceAndEnterWorkTheFocusedControl) {
  for (const auto& [key, label] :
       {std::pair{Qt::Key_Space, "Space"}, std::pair{Qt::Key_Return, "Return"},
        std::pair{Qt::Key_Enter, "keypad Enter"}}) {
    SCOPED_TRACE(label);
    open(DriveDesignType::newDriveDesign, "stNaTalvyn8M", true);
    auto focus = [&](const char* name) {
      activateScreen();
      auto* w = screen->findChild<QWidget*>(name);
      ASSERT_NE(w, nullptr) << name;
      w->setFocus(Qt::TabFocusReason);
      testing::drainEvents();
    };
    const bool motor = cubit.state().isElectricMotorStandard;
    focus(kMotorBox);
    press(key);
    EXPECT_NE(cubit.state().isElectricMotorStandard, motor);
    EXPECT_EQ(screen->findChild<CustomCheckBox*>(kMotorBox)->isChecked(),
              cubit.state().isElectricMotorStandard);

    focus(kFactorLink);
    press(key);
    EXPECT_TRUE(events.contains("calculate_service_factor"));
    QPointer<ServiceFactorDialog> dialog = screen->findChild<ServiceFactorDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return dialog->isActiveWindow(); }));
    dialog->findChild<QWidget*>("back_button")->setFocus(Qt::TabFocusReason);
    press(key);
    ASSERT_TRUE(testing::waitUntil([&] { return !dialog || !dialog->isVisible(); }));

    // The ticked box fills empty factors and turns the factor off.
    focus(kFactorBox);
    press(key);
    ASSERT_TRUE(testing::waitUntil([&] { return !cubit.state().isServiceFactorEnabled; }));
    // Unticked, it asks for a factor.
    focus(kFactorBox);
    press(key);
    EXPECT_TRUE(events.contains("check_service_factor"));
    dialog = screen->findChild<ServiceFactorDialog*>();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog && dialog->isActiveWindow(); }));
    dialog->findChild<QWidget*>("proceed_with_drive_specs_button")->setFocus(Qt::TabFocusReason);
    press(key);
    ASSERT_TRUE(testing::waitUntil([&] { return cubit.state().isServiceFactorEnabled; }));
    ASSERT_TRUE(testing::waitUntil([&] { return !dialog || !dialog->isVisible(); }));

    focus("proceed_with_belt_selection_button");
    press(key);
    EXPECT_EQ(proceeded, 1);
    focus("cancel_button");
    press(key);
    EXPECT_EQ(backs, 1);
    proceeded = 0;
    backs = 0;
    events.clear();
  }

  open(DriveDesignType::existingTowPulleySynchronousBelt, "stNaTalvyn8M", true);
  const struct {
    const char* control;
    Qt::Key key;
    std::function<bool()> done;
  } existing[] = {
      {"driveRFlanged", Qt::Key_Space, [&] { return cubit.state().isDriverFlanged; }},
      {"driveNFlanged", Qt::Key_Return, [&] { return cubit.state().isDrivenFlanged; }},
      {kStockRadio, Qt::Key_Return,
       [&] {
         return cubit.state().driveSpecForCalculation ==
                DriveSpecTypeForCalculation::stockBeltLength;
       }},
      {kActualRadio, Qt::Key_Space,
       [&] {
         return cubit.state().driveSpecForCalculation ==
                DriveSpecTypeForCalculation::actualBeltLength;
       }},
      {kCentreDistanceRadio, Qt::Key_Enter,
       [&] {
         return cubit.state().driveSpecForCalculation ==
                DriveSpecTypeForCalculation::centerDistance;
       }},
  };
  for (const auto& e : existing) {
    SCOPED_TRACE(e.control);
    EXPECT_FALSE(e.done());
    screen->findChild<QWidget*>(e.control)->setFocus(Qt::TabFocusReason);
    press(e.key);
    EXPECT_TRUE(e.done());
  }
}

// A new drive from its first control to the results with Tab, Space and Enter alone: the
// service factor is chosen in its dialog, which ticks the box, and Proceed opens.
TEST_F(DriveFormKeyboardTest, ANewDriveReachesTheResultsWithTheKeyboardAlone) {
  open(DriveDesignType::newDriveDesign, "stNaTalvyn8M", false);
  auto tabTo = [&](const std::string& name) {
    for (int i = 0; i < 400 && focused() != name; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), name);
  };
  tabTo(kFactorBox);
  EXPECT_FALSE(screen->isProceedEnabled());
  press(Qt::Key_Space);
  QPointer<ServiceFactorDialog> dialog = screen->findChild<ServiceFactorDialog*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(testing::waitUntil([&] { return dialog->isActiveWindow(); }));
  // A driver, a driven machine and a condition, each by Tab and Space.
  for (const char* panel : {"driver_type_panel", "driven_type_panel"}) {
    auto* list = dialog->findChild<QWidget*>(panel);
    auto* first = list->findChildren<CustomRadioButton*>("radio_drive_type").value(0);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 400 && QApplication::focusWidget() != first; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), first);
    press(Qt::Key_Space);
  }
  tabTo("radio_card_normal");
  press(Qt::Key_Return);
  EXPECT_EQ(serviceFactor.state().operatingCondition, OperatingCondition::normal);
  ASSERT_TRUE(serviceFactor.state().getSelectedDriverType());
  ASSERT_TRUE(serviceFactor.state().getSelectedDrivenType());
  tabTo("proceed_with_drive_specs_button");
  press(Qt::Key_Return);
  ASSERT_TRUE(testing::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
  activateScreen();

  EXPECT_TRUE(cubit.state().isServiceFactorEnabled);
  EXPECT_TRUE(screen->findChild<CustomCheckBox*>(kFactorBox)->isChecked());
  ASSERT_TRUE(testing::waitUntil([&] { return screen->isProceedEnabled(); }));
  tabTo("proceed_with_belt_selection_button");
  press(Qt::Key_Return);
  EXPECT_EQ(proceeded, 1);
}

}  // namespace
}  // namespace quorvel
