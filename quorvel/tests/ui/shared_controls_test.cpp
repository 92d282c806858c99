#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/custom_drop_down.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_switch.h"
#include "quorvel/shared/widgets/custom_text_form_field.h"
#include "quorvel/shared/widgets/empty_belt_result_widget.h"
#include "quorvel/shared/widgets/error_dialog.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"

namespace quorvel {
namespace {

using testing::click;
using testing::findByName;
using testing::typeInto;
using testing::waitUntil;

// A themed page to put controls on.
struct PageFixture : ::testing::Test {
  QWidget page;
  QVBoxLayout* column = new QVBoxLayout(&page);

  void SetUp() override {
    velmora::applyTheme(&page, velmora::makeAppTheme());
    page.resize(480, 600);
  }
  template <typename T>
  T* add(T* widget) {
    column->addWidget(widget);
    return widget;
  }
  void show() { testing::showAndSettle(&page); }
};

TEST_F(PageFixture, CustomTextFormFieldChecksEveryEditAndHidesTextOnlyWhenAsked) {
  auto* plain = add(new CustomTextFormField("First Name"));
  auto* secret = add(new CustomTextFormField("Password", true));
  show();

  EXPECT_EQ(plain->visibilityToggle(), nullptr);
  EXPECT_EQ(plain->lineEdit()->echoMode(), QLineEdit::Normal);
  typeInto(plain->lineEdit(), "   ");
  EXPECT_EQ(plain->errorText(), "Please enter First Name");
  typeInto(plain->lineEdit(), "Ann");
  EXPECT_FALSE(plain->hasError());
  typeInto(plain->lineEdit(), QString(200, 'x'));
  EXPECT_EQ(plain->text().size(), CustomTextFormField::kMaxLength);

  ASSERT_NE(secret->visibilityToggle(), nullptr);
  EXPECT_EQ(secret->lineEdit()->echoMode(), QLineEdit::Password);
  click(secret->visibilityToggle());
  EXPECT_EQ(secret->lineEdit()->echoMode(), QLineEdit::Normal);
  click(secret->visibilityToggle());
  EXPECT_TRUE(secret->isObscured());

  secret->setValidator([](const QString& text) -> std::optional<QString> {
    if (text.size() < 3) return QString("too short");
    return std::nullopt;
  });
  typeInto(secret->lineEdit(), "ab");
  EXPECT_EQ(secret->errorText(), "too short");
}

TEST_F(PageFixture, FloatingLabelFieldsFilterWhatIsTyped) {
  using Field = FloatingLabelTextFormField;
  auto* phone = add(new Field(
      {.labelText = "Phone Number", .keyboardType = Field::KeyboardType::phone, .maxLength = 15}));
  auto* international = add(new Field({.labelText = "Phone Number",
                                       .keyboardType = Field::KeyboardType::phone,
                                       .maxLength = 16,
                                       .allowLeadingPlus = true}));
  auto* name =
      add(new Field({.labelText = "First Name", .keyboardType = Field::KeyboardType::name}));
  auto* plain = add(new Field({.labelText = "Company Name"}));
  auto* drive = add(new Field({.labelText = "Drive Name", .maxLength = 150}));
  show();

  typeInto(phone->lineEdit(), "+49 (170) 12ab34-5678 9012 3456");
  EXPECT_EQ(phone->text(), "491701234567890");  // digits only, at most 15
  // The international prefix is kept where allowed, only in front.
  typeInto(international->lineEdit(), "+49 (170) 1+2");
  EXPECT_EQ(international->text(), "+4917012");
  international->lineEdit()->clear();
  international->setText("+441234567");  // a stored number is shown whole
  EXPECT_EQ(international->text(), "+441234567");
  international->lineEdit()->clear();
  typeInto(international->lineEdit(), "4+4");
  EXPECT_EQ(international->text(), "44");
  typeInto(name->lineEdit(), "Ann-Marie O'Neil 2nd");
  EXPECT_EQ(name->text(), "AnnMarie ONeil nd");
  name->lineEdit()->clear();
  name->lineEdit()->insert("Jo3e");  // pasted text goes through the same filter
  EXPECT_EQ(name->text(), "Joe");

  typeInto(plain->lineEdit(), QString(350, 'c'));
  EXPECT_EQ(plain->text().size(), Field::kDefaultMaxLength);
  typeInto(drive->lineEdit(), QString(200, 'd'));
  EXPECT_EQ(drive->text().size(), 150);

  // Without autovalidate the check runs only when the form asks.
  plain->lineEdit()->clear();
  typeInto(plain->lineEdit(), " ");
  EXPECT_FALSE(plain->hasError());
  EXPECT_FALSE(plain->validate());
  EXPECT_EQ(plain->errorText(), "Please enter Company Name");
}

TEST_F(PageFixture, FieldsScrollBackToTheStartWhenLeft) {
  auto* field = add(new FloatingLabelTextFormField({.labelText = "Company Name"}));
  auto* other = add(new FloatingLabelTextFormField({.labelText = "Designation"}));
  show();
  typeInto(field->lineEdit(), QString(120, 'w'));
  EXPECT_EQ(field->lineEdit()->cursorPosition(), 120);
  other->lineEdit()->setFocus();
  ASSERT_TRUE(waitUntil([&] { return !field->lineEdit()->hasFocus(); }));
  EXPECT_EQ(field->lineEdit()->cursorPosition(), 0);
}

TEST_F(PageFixture, DropDownShowsKnownValuesAndReportsChoices) {
  auto* units = add(new CustomDropDown(
      {.label = "Dimensions", .items = {"Inches", "Millimetre"}, .value = "Millimetre"}));
  auto* odd = add(
      new CustomDropDown({.label = "Odd", .items = {"Inches", "Furlongs"}, .value = "Furlongs"}));
  QString chosen;
  units->setOnChanged([&](const QString& value) { chosen = value; });
  show();

  EXPECT_EQ(units->comboBox()->currentText(), "Millimetre");
  EXPECT_EQ(odd->value(), "Furlongs");
  EXPECT_EQ(odd->comboBox()->currentText(), "");  // not among the nine known values
  for (const char* known : {"Inches", "Millimetre", "Newton", "Lbs", "Horsepower", "Kilowatts",
                            "English", "Spanish", "French"}) {
    EXPECT_EQ(CustomDropDown::getLocalisedText(known), known);
  }
  EXPECT_EQ(CustomDropDown::getLocalisedText("inches"), "");

  units->comboBox()->setFocus();
  QTest::keyClick(units->comboBox(), Qt::Key_Up);
  EXPECT_EQ(chosen, "Inches");
}

TEST_F(PageFixture, SwitchFlipsAndReportsTheNewPosition) {
  auto* toggle = add(new CustomSwitch(false));
  std::vector<bool> reported;
  toggle->setOnChanged([&](bool on) { reported.push_back(on); });
  show();
  EXPECT_EQ(toggle->size(), QSize(24, 18));
  click(toggle);
  click(toggle);
  click(toggle);
  EXPECT_EQ(reported, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(toggle->value());
}

TEST_F(PageFixture, ElevatedButtonColourFollowsIsEnabledAndNeedsACallback) {
  auto* button = add(new CustomElevatedButton("Save Changes"));
  show();
  EXPECT_FALSE(button->isEnabled());  // no callback: inert
  int presses = 0;
  button->setOnPressed([&] { ++presses; });
  button->setIsEnabled(false);
  EXPECT_EQ(button->fillColor(), velmora::QvelColors::standard()->greyPanel);
  click(button);
  EXPECT_EQ(presses, 1);  // isEnabled only chooses the colour
  button->setDisabledColor(QColor(Qt::blue));
  EXPECT_EQ(button->fillColor(), QColor(Qt::blue));
  button->setIsEnabled(true);
  EXPECT_EQ(button->fillColor(), QColor::fromRgba(0xFFFFA500));
}

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `over` drawn on `under`, as the screen shows it.
QColor composite(const QColor& over, const QColor& under) {
  const double a = over.alphaF();
  const auto mix = [a](double o, double u) { return o * a + u * (1 - a); };
  return QColor::fromRgbF(mix(over.redF(), under.redF()), mix(over.greenF(), under.greenF()),
                          mix(over.blueF(), under.blueF()));
}

TEST_F(PageFixture, ANotEnabledFilledButtonStillReadsAsAButton) {
  const auto colors = velmora::QvelColors::standard();
  struct Case {
    std::optional<QColor> disabledColor;
    QColor page;
  };
  // The default look on the light pages and dialogs, the design screen's dialog fill, and the
  // light grey of the black account panels.
  const Case cases[] = {{std::nullopt, colors->pageBackground},
                        {std::nullopt, colors->surfaceWhite},
                        {std::nullopt, colors->dialogBackground},
                        {colors->disabledFill, colors->pageBackground},
                        {QColor(0xDD, 0xDD, 0xDD), QColor(Qt::black)}};
  for (const Case& c : cases) {
    auto* button = add(new CustomElevatedButton("Proceed with Belt Selection"));
    button->setOnPressed([] {});
    button->setDisabledColor(c.disabledColor);
    button->setIsEnabled(false);
    const QColor fill = composite(button->fillColor(), c.page);
    SCOPED_TRACE(fill.name().toStdString() + " on " + c.page.name().toStdString());
    EXPECT_GE(contrast(composite(button->textColor(), fill), fill), 4.5) << "label";
    EXPECT_GE(contrast(fill, c.page), 1.2) << "the button's shape on the page";
  }
}

TEST_F(PageFixture, ErrorDialogButtonsAndKeys) {
  show();
  int oks = 0;
  QPointer<ErrorDialog> error =
      new ErrorDialog({.message = "Something went wrong", .onOk = [&] { ++oks; }}, &page);
  error->open();
  EXPECT_EQ(findByName<QLabel>(error, "error_title_label")->text(), "Error");
  EXPECT_NE(findByName<QLabel>(error, "error_icon"), nullptr);
  auto* shortMessage = findByName<QLabel>(error, "text_error_message");
  EXPECT_EQ(shortMessage->text(), "Something went wrong");
  EXPECT_TRUE(shortMessage->alignment() & Qt::AlignHCenter) << "one line stands centred";
  EXPECT_EQ(error->findChild<QWidget*>("text_cancel_button"), nullptr);
  EXPECT_EQ(error->findChild<QWidget*>("warning_title_label"), nullptr);
  click(findByName<QPushButton>(error, "text_ok_button"));
  EXPECT_FALSE(error->isVisible());
  EXPECT_EQ(error->result(), QDialog::Accepted);
  EXPECT_EQ(oks, 1);

  QPointer<ErrorDialog> warning = new ErrorDialog(
      {.message = "The belt length is special.", .onOk = [&] { ++oks; }, .isWarning = true}, &page);
  warning->open();
  EXPECT_EQ(findByName<QLabel>(warning, "warning_title_label")->text(), "Warning");
  ErrorDialog longer({.message = "The pulleys collide at this centre distance. Do you want to "
                                 "keep the design with the colliding pulleys?",
                      .isWarning = true},
                     &page);
  EXPECT_TRUE(findByName<QLabel>(&longer, "text_error_message")->alignment() & Qt::AlignJustify)
      << "several lines are justified";
  EXPECT_NE(findByName<QLabel>(warning, "warning_icon"), nullptr);
  click(findByName<QPushButton>(warning, "text_cancel_button"));
  EXPECT_FALSE(warning->isVisible());
  EXPECT_EQ(warning->result(), QDialog::Rejected);
  EXPECT_EQ(oks, 1);  // Cancel does not run onOk
}

TEST_F(PageFixture, ErrorDialogTakesEnterForOkAndEscapeForClosing) {
  show();
  struct Case {
    bool isWarning;
    Qt::Key key;
    const char* focused;  // the button a person tabbed to first; none when null
    QDialog::DialogCode result;
    int oks;
  };
  const Case cases[] = {
      {false, Qt::Key_Return, nullptr, QDialog::Accepted, 1},
      {false, Qt::Key_Enter, nullptr, QDialog::Accepted, 1},
      {false, Qt::Key_Escape, nullptr, QDialog::Rejected, 0},
      // Cancel comes first in the tab order, yet OK is what Enter presses on opening.
      {true, Qt::Key_Return, nullptr, QDialog::Accepted, 1},
      {true, Qt::Key_Escape, nullptr, QDialog::Rejected, 0},
      {true, Qt::Key_Return, "text_cancel_button", QDialog::Rejected, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "warning " << c.isWarning << " key " << c.key);
    int oks = 0;
    ErrorDialog dialog(
        {.message = "Something went wrong", .onOk = [&] { ++oks; }, .isWarning = c.isWarning},
        &page);
    dialog.open();
    EXPECT_TRUE(findByName<QPushButton>(&dialog, "text_ok_button")->isDefault());
    if (c.focused) findByName<QWidget>(&dialog, c.focused)->setFocus();
    testing::pressKey(&dialog, c.key);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), c.result);
    EXPECT_EQ(oks, c.oks);
  }
}

TEST(SharedControlsWithoutThemeTest, BuildWithTheirFallbacks) {
  QWidget bare;
  auto* column = new QVBoxLayout(&bare);
  column->addWidget(new CustomTextFormField("Email"));
  column->addWidget(new FloatingLabelTextFormField({.labelText = "Phone"}));
  column->addWidget(
      new CustomDropDown({.label = "Power", .items = {"Kilowatts"}, .value = "Kilowatts"}));
  column->addWidget(new CustomSwitch(true));
  auto* button = new CustomElevatedButton("OK");
  button->setIsEnabled(false);
  column->addWidget(button);
  testing::showAndSettle(&bare);
  EXPECT_EQ(button->fillColor(), QColor(0, 0, 0, 31));
  EXPECT_FALSE(bare.grab().isNull());
}

// The empty panels of belt selection and the results draw their picture from the one asset
// folder the application sets at start-up.
TEST_F(PageFixture, EmptyResultPanelDrawsItsPictureFromTheApplicationsAssetFolder) {
  setAssetFolder(QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/..")));
  auto* empty = add(new EmptyBeltResultWidget(false));
  show();
  auto* picture = empty->findChild<QLabel*>(QStringLiteral("no_result_picture"));
  ASSERT_NE(picture, nullptr);
  const QImage image = picture->pixmap().toImage();
  ASSERT_FALSE(image.isNull());
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  EXPECT_GT(drawn, image.width() * image.height() / 20);
}

}  // namespace
}  // namespace quorvel
