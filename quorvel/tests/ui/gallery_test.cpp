// Renders every shared control offscreen with the application's theme and fonts, fails on any
// Qt warning, and leaves PNGs in the grab folder for a manual look.

#include <gtest/gtest.h>

#include <QDir>
#include <QGridLayout>
#include <QLabel>

#include "quorvel/shared/state/loader_manager.h"
#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/busy_overlay.h"
#include "quorvel/shared/widgets/custom_check_box.h"
#include "quorvel/shared/widgets/custom_drop_down.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_iconed_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/custom_radio_button.h"
#include "quorvel/shared/widgets/custom_switch.h"
#include "quorvel/shared/widgets/custom_text_form_field.h"
#include "quorvel/shared/widgets/error_dialog.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/theme_fonts.h"

namespace quorvel {
namespace {

// Builds a two-column page with rows 0 to 7 in use. The controls are made without a parent and get
// one when a layout that belongs to a widget takes them in, so the page ends up owning them. The
// page itself is returned with no parent, and the caller has to hand it to an owner.
QWidget* galleryPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setHorizontalSpacing(24);

  auto* enabled = new CustomElevatedButton("Save Changes");
  enabled->setOnPressed([] {});
  // Register gets the same empty callback as Save Changes, so apart from the label the two differ
  // only in the enabled flag.
  auto* disabled = new CustomElevatedButton("Register");
  disabled->setOnPressed([] {});
  disabled->setIsEnabled(false);
  auto* outlined = new CustomOutlinedButton("Back");
  outlined->setOnPressed([] {});
  auto* outlinedOff = new CustomOutlinedButton("Back");
  outlinedOff->setIsEnabled(false);
  auto* iconed = new CustomIconedButton(
      {.icon = appIcon(AppIcon::openInNew, Qt::black, 20), .label = "Open", .showBorder = true});
  iconed->setOnPressed([] {});
  grid->addWidget(enabled, 0, 0);
  grid->addWidget(disabled, 0, 1);
  grid->addWidget(outlined, 1, 0);
  grid->addWidget(outlinedOff, 1, 1);
  grid->addWidget(iconed, 2, 0);
  // A grid cell takes one widget here, so both switches sit in a wrapper with a row layout of its
  // own. The stretch at the end takes the spare width and keeps them together at the left.
  auto* switches = new QWidget;
  auto* switchRow = new QHBoxLayout(switches);
  switchRow->addWidget(new CustomSwitch(false));
  switchRow->addWidget(new CustomSwitch(true));
  switchRow->addStretch();
  grid->addWidget(switches, 2, 1);

  auto* email = new CustomTextFormField("Email");
  email->setText("jane.doe@example.com");
  auto* password = new CustomTextFormField("Password", true);
  password->setText("Secret#2024x");
  auto* empty = new CustomTextFormField("Confirm Password", true);
  // The check runs while the field has no text, so the picture shows the field as it looks after
  // validating empty input.
  empty->validate();
  auto* first = new FloatingLabelTextFormField(
      {.hintText = "Enter your first name", .labelText = "First Name", .initialValue = "Ann"});
  auto* phone = new FloatingLabelTextFormField(
      {.labelText = "Phone Number",
       .keyboardType = FloatingLabelTextFormField::KeyboardType::phone,
       .maxLength = 15});
  auto* readOnly = new FloatingLabelTextFormField(
      {.labelText = "Email Address", .initialValue = "ja****@example.com", .enabled = false});
  grid->addWidget(email, 3, 0);
  grid->addWidget(first, 3, 1);
  grid->addWidget(password, 4, 0);
  grid->addWidget(phone, 4, 1);
  grid->addWidget(empty, 5, 0);
  grid->addWidget(readOnly, 5, 1);
  grid->addWidget(
      new CustomDropDown(
          {.label = "Dimensions", .items = {"Inches", "Millimetre"}, .value = "Inches"}),
      6, 0);
  grid->addWidget(
      new CustomDropDown(
          {.label = "Power", .items = {"Horsepower", "Kilowatts"}, .value = "Kilowatts"}),
      6, 1);
  // Marks: off, on, and on but disabled; the radios in a group of their own.
  auto* checks = new QWidget;
  auto* checkRow = new QHBoxLayout(checks);
  auto* radios = new QWidget;
  auto* radioRow = new QHBoxLayout(radios);
  for (int i = 0; i < 3; ++i) {
    auto* check = new CustomCheckBox(QStringLiteral("Flanged"));
    check->setChecked(i > 0);
    check->setEnabled(i < 2);
    checkRow->addWidget(check);
    auto* radio = new CustomRadioButton(QStringLiteral("Center Distance"));
    // Radio buttons under one parent exclude each other by default, which does not fit a row where
    // the buttons for i = 1 and i = 2 are both checked.
    radio->setAutoExclusive(false);
    radio->setChecked(i > 0);
    radio->setEnabled(i < 2);
    radioRow->addWidget(radio);
  }
  checkRow->addStretch();
  radioRow->addStretch();
  grid->addWidget(checks, 7, 0);
  grid->addWidget(radios, 7, 1);
  // Row 8 holds nothing. It takes the spare height of the window, so the rows above stay packed at
  // the top.
  grid->setRowStretch(8, 1);
  return page;
}

// The collector is made first, so a warning raised while fonts load, controls are built or a
// picture is taken still counts at the end. One host window serves the whole test, and each stage
// puts something new on it and leaves a PNG.
TEST(GalleryTest, EverySharedControlRendersWithoutWarnings) {
  testing::WarningCollector warnings;
  const QString assets = QStringLiteral(QV_TEST_ASSET_DIR);
  velmora::registerThemeFonts({assets + "/fonts"});
  // Without the theme's fonts the pictures would show some fallback font, so the test stops here
  // before it builds any control.
  ASSERT_TRUE(velmora::themeFontsAvailable());
  const QString folder = testing::grabFolder();

  // Declared before the host, the manager is destroyed after it, so it outlives the overlay that
  // was built with its key.
  ToastManager toasts;
  auto* toastOverlay = new ToastOverlay(galleryPage(), toasts.overlayKey());
  BusyOverlayHost host(toastOverlay);
  velmora::applyTheme(&host, velmora::makeAppTheme());
  host.resize(900, 760);
  testing::showAndSettle(&host);
  EXPECT_TRUE(testing::grabToPng(&host, folder + "/gallery_controls.png"));  // nothing on top

  toasts.showSuccess("Record updated successfully", "Update");
  // The wait needs an entry that exists and whose top edge is not above its parent's, so the
  // picture does not catch it cut off at the top. It is an ASSERT because later steps dereference
  // the current entry.
  ASSERT_TRUE(
      testing::waitUntil([&] { return toasts.currentEntry() && toasts.currentEntry()->y() >= 0; }));
  EXPECT_TRUE(testing::grabToPng(&host, folder + "/gallery.png"));

  const struct {
    AlertType type;
    const char* name;
  } alerts[] = {
      {AlertType::info, "info"}, {AlertType::warning, "warning"}, {AlertType::error, "error"}};
  for (const auto& alert : alerts) {
    toasts.showAlert(alert.type, std::chrono::seconds(5),
                     "No internet connection. Please try logging out again when you're back "
                     "online.",
                     "Logout");
    ASSERT_TRUE(testing::waitUntil(
        [&] { return toasts.currentEntry() && toasts.currentEntry()->y() >= 0; }));
    // Only the entry is grabbed here, not the whole host, with one file for each type, such as
    // toast_info.png.
    EXPECT_TRUE(testing::grabToPng(toasts.currentEntry(),
                                   folder + "/toast_" + QString::fromLatin1(alert.name) + ".png"));
  }
  // The message names a file that the test does not create; the path passed with it is just the
  // system's temporary folder.
  toasts.showToast(QDir::tempPath(), "File drive_layout.pdf has been downloaded");
  ASSERT_TRUE(
      testing::waitUntil([&] { return toasts.currentEntry() && toasts.currentEntry()->y() >= 0; }));
  EXPECT_TRUE(testing::grabToPng(toasts.currentEntry(), folder + "/toast_file.png"));

  LoaderManager loader;
  // The host is attached before show(), so it is already bound to the loader when the busy state
  // starts. hide() ends that state before the dialogs open.
  host.attachTo(loader);
  loader.show();
  EXPECT_TRUE(testing::grabToPng(&host, folder + "/busy.png"));
  loader.hide();

  // The dialog lives on the stack although the host is its parent. That works because it is
  // declared after the host and so is destroyed first; the other way round the host would delete
  // an object it did not allocate. show() returns at once, where exec() would block before the
  // grab.
  ErrorDialog error({.message = "Something went wrong"}, &host);
  error.show();
  EXPECT_TRUE(testing::grabToPng(&error, folder + "/error_dialog.png"));
  error.close();
  ErrorDialog warning({.message = "The pulleys collide at this centre distance. Do you want to "
                                  "keep the design?",
                       .padding = QMargins(40, 48, 40, 48),
                       .isWarning = true},
                      &host);
  warning.show();
  EXPECT_TRUE(testing::grabToPng(&warning, folder + "/warning_dialog.png"));
  warning.close();

  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list. Warnings raised later, while the locals are destroyed, are not checked.
  EXPECT_TRUE(warnings.warnings().empty()) << warnings.warnings().front();
}

}  // namespace
}  // namespace quorvel
