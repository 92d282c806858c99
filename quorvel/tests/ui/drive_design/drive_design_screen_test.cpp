#include "quorvel/drive_design/widgets/drive_design_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/event_loop_wait.h"
#include "quorvel/belt_results/state/new_drive_inputs.h"
#include "quorvel/drive_design/widgets/service_factor_dialog.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/number_text.h"
#include "quorvel/shared/widgets/custom_check_box.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/drive_painter.h"
#include "quorvel/shared/widgets/error_dialog.h"
#include "support/belt_sections.h"
#include "support/belt_session.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/qvel_colors.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {
namespace {

// A number field of a form: a whole part that keeps it in the calculation's range, and the value
// of the state that the field stands for.
struct NumberField {
  const char* key;
  const char* whole;
  std::function<double(const DriveDesignState&)> value;
};

class DriveDesignScreenTest : public ::testing::Test {
 protected:
  void open(DriveDesignType type, BeltDriveType section, const char* dimension = "Millimetre") {
    cubit.setDriveDesign(type, {section}, true, dimension, "Horsepower");
    DriveDesignScreenArgs args;
    args.dimension = dimension;
    args.power = "Horsepower";
    args.log = [this](const QString& e) { events << e; };
    args.onProceed = [this](const QImage& image, const std::optional<QString>&) {
      pushed = image;
      ++pushes;
    };
    // Timed pauses are kept here and run by the test.
    args.schedule = [this](int delayMs, QObject*, std::function<void()> task) {
      pauses.push_back({delayMs, std::move(task)});
    };
    screen = std::make_unique<DriveDesignScreen>(cubit, serviceFactor, args);
    screen->resize(1400, 900);
    screen->show();
    testing::drainEvents();
  }

  template <typename T = QWidget>
  T* find(const QString& name, QWidget* root = nullptr) const {
    auto* found = (root ? root : screen.get())->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }

  static void leave(QLineEdit* edit) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    testing::drainEvents();
  }
  // Types as a person would and leaves the field.
  static void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    leave(edit);
  }
  // Pastes over the whole text with the keys.
  static void pasteOver(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(edit, QKeySequence::Paste);
    testing::drainEvents();
  }

  // Key by key a second point and an eleventh character are refused, and a paste that would
  // break either rule is refused whole: after every edit the field shows the number the state
  // holds, which the drawing, the results and the saved project take from it.
  void expectEachFieldShowsWhatTheStateHolds(const std::vector<NumberField>& fields) {
    for (const NumberField& f : fields) {
      SCOPED_TRACE(f.key);
      auto* edit = find<QLineEdit>(f.key);
      ASSERT_NE(edit, nullptr);
      ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
      const QString whole = f.whole;
      struct Typed {
        QString keys;
        QString shown;
      };
      for (const Typed& t : {Typed{whole + ".2.3", whole + ".23"},
                             Typed{whole + ".123456789012", (whole + ".123456789012").left(10)}}) {
        typeInto(edit, t.keys);
        EXPECT_EQ(edit->text(), t.shown) << t.keys.toStdString();
        EXPECT_DOUBLE_EQ(f.value(cubit.state()), t.shown.toDouble()) << t.keys.toStdString();
      }
      // A lone point is no number: the field says so and Proceed stays closed.
      const double held = f.value(cubit.state());
      typeInto(edit, ".");
      EXPECT_EQ(edit->text(), ".");
      EXPECT_TRUE(find<QLabel>(QString(f.key) + "_error")->text().startsWith("Please enter "));
      EXPECT_FALSE(screen->isProceedEnabled());
      EXPECT_DOUBLE_EQ(f.value(cubit.state()), held);
      typeInto(edit, whole + ".5");
      EXPECT_TRUE(screen->isProceedEnabled());
      for (const char* refused : {"1.2.3", "12345678901", "1,5"}) {
        pasteOver(edit, refused);
        EXPECT_EQ(edit->text(), whole + ".5") << refused;
        EXPECT_DOUBLE_EQ(f.value(cubit.state()), (whole + ".5").toDouble()) << refused;
      }
      pasteOver(edit, whole + ".75");
      leave(edit);
      EXPECT_EQ(edit->text(), whole + ".75");
      EXPECT_DOUBLE_EQ(f.value(cubit.state()), (whole + ".75").toDouble());
    }
  }
  void type(const QString& field, const QString& text) { typeInto(find<QLineEdit>(field), text); }
  // Types into an editable list (a pulley) and leaves it.
  void typeInList(const QString& list, const QString& text) {
    typeInto(find<QComboBox>(list)->lineEdit(), text);
  }

  void confirmServiceFactor() {
    cubit.updateServiceFactor({.syncValue = 1.7,
                               .vBeltValue = 1.2,
                               .isServiceFactorEnabled = true,
                               .isServiceFactorChanged = true,
                               .isServiceFactorTextEdit = false});
    testing::drainEvents();
  }

  void choose(const char* kind) {
    QTest::mouseClick(
        find<QRadioButton>(QStringLiteral("check_box_DriveSpecTypeForCalculation.") + kind),
        Qt::LeftButton);
    testing::drainEvents();
  }

  void pressProceed() {
    QTest::mouseClick(find<QPushButton>("proceed_with_belt_selection_button"), Qt::LeftButton);
    testing::drainEvents();
  }

  QImage frame() const { return screen->driveLayout()->grab().toImage(); }

  // The open warning or error: the application's own dialog, never a system message box.
  ErrorDialog* openBox() const {
    for (auto* w : QApplication::topLevelWidgets()) {
      EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr) << "a system message box is open";
      if (auto* box = qobject_cast<ErrorDialog*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
  }
  static QString boxText(const ErrorDialog* box) {
    return box->findChild<QLabel*>("text_error_message")->text();
  }

  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  DriveDesignCubit cubit{provider};
  ServiceFactorCubit serviceFactor{provider};
  std::unique_ptr<DriveDesignScreen> screen;
  QStringList events;
  QImage pushed;
  int pushes = 0;
  std::vector<std::pair<int, std::function<void()>>> pauses;
};

TEST_F(DriveDesignScreenTest, NewDriveTypedFieldByFieldThenServiceFactorThenProceed) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  EXPECT_TRUE(events.contains("drive_specs_screen"));
  EXPECT_EQ(find<QLineEdit>("centerDistance")->text(), "800");
  QImage previous = frame();

  // Every edit that changes the geometry is drawn at once.
  type("centerDistance", "950");
  EXPECT_EQ(cubit.state().centerDistance, 950);
  EXPECT_EQ(find<QLineEdit>("centerDistance")->text(), "950.0");
  QImage next = frame();
  EXPECT_NE(next, previous);
  previous = next;
  type("driveNSpeed", "875");
  EXPECT_EQ(cubit.state().driveNSpeed, 875);
  next = frame();
  EXPECT_NE(next, previous);
  previous = next;
  type("driveRSpeed", "1150");
  EXPECT_EQ(cubit.state().driveRSpeed, 1150);
  EXPECT_NE(frame(), previous);
  type("engineLoad", "15");
  EXPECT_EQ(find<QLabel>("footer_value_1")->text(), "15 Hp");

  // Proceed needs a confirmed service factor.
  EXPECT_FALSE(screen->isProceedEnabled());
  QTest::mouseClick(find<QCheckBox>("check_row_Service Factor*")->parentWidget(), Qt::LeftButton);
  EXPECT_TRUE(events.contains("check_service_factor"));
  auto* dialog = screen->findChild<ServiceFactorDialog*>();
  ASSERT_NE(dialog, nullptr);

  // The search waits for a pause in typing; the pause is run at once here.
  auto* drivenPanel = find<QWidget>("driven_type_panel", dialog);
  auto* search = find<QLineEdit>("drive_type_search_field", drivenPanel);
  const auto rowsBefore = drivenPanel->findChildren<QLabel*>("text_drive_type").size();
  // The trailing control: the search icon while empty, the clear control once typed in.
  auto* searchIcon = find<QWidget>("drive_type_search_icon", drivenPanel);
  auto* clearSearch = find<QWidget>("drive_type_search_clear_button", drivenPanel);
  EXPECT_TRUE(searchIcon->isVisible());
  EXPECT_FALSE(clearSearch->isVisible());
  QTest::keyClicks(search, "fan");
  EXPECT_FALSE(searchIcon->isVisible());
  EXPECT_TRUE(clearSearch->isVisible());
  EXPECT_TRUE(dialog->isSearchPending());
  EXPECT_EQ(serviceFactor.state().filteredDrivenTypes, serviceFactor.state().drivenTypes);
  dialog->flushPendingSearch();
  testing::drainEvents();
  const auto rows = drivenPanel->findChildren<QLabel*>("text_drive_type");
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_LT(rows.size(), rowsBefore);
  for (auto* row : rows) EXPECT_TRUE(row->text().contains("fan", Qt::CaseInsensitive));

  auto* driverPanel = find<QWidget>("driver_type_panel", dialog);
  QTest::mouseClick(driverPanel->findChildren<QRadioButton*>("radio_drive_type").at(1),
                    Qt::LeftButton);
  testing::drainEvents();
  QTest::mouseClick(drivenPanel->findChildren<QRadioButton*>("radio_drive_type").at(0),
                    Qt::LeftButton);
  testing::drainEvents();
  QTest::mouseClick(find<QRadioButton>("radio_card_continuous", dialog), Qt::LeftButton);
  testing::drainEvents();
  const auto [sync, vBelt] = serviceFactor.state().factorsOf(OperatingCondition::continuous);
  ASSERT_TRUE(serviceFactor.state().getSelectedDriverType());
  ASSERT_TRUE(serviceFactor.state().getSelectedDrivenType());
  QTest::mouseClick(find<QPushButton>("proceed_with_drive_specs_button", dialog), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_TRUE(events.contains("assign_service_factor"));
  EXPECT_TRUE(cubit.state().isServiceFactorEnabled);
  EXPECT_EQ(cubit.state().serviceFactorSynchronous, sync);
  EXPECT_EQ(find<QLineEdit>("serviceFactorSynchronous")->text().toDouble(), sync);
  EXPECT_EQ(find<QLineEdit>("serviceFactorVBelt")->text().toDouble(), vBelt);
  ASSERT_TRUE(screen->isProceedEnabled());

  QTest::mouseClick(find<QPushButton>("proceed_with_belt_selection_button"), Qt::LeftButton);
  testing::drainEvents();
  ASSERT_EQ(pushes, 1);
  EXPECT_TRUE(events.contains("proceed_with_specs"));
  EXPECT_EQ(pushed.size(), screen->driveLayout()->size());
  EXPECT_EQ(pushed, screen->driveLayout()->capture());
}

// Both design forms use the application's one check box for every box they show.
TEST_F(DriveDesignScreenTest, EveryBoxIsTheSharedCheckBox) {
  const struct {
    DriveDesignType type;
    std::vector<const char*> boxes;
  } cases[] = {
      {DriveDesignType::newDriveDesign,
       {"check_row_Electric Motor standard", "check_row_Service Factor*"}},
      {DriveDesignType::existingTowPulleySynchronousBelt,
       {"driveRFlanged", "driveNFlanged", "check_row_Service Factor*"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    open(c.type, testing::section("stNaTalvyn8M"));
    for (const char* name : c.boxes) EXPECT_NE(find<CustomCheckBox>(name), nullptr) << name;
    for (auto* box : screen->findChildren<QCheckBox*>()) {
      EXPECT_NE(qobject_cast<CustomCheckBox*>(box), nullptr) << box->objectName().toStdString();
    }
  }
}

// Tab walks each DriveR control before its DriveN twin, as the form reads.
TEST_F(DriveDesignScreenTest, TabReachesEachDriveRControlBeforeItsDriveNTwin) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  std::vector<QString> chain;
  for (QWidget* w = screen->nextInFocusChain(); w && w != screen.get(); w = w->nextInFocusChain()) {
    chain.push_back(w->objectName());
  }
  const auto place = [&](const char* name) {
    return std::find(chain.begin(), chain.end(), QString::fromLatin1(name)) - chain.begin();
  };
  const std::pair<const char*, const char*> twins[] = {
      {"maxDriveRWidth", "maxDriveNWidth"},
      {"driveRShaftSize", "driveNShaftSize"},
      {"driveRShaftSize_unit", "driveNShaftSize_unit"},
  };
  for (const auto& [driveR, driveN] : twins) {
    ASSERT_LT(place(driveR), std::ssize(chain)) << driveR;
    ASSERT_LT(place(driveN), std::ssize(chain)) << driveN;
    EXPECT_LT(place(driveR), place(driveN)) << driveR << " before " << driveN;
  }
}

TEST_F(DriveDesignScreenTest, TheDrawingScalesWithTheWindowWithoutWaitingForAnEdit) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  for (const int width : {700, 1280, 1600}) {
    SCOPED_TRACE(width);
    screen->resize(width, 900);
    testing::drainEvents();
    EXPECT_DOUBLE_EQ(screen->driveLayout()->input().geometry.imageScaleFactor,
                     std::clamp(screen->width() / 1280.0, 0.4, 1.5));
  }
}

TEST_F(DriveDesignScreenTest, ServiceFactorBelowOneAndOffStandardMotorSpeedsAreRefused) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  cubit.updateServiceFactor({.syncValue = 1.7,
                             .vBeltValue = 1.2,
                             .isServiceFactorEnabled = true,
                             .isServiceFactorChanged = true,
                             .isServiceFactorTextEdit = false});
  testing::drainEvents();
  ASSERT_TRUE(screen->isProceedEnabled());

  type("serviceFactorSynchronous", "0.8");
  EXPECT_EQ(find<QLabel>("serviceFactorSynchronous_error")->text(),
            "Service factor must be 1.0 or more");
  EXPECT_FALSE(screen->isProceedEnabled());
  EXPECT_EQ(cubit.state().serviceFactorSynchronous, 1.7);
  type("serviceFactorSynchronous", "2");
  EXPECT_DOUBLE_EQ(*cubit.state().serviceFactorVBelt, 1.5);
  EXPECT_TRUE(screen->isProceedEnabled());

  type("driveNSpeed", "0");
  EXPECT_EQ(find<QLabel>("driveNSpeed_error")->text(), "DriveN Speed must be greater than 0");
  EXPECT_FALSE(screen->isProceedEnabled());
  type("driveNSpeed", "875");

  type("driveRSpeed", "1000");
  QTest::mouseClick(find<QPushButton>("proceed_with_belt_selection_button"), Qt::LeftButton);
  testing::drainEvents();
  auto* box = openBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Error");
  EXPECT_TRUE(boxText(box).startsWith("The acceptable DriveR Speed ranges"));
  ASSERT_NE(box->findChild<QLabel*>("error_icon"), nullptr);
  EXPECT_EQ(box->findChild<QLabel*>("error_title_label")->text(), "Error");
  EXPECT_EQ(box->findChild<QPushButton*>("text_cancel_button"), nullptr);
  EXPECT_TRUE(events.contains("substandard_speed_error"));
  QTest::mouseClick(box->findChild<QPushButton*>("text_ok_button"), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_EQ(pushes, 0);
}

TEST_F(DriveDesignScreenTest, NewDriveWithACollisionWarnsThenProceedsAfterThePauseEitherWay) {
  for (const char* button : {"text_cancel_button", "text_ok_button"}) {
    SCOPED_TRACE(button);
    cubit.clear();
    events.clear();
    pauses.clear();
    pushes = 0;
    open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
    cubit.updateServiceFactor({.syncValue = 1.7,
                               .vBeltValue = 1.2,
                               .isServiceFactorEnabled = true,
                               .isServiceFactorChanged = true,
                               .isServiceFactorTextEdit = false});
    testing::drainEvents();
    ASSERT_TRUE(screen->isProceedEnabled());
    ASSERT_TRUE(cubit.state().figures().present);
    SessionTesting::changeDrive(provider,
                                [](BeltDriveXY& drive) { drive.belt.isCollision = true; });
    cubit.updateState();

    QTest::mouseClick(find<QPushButton>("proceed_with_belt_selection_button"), Qt::LeftButton);
    testing::drainEvents();
    auto* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Warning");
    EXPECT_EQ(boxText(box), "Collision Detected");
    // A second press while the warning is open does not stack another one.
    QTest::mouseClick(find<QPushButton>("proceed_with_belt_selection_button"), Qt::LeftButton);
    QTest::mouseClick(box->findChild<QPushButton*>(button), Qt::LeftButton);
    testing::drainEvents();
    EXPECT_EQ(openBox(), nullptr);

    // The results open only after the pause, whichever button closed the warning.
    EXPECT_EQ(pushes, 0);
    EXPECT_FALSE(events.contains("proceed_with_collision"));
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses.front().first, 300);
    pauses.front().second();
    testing::drainEvents();
    EXPECT_EQ(pushes, 1);
    EXPECT_TRUE(events.contains("proceed_with_collision"));
    EXPECT_FALSE(events.contains("proceed_with_specs"));
    EXPECT_EQ(pushed, screen->driveLayout()->capture());
  }
}

// Numbers the calculation would refuse get the field's range message and keep Proceed closed;
// the holder keeps its last accepted value.
TEST_F(DriveDesignScreenTest, NumbersOutsideTheCalculationRangesCloseProceed) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  cubit.updateServiceFactor({.syncValue = 1.7,
                             .vBeltValue = 1.2,
                             .isServiceFactorEnabled = true,
                             .isServiceFactorChanged = true,
                             .isServiceFactorTextEdit = false});
  testing::drainEvents();
  ASSERT_TRUE(screen->isProceedEnabled());
  struct Case {
    const char* field;
    const char* bad;
    const char* message;
    const char* good;
  };
  for (const Case& c : {
           Case{"driveNSpeed", "150000",
                "DriveN speed must be greater than 0.001 and at most 100,000 RPM", "875"},
           Case{"hoursPerWeek", "200", "Hours/week must be at least 0 and at most 168", "100"},
           Case{"weeksPerYear", "60", "Weeks/year must be at least 0 and at most 53", "50"},
           Case{"driveNSpeedPlusTol", "120", "Speed tolerance must be at least 0 and at most 99 %",
                "5"},
           Case{"serviceFactorVBelt", "12", "Service factor must be at least 1 and at most 10",
                "1.4"},
           // A tiny positive number is no load and no centre distance.
           Case{"engineLoad", "0.0001", "Load must be greater than 0.001 and at most 13,410.2 Hp",
                "15"},
           Case{"centerDistance", "0.5",
                "Center distance must be at least 1 and at most 100,000 mm", "800"},
       }) {
    type(c.field, c.bad);
    EXPECT_EQ(find<QLabel>(QString(c.field) + "_error")->text(), c.message) << c.field;
    EXPECT_FALSE(screen->isProceedEnabled()) << c.field;
    type(c.field, c.good);
    EXPECT_TRUE(find<QLabel>(QString(c.field) + "_error")->text().isEmpty()) << c.field;
    EXPECT_TRUE(screen->isProceedEnabled()) << c.field;
  }
  // Every keystroke is an edit: "9" and "99" are taken, "999" is refused.
  type("hoursPerWeek", "999");
  EXPECT_EQ(cubit.state().hoursPerWeek, 99);
}

std::shared_ptr<DriveHistoryEntity> savedNewDrive(std::function<void(NewDriveDesignData&)> odd) {
  auto record = std::make_shared<DriveHistoryEntity>();
  record->historyId = "p";
  record->solutionType = "NEW_DRIVE_DESIGN";
  auto n = std::make_shared<NewDriveDesignData>();
  n->driveRSpeed = 1750;
  n->driveNSpeed = 875;
  n->powerLoad = 10;
  n->centerDistance = 800;
  n->serviceFactorSynchronousBelt = 1.7;
  n->serviceFactorVBelt = 1.2;
  n->minCCTravelDistance = 10;
  n->maxCCTravelDistance = 10;
  n->driveNSpeedPositiveTolerance = 3;
  n->driveNSpeedNegativeTolerance = 3;
  n->maxDriveWidthUnit = "mm";
  n->maxDriveDiameterUnit = "mm";
  n->cCTravelDistanceUnit = "mm";
  n->centerDistanceUnit = "mm";
  n->powerLoadUnit = "kW";
  record->newDriveDesignData = n;
  odd(*record->newDriveDesignData);
  return record;
}

// A reopened project's numbers are shown as stored (a sign, more digits than a user may type),
// and the page says what keeps Proceed from passing, not only a tool tip.
TEST_F(DriveDesignScreenTest, ARestoredValueShowsAsStoredAndThePageSaysWhatKeepsProceedClosed) {
  struct Case {
    const char* field;
    std::function<void(NewDriveDesignData&)> odd;
    const char* shown;
    const char* message;
  };
  const Case cases[] = {
      {"driveNSpeed", [](NewDriveDesignData& n) { n.driveNSpeed = -5; }, "-5",
       "DriveN speed must be greater than 0.001 and at most 100,000 RPM"},
      {"centerDistance", [](NewDriveDesignData& n) { n.centerDistance = 123456789012; },
       "123456789012", "Center distance must be at least 1 and at most 100,000 mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_EQ(
        cubit.setDriveHistoryData(savedNewDrive(c.odd), DriveDesignType::newDriveDesign,
                                  {testing::section("stNaTalvyn8M")}, "Millimetre", "Kilowatts"),
        "");
    open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
    EXPECT_EQ(find<QLineEdit>(c.field)->text(), c.shown) << "shown as stored";
    EXPECT_FALSE(screen->isProceedEnabled());
    auto* reason = find<QLabel>("proceed_blocked_message");
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(reason->text(), c.message);
    EXPECT_FALSE(find<QLabel>("restored_project_notice")->isVisible());
  }
}

// Units a record names that are not known fall back to the profile's in the unit boxes, the
// footer and the calculation alike, and the page says which.
TEST_F(DriveDesignScreenTest, UnknownStoredUnitsFallBackAlikeEverywhereAndTheUserIsTold) {
  const auto record = savedNewDrive([](NewDriveDesignData& n) {
    n.powerLoadUnit = "PS";
    n.centerDistanceUnit = "km";
  });
  ASSERT_EQ(
      cubit.setDriveHistoryData(record, DriveDesignType::newDriveDesign,
                                {testing::section("stNaTalvyn8M")}, "Millimetre", "Horsepower"),
      "");
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  EXPECT_EQ(cubit.state().loadUnit(), PowerUnit::horsepower);
  EXPECT_EQ(cubit.state().lengthUnitOf(DriveSpecField::centerDistance), LengthUnit::millimetre);
  EXPECT_EQ(find<QComboBox>("engineLoad_unit")->currentText(), "Hp");
  EXPECT_EQ(find<QComboBox>("centerDistance_unit")->currentText(), "mm");
  EXPECT_EQ(find<QLabel>("footer_value_1")->text(), "10 Hp");
  EXPECT_NEAR(newDriveInputsFrom(cubit.state()).power, 10 / 1.34102, 1e-9) << "the calculation";
  auto* notice = find<QLabel>("restored_project_notice");
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->text().contains("\"PS\", \"km\"")) << notice->text().toStdString();
}

// A length unit the profile names that the application does not know is not taken for inches in
// silence: the form shows the inches it uses in its place and the page says so.
TEST_F(DriveDesignScreenTest, AnUnknownProfileUnitIsShownAsItsDefaultAndTheUserIsTold) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"), "Metres");
  EXPECT_EQ(find<QComboBox>("centerDistance_unit")->currentText(), "In");
  EXPECT_EQ(find<QComboBox>("engineLoad_unit")->currentText(), "Hp");
  auto* notice = find<QLabel>("restored_project_notice");
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->text().contains("\"Metres\"")) << notice->text().toStdString();
}

// A shaft size or shaft unit a record names that the form does not know: the boxes show the
// fallback (the size "Unknown", the profile's unit), the calculation takes the same, and the page
// names both texts.
TEST_F(DriveDesignScreenTest, UnknownShaftSizesAndUnitsFallBackToWhatTheFormShowsAndAreNamed) {
  const auto record = savedNewDrive([](NewDriveDesignData& n) {
    n.driveRShaftSize = "<b>big</b>";
    n.driveNShaftSize = "1 1/2";
    n.driveRShaftUnit = "Zoll";
    n.driveNShaftUnit = "Zoll";
  });
  ASSERT_EQ(cubit.setDriveHistoryData(record, DriveDesignType::newDriveDesign,
                                      {testing::section("stNaTalvyn8M")}, "Inches", "Kilowatts"),
            "");
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  EXPECT_EQ(find<QComboBox>("driveRShaftSize_unit")->currentText(), "In") << "the profile's unit";
  EXPECT_EQ(find<QComboBox>("driveNShaftSize_unit")->currentText(), "In");
  EXPECT_EQ(find<QComboBox>("driveRShaftSize")->currentText(), "Unknown");
  EXPECT_EQ(find<QComboBox>("driveNShaftSize")->currentText(), "1 1/2");
  const NewDriveInputs inputs = newDriveInputsFrom(cubit.state());
  EXPECT_EQ(inputs.driverShaftSize, "-1") << "the calculation takes what is shown: unknown";
  EXPECT_EQ(inputs.drivenShaftSize, "1 1/2");
  EXPECT_EQ(inputs.shaftUnit, "In");
  auto* notice = find<QLabel>("restored_project_notice");
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->textFormat(), Qt::PlainText);
  EXPECT_TRUE(notice->text().contains("\"Zoll\"")) << notice->text().toStdString();
  EXPECT_TRUE(notice->text().contains("\"<b>big</b>\"")) << notice->text().toStdString();
  const QString grabs = qEnvironmentVariable("QV_UI_GRAB_DIR");
  if (!grabs.isEmpty()) screen->grab().save(grabs + "/drive_design_unknown_shaft.png");
}

TEST_F(DriveDesignScreenTest, ExistingDriveWithAStockLengthStillWarnsOfACollision) {
  open(DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"));
  cubit.updateServiceFactor({.syncValue = 1.7,
                             .vBeltValue = 1.2,
                             .isServiceFactorEnabled = true,
                             .isServiceFactorChanged = true,
                             .isServiceFactorTextEdit = false});
  QTest::mouseClick(find<QRadioButton>("check_box_DriveSpecTypeForCalculation.stockBeltLength"),
                    Qt::LeftButton);
  testing::drainEvents();
  ASSERT_EQ(cubit.state().driveSpecForCalculation, DriveSpecTypeForCalculation::stockBeltLength);
  ASSERT_TRUE(screen->isProceedEnabled());
  SessionTesting::changeDrive(provider, [](BeltDriveXY& drive) { drive.belt.isCollision = true; });
  cubit.updateState();

  QTest::mouseClick(find<QPushButton>("proceed_with_belt_selection_button"), Qt::LeftButton);
  testing::drainEvents();
  auto* box = openBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Warning");
  EXPECT_EQ(boxText(box), "Collision Detected");
  QTest::mouseClick(box->findChild<QPushButton*>("text_cancel_button"), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_EQ(pushes, 0);

  QTest::mouseClick(find<QPushButton>("proceed_with_belt_selection_button"), Qt::LeftButton);
  testing::drainEvents();
  box = openBox();
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box->findChild<QPushButton*>("text_ok_button"), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_EQ(pushes, 1);
  EXPECT_TRUE(events.contains("proceed_with_collision"));
}

TEST_F(DriveDesignScreenTest, ExistingDriveWithASpecialLengthAsksFirst) {
  open(DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"));
  cubit.updateServiceFactor({.syncValue = 1.7,
                             .vBeltValue = 1.2,
                             .isServiceFactorEnabled = true,
                             .isServiceFactorChanged = true,
                             .isServiceFactorTextEdit = false});
  testing::drainEvents();
  ASSERT_TRUE(screen->isProceedEnabled());
  QTest::mouseClick(find<QPushButton>("proceed_with_belt_selection_button"), Qt::LeftButton);
  testing::drainEvents();
  auto* box = openBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Warning");
  EXPECT_EQ(boxText(box), "Special belt length. Accept or cancel and set stock belt length!");
  ASSERT_NE(box->findChild<QLabel*>("warning_icon"), nullptr);
  EXPECT_EQ(box->findChild<QLabel*>("warning_title_label")->text(), "Warning");
  QTest::mouseClick(box->findChild<QPushButton*>("text_ok_button"), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_EQ(pushes, cubit.state().figures().isCollision ? 0 : 1);
}

TEST_F(DriveDesignScreenTest, ServiceFactorDialogBackRestoresTheOpeningChoice) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  screen->openServiceFactorDialog();
  auto* dialog = screen->findChild<ServiceFactorDialog*>();
  ASSERT_NE(dialog, nullptr);
  auto* driverPanel = find<QWidget>("driver_type_panel", dialog);
  QTest::mouseClick(driverPanel->findChildren<QRadioButton*>("radio_drive_type").at(0),
                    Qt::LeftButton);
  testing::drainEvents();
  QTest::mouseClick(find<QRadioButton>("radio_card_intermittent", dialog), Qt::LeftButton);
  testing::drainEvents();
  ASSERT_TRUE(serviceFactor.state().getSelectedDriverType());
  QTest::mouseClick(find<QPushButton>("back_button", dialog), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_TRUE(events.contains("cancel_service_factor_dialog"));
  EXPECT_FALSE(serviceFactor.state().getSelectedDriverType());
  EXPECT_EQ(serviceFactor.state().operatingCondition, OperatingCondition::normal);
  EXPECT_EQ(serviceFactor.state().selectedSyncServiceFactor, 1.7);
  EXPECT_FALSE(cubit.state().isServiceFactorEnabled);
}

// A choice keeps both lists where they were; a list opened with a chosen entry shows it.
TEST_F(DriveDesignScreenTest, ServiceFactorListsKeepTheChoiceInView) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  auto openDialog = [this] {
    screen->openServiceFactorDialog();
    auto* dialog = screen->findChild<ServiceFactorDialog*>();
    testing::drainEvents();
    return dialog;
  };
  auto list = [this](ServiceFactorDialog* dialog, const char* panel) {
    return find<QScrollArea>("drive_type_list", find<QWidget>(panel, dialog));
  };
  auto inView = [](QScrollArea* scroll, QWidget* row) {
    const QRect place(row->mapTo(scroll->viewport(), QPoint()), row->size());
    return scroll->viewport()->rect().contains(place);
  };
  ServiceFactorDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  QScrollArea* drivers = list(dialog, "driver_type_panel");
  QScrollArea* driven = list(dialog, "driven_type_panel");
  ASSERT_GT(drivers->verticalScrollBar()->maximum(), 0) << "the driver list does not scroll";
  ASSERT_GT(driven->verticalScrollBar()->maximum(), 0) << "the driven list does not scroll";

  // Down to the last driver type, half way down the driven ones; choose the last driver type.
  drivers->verticalScrollBar()->setValue(drivers->verticalScrollBar()->maximum());
  driven->verticalScrollBar()->setValue(driven->verticalScrollBar()->maximum() / 2);
  const int driversAt = drivers->verticalScrollBar()->value();
  const int drivenAt = driven->verticalScrollBar()->value();
  QRadioButton* last = drivers->widget()->findChildren<QRadioButton*>("radio_drive_type").last();
  ASSERT_TRUE(inView(drivers, last->parentWidget()));
  QTest::mouseClick(last, Qt::LeftButton);
  testing::drainEvents();
  last = drivers->widget()->findChildren<QRadioButton*>("radio_drive_type").last();
  EXPECT_TRUE(last->isChecked());
  EXPECT_EQ(drivers->verticalScrollBar()->value(), driversAt);
  EXPECT_EQ(driven->verticalScrollBar()->value(), drivenAt);
  EXPECT_TRUE(inView(drivers, last->parentWidget()));

  // Proceed, and open the dialog again: the chosen type is in view.
  QTest::mouseClick(find<QPushButton>("proceed_with_drive_specs_button", dialog), Qt::LeftButton);
  testing::drainEvents();
  ASSERT_TRUE(serviceFactor.state().getSelectedDriverType());
  QPointer<ServiceFactorDialog> closed(dialog);
  ASSERT_TRUE(testing::waitUntil([&] { return closed.isNull(); }));
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  drivers = list(dialog, "driver_type_panel");
  QRadioButton* chosen = nullptr;
  for (auto* radio : drivers->widget()->findChildren<QRadioButton*>("radio_drive_type")) {
    if (radio->isChecked()) chosen = radio;
  }
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(inView(drivers, chosen->parentWidget()));
}

// The dialog's buttons and cards and the screen's Proceed take the application theme's colours:
// a confirming button is filled with the primary colour and written in the on-primary one, so
// it stays readable, and the screen's Proceed is muted until the form may go on.
// The type lists and their search fields are the application's: white lists, outlined fields.
TEST_F(DriveDesignScreenTest, ServiceFactorListsAndSearchFieldsUseTheApplicationsLook) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  velmora::applyTheme(screen.get(), velmora::makeAppTheme());
  screen->openServiceFactorDialog();
  auto* dialog = screen->findChild<ServiceFactorDialog*>();
  ASSERT_NE(dialog, nullptr);
  testing::drainEvents();
  const auto colors = velmora::QvelColors::standard();
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
  };
  for (const char* name : {"driver_type_panel", "driven_type_panel"}) {
    SCOPED_TRACE(name);
    auto* panel = find<QWidget>(name, dialog);
    ASSERT_NE(panel, nullptr);
    auto* rows = find<QWidget>("drive_type_rows", panel);
    ASSERT_NE(rows, nullptr);
    const QImage list = rows->grab().toImage();
    const QColor blank(list.pixel(list.width() - 4, list.height() - 4));
    EXPECT_EQ(blank, QColor(Qt::white)) << blank.name().toStdString();
    auto* field = find<QLineEdit>("drive_type_search_field", panel);
    const QImage edge = field->grab().toImage();
    const QColor top(edge.pixel(edge.width() / 2, 0));
    EXPECT_TRUE(near(top, colors->borderGrey)) << top.name().toStdString();
    const QColor inside(edge.pixel(edge.width() - 6, edge.height() / 2));
    EXPECT_EQ(inside, QColor(Qt::white)) << inside.name().toStdString();
  }
}

TEST_F(DriveDesignScreenTest, ServiceFactorDialogAndProceedDrawWithTheThemeColours) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  velmora::applyTheme(screen.get(), velmora::makeAppTheme());
  auto* next = find<CustomElevatedButton>("proceed_with_belt_selection_button");
  ASSERT_NE(next, nullptr);
  EXPECT_NE(find<CustomOutlinedButton>("cancel_button"), nullptr);
  EXPECT_FALSE(next->isEnabledLook());
  EXPECT_EQ(next->fillColor(), velmora::QvelColors::standard()->disabledFill);
  screen->openServiceFactorDialog();
  auto* dialog = screen->findChild<ServiceFactorDialog*>();
  ASSERT_NE(dialog, nullptr);
  testing::drainEvents();
  const velmora::ColorScheme scheme = velmora::colorSchemeOf(dialog);
  const auto colors = velmora::QvelColors::of(dialog);
  ASSERT_NE(colors, nullptr);

  auto* proceed = find<CustomElevatedButton>("proceed_with_drive_specs_button", dialog);
  ASSERT_NE(proceed, nullptr);
  EXPECT_TRUE(proceed->isEnabledLook());
  EXPECT_EQ(proceed->fillColor(), scheme.primary);
  const QImage button = proceed->grab().toImage();
  EXPECT_EQ(QColor(button.pixel(button.width() / 2, 3)), scheme.primary);
  // Between fill and letters, the only colours drawn are the two and their blends.
  bool written = false;
  for (int y = 0; y < button.height(); ++y) {
    for (int x = 0; x < button.width(); ++x) {
      written = written || QColor(button.pixel(x, y)) == scheme.onPrimary;
    }
  }
  EXPECT_TRUE(written) << "the label is drawn in the on-primary colour";
  EXPECT_NE(find<CustomOutlinedButton>("back_button", dialog), nullptr);

  struct Case {
    const char* card;
    QColor velmora::QvelColors::*header;
  };
  // The intermittent tint is translucent; the two opaque ones show on their own.
  for (const Case& c : {Case{"card_normal", &velmora::QvelColors::conditionAmberTint},
                        Case{"card_continuous", &velmora::QvelColors::conditionRedTint}}) {
    auto* header = find<QWidget>("card_header", find<QWidget>(c.card, dialog));
    ASSERT_NE(header, nullptr) << c.card;
    const QImage fill = header->grab().toImage();
    EXPECT_EQ(QColor(fill.pixel(fill.width() - 3, 3)), (*colors).*c.header) << c.card;
  }
  QTest::mouseClick(proceed, Qt::LeftButton);
  testing::drainEvents();
  ASSERT_TRUE(screen->isProceedEnabled());
  EXPECT_TRUE(next->isEnabledLook());
  EXPECT_EQ(next->fillColor(), scheme.primary);
}

TEST_F(DriveDesignScreenTest, UntickingTheServiceFactorFillsDefaultsThenTurnsTheBoxOff) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  cubit.updateServiceFactor({.syncValue = 2.0,
                             .vBeltValue = 1.5,
                             .isServiceFactorEnabled = true,
                             .isServiceFactorChanged = false,
                             .isServiceFactorTextEdit = false});
  testing::drainEvents();
  find<QLineEdit>("serviceFactorSynchronous")->clear();
  find<QLineEdit>("serviceFactorVBelt")->clear();
  QTest::mouseClick(find<QCheckBox>("check_row_Service Factor*")->parentWidget(), Qt::LeftButton);
  EXPECT_EQ(find<QLineEdit>("serviceFactorSynchronous")->text(), "1.7");
  EXPECT_EQ(find<QLineEdit>("serviceFactorVBelt")->text(), "1.2");
  EXPECT_EQ(cubit.state().serviceFactorSynchronous, 1.7);
  EXPECT_EQ(cubit.state().serviceFactorVBelt, 1.2);
  ASSERT_TRUE(testing::waitUntil([&] { return !cubit.state().isServiceFactorEnabled; }));
  EXPECT_FALSE(find<QLineEdit>("serviceFactorSynchronous")->isEnabled());
  EXPECT_FALSE(screen->isProceedEnabled());
}

// The existing-drive form's one factor field stands for the factor of the drive's belt kind: a
// typed factor, and the default written on unticking, are that kind's factor.
TEST_F(DriveDesignScreenTest, AnExistingDrivesFactorBelongsToItsBeltKind) {
  struct Case {
    DriveDesignType type;
    BeltDriveType section;
    bool sync;
    const char* fallback;
  };
  for (const Case& c : {Case{DriveDesignType::existingTwoPulleyVBelt,
                             testing::section("stNaClassicalA"), false, "1.2"},
                        Case{DriveDesignType::existingTowPulleySynchronousBelt,
                             testing::section("stNaTalvyn8M"), true, "1.7"}}) {
    SCOPED_TRACE(c.fallback);
    cubit.clearDriveSelectionEvent();
    open(c.type, c.section);
    cubit.updateServiceFactor({.syncValue = 2.0,
                               .vBeltValue = 1.5,
                               .isServiceFactorEnabled = true,
                               .isServiceFactorChanged = false,
                               .isServiceFactorTextEdit = false});
    testing::drainEvents();
    auto factor = [&] {
      return c.sync ? cubit.state().serviceFactorSynchronous : cubit.state().serviceFactorVBelt;
    };

    type("serviceFactor", "2.5");
    EXPECT_EQ(factor(), 2.5);

    find<QLineEdit>("serviceFactor")->clear();
    QTest::mouseClick(find<QCheckBox>("check_row_Service Factor*")->parentWidget(), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>("serviceFactor")->text(), c.fallback);
    EXPECT_EQ(factor(), QString(c.fallback).toDouble());
    ASSERT_TRUE(testing::waitUntil([&] { return !cubit.state().isServiceFactorEnabled; }));
    EXPECT_FALSE(find<QLineEdit>("serviceFactor")->isEnabled());
  }
}

// A typed tooth count or diameter is taken when it is a whole number, exactly as typed (nothing
// completes it into an entry of the list); any other text brings back the value the state holds.
TEST_F(DriveDesignScreenTest, TypedPulleysOfAnExistingDrive) {
  struct Case {
    DriveDesignType type;
    BeltDriveType section;
    const char* dimension;
    const char* list;
    const char* typed;
    const char* taken;  // the text shown for the value taken; none when the state's comes back
  };
  const auto vBelt = DriveDesignType::existingTwoPulleyVBelt;
  const auto sync = DriveDesignType::existingTowPulleySynchronousBelt;
  const BeltDriveType classical = testing::section("stNaClassicalA");
  const BeltDriveType talvyn = testing::section("stNaTalvyn8M");
  const char* mm = "Millimetre";
  const char* in = "Inches";
  const char* driveR = "driveRDiameterOrTeeth";
  const char* driveN = "driveNDiameterOrTeeth";
  for (const Case& c : {
           Case{vBelt, classical, mm, driveR, "25", "25.00"},
           Case{vBelt, classical, mm, driveR, "3", "3.00"},
           Case{vBelt, classical, mm, driveR, "224", "224.00"},
           Case{vBelt, classical, mm, driveN, "25", "25.00"},
           Case{vBelt, classical, mm, driveR, "abc", nullptr},
           Case{vBelt, classical, mm, driveN, "abc", nullptr},
           Case{vBelt, classical, mm, driveR, "160.5", nullptr},
           Case{vBelt, classical, mm, driveR, "187.5", nullptr},
           Case{vBelt, classical, mm, driveR, "1.2.3", nullptr},
           Case{vBelt, classical, mm, driveR, "", nullptr},
           Case{vBelt, classical, in, driveR, "6", "6.00"},
           Case{vBelt, classical, in, driveR, "abc", nullptr},
           Case{vBelt, classical, in, driveR, "6.5", nullptr},
           Case{sync, talvyn, mm, driveR, "30", "30.0"},
           Case{sync, talvyn, mm, driveN, "3", "3.0"},
           Case{sync, talvyn, mm, driveR, "30.5", nullptr},
           Case{sync, talvyn, mm, driveN, "abc", nullptr},
       }) {
    SCOPED_TRACE(std::string(c.list) + " " + c.dimension + " typed " + c.typed);
    cubit.clearDriveSelectionEvent();
    open(c.type, c.section, c.dimension);
    const bool isDriveR = std::string(c.list) == driveR;
    auto selected = [&] {
      return isDriveR ? cubit.state().selectedDriveRDiameterOrTeeth
                      : cubit.state().selectedDriveNDiameterOrTeeth;
    };
    const double before = selected();
    // The focus moves on for real: the list shows the state's value only once it is left.
    screen->activateWindow();
    ASSERT_TRUE(testing::waitUntil([&] { return screen->isActiveWindow(); }));
    auto* edit = find<QComboBox>(c.list)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, c.typed);
    // What stands in the field is what was typed, as far as the number rules let it.
    EXPECT_EQ(edit->text(), std::string(c.typed) == "1.2.3" ? QString("1.23")
                            : std::string(c.typed) == "abc" ? QString()
                                                            : QString(c.typed));
    find<QLineEdit>("driveRSpeed")->setFocus();
    testing::drainEvents();
    ASSERT_FALSE(edit->hasFocus());
    if (c.taken) {
      EXPECT_EQ(selected(), QString(c.typed).toDouble());
      EXPECT_EQ(edit->text(), c.taken);
    } else {
      EXPECT_EQ(selected(), before);
      EXPECT_EQ(edit->text(), c.type == vBelt ? QString::number(before, 'f', 2)
                                              : QString::fromStdString(decimalText(before)));
    }
  }
}

// The existing-drive form labels its factor after the belt line and its lengths after the
// section; a blank chosen quantity says what is missing instead of closing Proceed silently.
TEST_F(DriveDesignScreenTest, ExistingDriveFormTextsAndChecks) {
  struct Case {
    DriveDesignType type;
    BeltDriveType section;
    const char* factor;
    const char* stock;
    const char* actual;
  };
  for (const Case& c :
       {Case{DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"),
             "Service Factor (V-Belts)*", "Stock Datum Length", "Actual Datum Length"},
        Case{DriveDesignType::existingTowPulleySynchronousBelt, testing::section("stNaTalvyn8M"),
             "Service Factor (Synchronous)*", "Stock Belt Length", "Actual Belt Length"}}) {
    SCOPED_TRACE(c.factor);
    cubit.clearDriveSelectionEvent();
    open(c.type, c.section);
    confirmServiceFactor();
    ASSERT_TRUE(screen->isProceedEnabled());
    EXPECT_EQ(find<QLabel>("label_serviceFactor")->text(), c.factor);
    EXPECT_EQ(find<QLabel>("stockBeltLength_label")->text(), c.stock);
    EXPECT_EQ(find<QLabel>("stockBeltLength_read_only_label")->text(), c.stock);
    EXPECT_EQ(find<QLabel>("label_actualBeltLength")->text(), c.actual);
    EXPECT_EQ(find<QLabel>("actualBeltLength_read_only_label")->text(), c.actual);

    type("serviceFactor", "");
    EXPECT_EQ(find<QLabel>("serviceFactor_error")->text(),
              QStringLiteral("Please enter ") + c.factor);
    EXPECT_FALSE(screen->isProceedEnabled());
    type("serviceFactor", "1.7");
    EXPECT_TRUE(screen->isProceedEnabled());

    type("centerDistance", "");
    EXPECT_EQ(find<QLabel>("centerDistance_error")->text(), "Please enter Center Distance*");
    EXPECT_FALSE(screen->isProceedEnabled());
    type("centerDistance", "800");
    EXPECT_TRUE(find<QLabel>("centerDistance_error")->text().isEmpty());
    EXPECT_TRUE(screen->isProceedEnabled());

    choose("actualBeltLength");
    type("actualBeltLength", "");
    // The message names the belt length under the datum label as well.
    EXPECT_EQ(find<QLabel>("actualBeltLength_error")->text(), "Please enter Actual Belt Length");
    EXPECT_FALSE(screen->isProceedEnabled());
    // A quantity that is not chosen has no check.
    choose("stockBeltLength");
    EXPECT_TRUE(screen->isProceedEnabled());
  }
}

// New pulleys change the belt length at the chosen centre distance: the shown lengths and the
// special-length warning follow at once.
TEST_F(DriveDesignScreenTest, PulleyChangesRefreshTheShownLengthAndTheWarning) {
  open(DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"));
  confirmServiceFactor();
  ASSERT_EQ(cubit.state().selectedDriveRDiameterOrTeeth, 200);
  ASSERT_EQ(cubit.state().selectedDriveNDiameterOrTeeth, 200);
  // Two 200 mm pulleys take a belt of 2 cd + 200 pi: the centre distance at which the belt is
  // the nearest stock belt (classical stock lengths are in inches).
  const double stockMm = cubit.state().stockBeltLength * 25.4;
  type("centerDistance", QString::number((stockMm - 200 * M_PI) / 2, 'f', 5));
  ASSERT_NEAR(cubit.state().actualBeltLength, stockMm, 0.001);
  ASSERT_FALSE(cubit.state().figures().isCollision);
  pressProceed();
  EXPECT_EQ(openBox(), nullptr);
  EXPECT_EQ(pushes, 1);

  const DriveFigures before = cubit.state().figures();
  typeInList("driveRDiameterOrTeeth", "224");
  typeInList("driveNDiameterOrTeeth", "450");
  const DriveFigures drive = cubit.state().figures();
  ASSERT_NEAR(drive.driveNDiameter, 450, 1e-9);
  ASSERT_FALSE(drive.isCollision);
  EXPECT_NEAR(drive.centerDistance, before.centerDistance, 1e-6);
  EXPECT_GT(drive.beltLength, before.beltLength + 400);
  EXPECT_NEAR(cubit.state().actualBeltLength, drive.beltLength, 1e-6);
  EXPECT_EQ(find<QLabel>("footer_value_2")->text(), formatLength(drive.beltLength) + " mm");
  EXPECT_EQ(find<QLabel>("actualBeltLength_read_only")->text(),
            formatLength(drive.beltLength) + "  mm");
  pressProceed();
  auto* box = openBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(boxText(box), "Special belt length. Accept or cancel and set stock belt length!");
  QTest::mouseClick(box->findChild<QPushButton*>("text_cancel_button"), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_EQ(pushes, 1);
}

// A chosen stock length is what the form shows, picked pulley or not, and every shown length has
// two decimals: the summary, the read-only box and the list say "4,000.00", never the few
// thousandths the belt measures off it.
TEST_F(DriveDesignScreenTest, AChosenStockLengthShowsAsChosen) {
  open(DriveDesignType::existingTowPulleySynchronousBelt, testing::section("stNaTalvyn8M"));
  confirmServiceFactor();
  const auto& list = cubit.state().stockBeltLengthList;
  const auto at = std::find(list.begin(), list.end(), 4000.0);
  ASSERT_NE(at, list.end());
  const int index = static_cast<int>(at - list.begin());
  choose("stockBeltLength");
  auto* stock = find<QComboBox>("stockBeltLength");
  stock->setCurrentIndex(index);
  emit stock->activated(index);
  testing::drainEvents();
  ASSERT_EQ(cubit.state().stockBeltLength, 4000);
  const QString teeth = formatDouble(cubit.state().selectedDriveRDiameterOrTeeth);
  for (const QString& pulley : {teeth, teeth, QStringLiteral("30")}) {
    SCOPED_TRACE(pulley.toStdString());
    typeInList("driveRDiameterOrTeeth", pulley);
    EXPECT_EQ(find<QLabel>("footer_value_2")->text(), "4,000.00 mm");
    choose("actualBeltLength");
    // The input takes digits and a point only.
    EXPECT_EQ(find<QLineEdit>("actualBeltLength")->text(), QStringLiteral("4000.00"));
    choose("stockBeltLength");
    EXPECT_EQ(find<QComboBox>("stockBeltLength")->currentText(), "4,000.00");
    choose("centerDistance");
    EXPECT_EQ(find<QLabel>("actualBeltLength_read_only")->text(), "4,000.00  mm");
    EXPECT_EQ(find<QLabel>("stockBeltLength_read_only")->text(), "4,000.00  mm");
    choose("stockBeltLength");
  }
}

// A field in inches shows two decimals; leaving it sends that value back. Shown for a stock
// length in millimetres, it is that stock length, not a special one.
TEST_F(DriveDesignScreenTest, ActualLengthShownInInchesStaysAStockLength) {
  open(DriveDesignType::existingTowPulleySynchronousBelt, testing::section("stNaTalvyn8M"),
       "Inches");
  confirmServiceFactor();
  ASSERT_EQ(cubit.isExistingStockBeltLengthInch(), false);
  // A stock length of 1,000 mm or more whose shown inches miss it by more than 0.01 mm.
  const auto& list = cubit.state().stockBeltLengthList;
  int index = -1;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const double shown = std::round(list[i] / 25.4 * 100) / 100;
    if (list[i] >= 1000 && std::abs(shown * 25.4 - list[i]) > 0.02) {
      index = i;
      break;
    }
  }
  ASSERT_GE(index, 0);
  choose("stockBeltLength");
  auto* stock = find<QComboBox>("stockBeltLength");
  stock->setCurrentIndex(index);
  emit stock->activated(index);
  testing::drainEvents();
  ASSERT_EQ(cubit.state().stockBeltLength, list[index]);

  choose("actualBeltLength");
  auto* actual = find<QLineEdit>("actualBeltLength");
  EXPECT_EQ(actual->text(), formatLength(list[index] / 25.4));
  actual->setFocus();
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(actual, &out);
  testing::drainEvents();
  EXPECT_EQ(cubit.state().actualBeltLength, actual->text().toDouble());
  ASSERT_FALSE(cubit.state().figures().isCollision);
  pressProceed();
  EXPECT_EQ(openBox(), nullptr);
  EXPECT_EQ(pushes, 1);
}

TEST_F(DriveDesignScreenTest, EveryNumberFieldOfTheNewDriveFormShowsWhatTheCalculationUses) {
  open(DriveDesignType::newDriveDesign, testing::section("stNaTalvyn8M"));
  confirmServiceFactor();
  using S = DriveDesignState;
  expectEachFieldShowsWhatTheStateHolds({
      {"driveRSpeed", "1160", [](const S& s) { return s.driveRSpeed; }},
      {"driveNSpeed", "875", [](const S& s) { return s.driveNSpeed; }},
      {"engineLoad", "1", [](const S& s) { return s.engineLoad; }},
      {"centerDistance", "950", [](const S& s) { return s.centerDistance; }},
      {"serviceFactorSynchronous", "1", [](const S& s) { return *s.serviceFactorSynchronous; }},
      {"serviceFactorVBelt", "1", [](const S& s) { return *s.serviceFactorVBelt; }},
      {"minCCTravel", "10", [](const S& s) { return s.minCCTravelDistance; }},
      {"maxCCTravel", "20", [](const S& s) { return s.maxCCTravelDistance; }},
      {"maxDriveRDiameter", "300", [](const S& s) { return s.maxDriveRDiameter; }},
      {"maxDriveNDiameter", "400", [](const S& s) { return s.maxDriveNDiameter; }},
      {"maxDriveRWidth", "50", [](const S& s) { return s.maxDriveRWidth; }},
      {"maxDriveNWidth", "60", [](const S& s) { return s.maxDriveNWidth; }},
      {"driveNSpeedPlusTol", "2", [](const S& s) { return s.driveNSpeedPositiveTolerance; }},
      {"driveNSpeedMinusTol", "2", [](const S& s) { return s.driveNSpeedNegativeTolerance; }},
      {"hoursPerWeek", "100", [](const S& s) { return s.hoursPerWeek; }},
      {"weeksPerYear", "50", [](const S& s) { return s.weeksPerYear; }},
      {"energyCost", "0", [](const S& s) { return s.energyCost; }},
  });
}

TEST_F(DriveDesignScreenTest, EveryNumberFieldOfTheExistingDriveFormShowsWhatTheCalculationUses) {
  open(DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"));
  confirmServiceFactor();
  using S = DriveDesignState;
  expectEachFieldShowsWhatTheStateHolds({
      {"engineLoad", "1", [](const S& s) { return s.engineLoad; }},
      {"serviceFactor", "1", [](const S& s) { return *s.serviceFactorVBelt; }},
      {"driveRSpeed", "1160", [](const S& s) { return s.driveRSpeed; }},
      {"centerDistance", "950", [](const S& s) { return s.centerDistance; }},
      {"hoursPerWeek", "100", [](const S& s) { return s.hoursPerWeek; }},
      {"weeksPerYear", "50", [](const S& s) { return s.weeksPerYear; }},
      {"energyCost", "0", [](const S& s) { return s.energyCost; }},
  });
  // The drive the drawing and the results are made from has the load the field shows.
  EXPECT_NEAR(SessionTesting::driveCopy(provider).pulleys.at(0).power,
              cubit.state().engineLoad / 1.34102, 1e-9);
  choose("actualBeltLength");
  expectEachFieldShowsWhatTheStateHolds(
      {{"actualBeltLength", "2000", [](const S& s) { return s.actualBeltLength; }}});
}

// A cleared load is never calculated as 0: the drive keeps the load the state holds, which the
// field shows again when a unit change refills it.
TEST_F(DriveDesignScreenTest, ClearedLoadIsNeverCalculatedAsZero) {
  open(DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"));
  confirmServiceFactor();
  auto power = [&] { return SessionTesting::driveCopy(provider).pulleys.at(0).power; };
  type("engineLoad", "");
  EXPECT_EQ(find<QLabel>("engineLoad_error")->text(), "Please enter Load*");
  EXPECT_FALSE(screen->isProceedEnabled());
  EXPECT_NEAR(power(), 10 / 1.34102, 1e-9);

  find<QLineEdit>("engineLoad")->clearFocus();
  auto* unit = find<QComboBox>("engineLoad_unit");
  unit->setCurrentIndex(unit->findText("kW"));
  emit unit->activated(unit->currentIndex());
  testing::drainEvents();
  EXPECT_EQ(find<QLineEdit>("engineLoad")->text(), formatDouble(cubit.state().engineLoad));
  EXPECT_NEAR(cubit.state().engineLoad, power(), 1e-9);
  EXPECT_TRUE(screen->isProceedEnabled());

  type("engineLoad", "0");
  EXPECT_EQ(find<QLabel>("engineLoad_error")->text(), "Rated power must be greater than 0.0");
  EXPECT_FALSE(screen->isProceedEnabled());
  EXPECT_NEAR(cubit.state().engineLoad, power(), 1e-9);
  EXPECT_GT(power(), 7);
}

}  // namespace
}  // namespace quorvel
