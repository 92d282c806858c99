// The account screens in the whole application, driven as a person would against the service
// emulator: registration with the mailed code, sign-in, the consent and profile gate, the
// unverified sign-in, the forgotten and the changed password. Grabs of every screen and dialog
// go to the grab folder for a look.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>
#include <algorithm>
#include <map>
#include <mutex>

#include "core/fake_platform_channels.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/app/widgets/app_view.h"
#include "quorvel/authentication/widgets/forgot_password_dialog.h"
#include "quorvel/authentication/widgets/login_screen.h"
#include "quorvel/cookie_consent/widgets/cookie_consent_dialog.h"
#include "quorvel/layouts/widgets/main_layout_view.h"
#include "quorvel/profile/widgets/change_password_dialog.h"
#include "quorvel/profile/widgets/profile_creation_dialog.h"
#include "quorvel/profile/widgets/profile_photo.h"
#include "quorvel/profile/widgets/profile_screen.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/outlined_text_field.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shared/widgets/toast_notification.h"
#include "quorvel/user/widgets/verify_account.h"
#include "service_emulator/testing/emulator_process.h"
#include "support/ui_harness.h"
#include "ui/focus_marks.h"
#include "ui/shell/running_app.h"
#include "velmora_ui/theme/theme_fonts.h"
#include "vyrd/configuration/configuration.h"

namespace quorvel {
namespace {

using testing::click;
using testing::FakePlatformChannels;
using testing::grabFolder;
using testing::grabToPng;
using testing::typeInto;
using testing::waitUntil;

constexpr const char* kPassword = "Str0ng#Passw0rd";
constexpr const char* kNewPassword = "N3w#Passw0rdX";

using HostChannels = testing::MemoryHostChannels;

// Runs `work` on a worker thread (the secure store answers blocking calls only there) while
// the UI thread keeps serving the store's channel.
template <typename F>
auto offUi(F work) {
  // `work` is moved to the worker, but what it captures by reference stays in the test: the test
  // has to keep those objects alive until the result is in.
  auto future = QtConcurrent::run(std::move(work));
  EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, 60000));
  // result() blocks the calling thread, so it is read after the wait. Called straight away, it
  // would stop the UI thread from serving the channel that the work may be waiting on.
  return future.result();
}

// Each test gets an emulator process, host channels and an application of its own. SetUp builds
// the application without a window and start() shows it, which leaves a test room to register
// users or count mails in between. The mailed codes are read from the emulator's outbox, and what
// the application stored is read back from `channels`.
class AccountScreensTest : public ::testing::Test, public testing::RunningAppDriver {
 protected:
  void SetUp() override {
    // The asset folder is the parent of the test's asset directory: with that at /src/assets, the
    // path "/src/assets/.." is cleaned to "/src".
    setAssetFolder(QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/..")));
    velmora::registerThemeFonts({QStringLiteral(QV_TEST_ASSET_DIR "/fonts")});
    // The stored entries are seeded before the application state is made and initialised over the
    // same channels, so it finds them from its first read.
    testing::seedFirstStart(channels.entries);
    // The application's usage-event logger; outside production it prints what it is told.
    AppEventsLogger::Dependencies loggerParts;
    // The callback and logged() share `eventLines` under one mutex, so a line printed from a
    // worker thread cannot disturb a search running on the UI thread.
    loggerParts.console = [this](const std::string& line) {
      std::lock_guard lock(eventLinesMutex);
      eventLines.push_back(line);
    };
    auto logger = std::make_shared<AppEventsLogger>(std::move(loggerParts));
    // Waits until the logger is ready before the application state receives it, so that no event
    // is sent to a logger still being initialised.
    logger->initialize(false).waitForFinished();
    appState = testing::makeEmulatorAppState(emulator, channels, QV_SAMPLE_ASSET_DIR, logger);
    appState->init();
    // The account screens, without the drive history and saving.
    appState->leaveOutOfScreens({{"DriveHistoryCubit", "DriveHistoryRepo", "BeltResultRepo"}});
  }

  // Runs after a failed ASSERT in the test body as well. `view` may still be null then, since some
  // tests assert before they call start().
  void TearDown() override { closeApp(view, appState); }

  void start(const QString& location = "/") {
    // The view refers to the application state and the channels of the fixture, so both have to
    // exist before it and outlive it. The size is set before the view is shown, which gives the
    // first layout the 1280 by 860 that the grabs are taken at.
    view = std::make_unique<AppView>(*appState, channels, location);
    view->resize(1280, 860);
    testing::showAndSettle(view.get());
  }

  // Saves a picture as accounts/<name>.png below the grab folder. A null widget fails the test but
  // ends this helper only, so callers check the widgets they go on to use.
  void grab(const QString& name, QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(grabToPng(widget, grabFolder() + "/accounts/" + name + ".png"));
  }
  QString route() const { return view->appRouter().currentLocation(); }

  // Makes an account that can sign in, straight through the user manager and without the screens:
  // creates it with kPassword, takes the mailed code from the emulator and verifies it. The tests
  // call it before start(). Its ASSERTs leave this helper alone, so an account that could not be
  // made shows up again as a sign-in that leads nowhere.
  void registerVerified(const std::string& email) {
    auto& users = appState->vyrd().userManager();
    users.create({email, "1700000000000", "+10000000000", kPassword, "en-US"});
    // Creating the account is what mails the code, so the lookup comes after it. An empty result
    // means that no such mail arrived, and the next line stops before it is dereferenced.
    auto code = emulator.latestCode(email, "verification");
    ASSERT_TRUE(code);
    ASSERT_EQ(users.verify({email, *code}).message, "success");
  }

  // Ends with the press and does not wait for the answer. What follows depends on the account: the
  // consent dialog, the unverified-user dialog or the dashboard, so each caller waits for the one
  // it expects.
  void signInThroughScreen(const QString& email, const QString& password) {
    type("login_email_form_field", email);
    type("login_password_form_field", password);
    press("login_button");
  }

  // Signs in on the sign-in screen, accepts the cookies and completes the profile.
  void signInThroughTheGate(const QString& email, const QString& first) {
    // The qualified name is needed: this method hides the driver's method of the same name. It
    // fills in the view, kPassword and the last name "Tester", so the account must have been
    // registered with kPassword.
    RunningAppDriver::signInThroughTheGate(*view, email, kPassword, first, "Tester");
  }

  // Whether the application's logger printed a line starting with `start`.
  bool logged(const std::string& start) {
    std::lock_guard lock(eventLinesMutex);
    // rfind with position 0 can match at the very start of the line and nowhere else, which makes
    // it a prefix test. "Event : " matches "Event : login_in" but not "User Id store offline Event
    // : ", where the same words stand further on.
    return std::any_of(eventLines.begin(), eventLines.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
  }

  // Members are destroyed from last to first: the view, the application state, the channels, the
  // emulator, and at the end the lines and their mutex. Each one is used by those declared after
  // it, and the logger's callback writes into `eventLines`, so the order of these declarations
  // matters.
  std::mutex eventLinesMutex;
  std::vector<std::string> eventLines;
  qv_testing::EmulatorProcess emulator;
  HostChannels channels;
  std::unique_ptr<AppState> appState;
  std::unique_ptr<AppView> view;
};

// Takes one new account the whole way in, through the screens alone. At the end it looks beyond
// the widgets, at the profile the service returns and at the stored catalogue key, so a gate that
// closes without saving anything fails too.
TEST_F(AccountScreensTest, RegisterVerifySignInConsentAndProfileLeadToTheDashboard) {
  start();
  ASSERT_TRUE(waitUntil([&] { return find("login_screen") != nullptr; }));
  grab("login_screen", view.get());
  press("register_link");
  ASSERT_NE(waitFor("registration_screen"), nullptr);
  type("email_form_field", "New.User@example.com");
  type("password_form_field", kPassword);
  type("confirm_password_form_field", kPassword);
  grab("registration_screen", view.get());
  press("register_button");

  auto* success = waitFor<QDialog>("registration_success_dialog");
  ASSERT_NE(success, nullptr);
  grab("registration_success_dialog", success);
  // Both the success dialog and the verification dialog have a control named text_verify_email. It
  // is therefore looked up below the dialog in hand; a search from the window could find the other
  // one.
  click(success->findChild<QWidget*>("text_verify_email"));
  auto* verify = waitFor<VerifyAccount>("verify_account_dialog");
  ASSERT_NE(verify, nullptr);
  // The address went to the service in lower case; its code comes from the outbox.
  const auto code = emulator.latestCode("new.user@example.com", "verification");
  ASSERT_TRUE(code);
  type("text_field_verficaition_code", QString::fromStdString(*code));
  grab("verify_account_dialog", verify);
  press("verify_button");
  // Waits on the bloc's result, which arrives after the press; the grab and the click on the way
  // back need the dialog in its success state.
  ASSERT_TRUE(waitUntil([&] { return verify->bloc().state().verificationResult == "success"; }));
  grab("verify_account_success", verify);
  click(verify->findChild<QWidget*>("text_verify_email"));
  ASSERT_TRUE(waitUntil([&] { return route() == "/"; }));

  signInThroughScreen("new.user@example.com", kPassword);
  // The registration, the sign-in and the signed-in user's id went to the application's logger
  // (kept offline: this logger has no connection to report to).
  EXPECT_TRUE(waitUntil([&] {
    // The three lines are awaited together, so the order in which they are printed does not
    // matter.
    return logged("Event : user_registered") && logged("Event : login_in") &&
           logged("User Id store offline Event : ");
  }));
  auto* consent = waitFor<CookieConsentDialog>("cookie_consent_dialog");
  ASSERT_NE(consent, nullptr);
  grab("cookie_consent_dialog", consent);
  press("settings_button");
  grab("cookie_consent_settings", consent);
  press("accept_all_button");

  auto* creation = waitFor<ProfileCreationDialog>("profile_creation_dialog");
  ASSERT_NE(creation, nullptr);
  grab("profile_creation_dialog", creation);
  auto* save = creation->findChild<SpinnerButton*>("save_and_continue_button");
  // Without a name the button must refuse to act. It is asked again after both names are typed,
  // through a wait, because the button may follow the fields with a delay.
  EXPECT_FALSE(save->canAct());
  type("first_name_field", "Ada");
  type("last_name_field", "Lovelace");
  ASSERT_TRUE(waitUntil([&] { return save->canAct(); }));
  click(save);
  // The dialog closes once the save has been answered, so its absence is awaited before the route
  // and the profile state are read.
  ASSERT_TRUE(waitUntil([&] { return find("profile_creation_dialog") == nullptr; }));
  EXPECT_EQ(route(), "/dashboard");
  EXPECT_EQ(appState->profileBloc().state().isProfileCompleted, true);
  // Consent and profile are on record at the service.
  ProfileRepo& profiles = appState->profileRepoProvider();
  // A blocking read, so it runs through offUi while the UI thread stays free. Success is asserted
  // because the next line dereferences the response.
  ASSERT_EQ(offUi([&profiles] { return profiles.fetchUserProfile(); }), vyrd::ApiResult::success);
  EXPECT_EQ(profiles.profileResponse->value("firstName"), "Ada");
  // The catalogue key came with the sign-in.
  EXPECT_FALSE(channels.stored("ec").empty());
  grab("dashboard_after_gate", view.get());
}

TEST_F(AccountScreensTest, UnverifiedSignInOffersANewCodeAndTheWayBack) {
  appState->vyrd().userManager().create(
      {"late@example.com", "1700000000000", "+10000000000", kPassword, "en-US"});
  // Creating the account has already mailed a code, so finding a mail would prove nothing. The new
  // code is recognised by the outbox growing past this count: with 1 mail here, the wait below
  // ends at 2.
  const std::size_t mailsBefore = emulator.outbox("late@example.com").size();
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  signInThroughScreen("late@example.com", kPassword);
  auto* dialog = waitFor<QDialog>("unverified_user_dialog");
  ASSERT_NE(dialog, nullptr);
  grab("unverified_user_dialog", dialog);
  press("button_verify");
  auto* verify = waitFor<VerifyAccount>("verify_account_dialog");
  ASSERT_NE(verify, nullptr);
  // A new code was mailed.
  ASSERT_TRUE(waitUntil([&] { return emulator.outbox("late@example.com").size() > mailsBefore; }));
  // A wrong code reads as incorrect; the dialog can still be left.
  type("text_field_verficaition_code", "000000");
  press("verify_button");
  // Looked up below this dialog and kept, because the error is shown on the field itself when the
  // service has refused the code.
  auto* field = verify->findChild<OutlinedTextField*>("text_field_verficaition_code");
  ASSERT_TRUE(waitUntil([&] { return field->hasError(); }));
  EXPECT_EQ(field->errorText(), "The code you entered is incorrect. Please try again.");
  grab("verify_account_wrong_code", verify);
  press("back_to_login_button");
  // The dialog must be gone and the route back at the sign-in page: leaving an unfinished
  // verification must not let the user in.
  ASSERT_TRUE(waitUntil([&] { return find("verify_account_dialog") == nullptr; }));
  EXPECT_EQ(route(), "/");
}

TEST_F(AccountScreensTest, EveryTextOfTheAccountPagesIsInTheThemesFaces) {
  start();
  for (const char* page : {"login_screen", "registration_screen"}) {
    SCOPED_TRACE(page);
    // The registration page is reached by the link on the sign-in page, so the order of the two
    // names in the loop matters.
    if (QString(page) == "registration_screen") press("register_link");
    QWidget* screen = waitFor(page);
    ASSERT_NE(screen, nullptr);
    int texts = 0;
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
      // Labels, buttons and line edits count as text. Hidden ones are skipped, since they may
      // belong to a state the page is not in.
      const bool hasText = qobject_cast<QLabel*>(widget) ||
                           qobject_cast<QAbstractButton*>(widget) ||
                           qobject_cast<QLineEdit*>(widget);
      if (!hasText || !widget->isVisible()) continue;
      ++texts;
      // QFontInfo tells the face that is really drawn, where the widget's own font tells the one
      // asked for. A family that failed to load and was substituted therefore shows up here.
      const QString family = QFontInfo(widget->font()).family();
      EXPECT_TRUE(family == "Nunito Sans" || family == "Roboto")
          << widget->objectName().toStdString() << " " << widget->metaObject()->className()
          << " draws in " << family.toStdString();
    }
    // Keeps the loop from passing on a page where it found next to nothing: at least six visible
    // texts must have been checked.
    EXPECT_GT(texts, 5);
  }
}

TEST_F(AccountScreensTest, EnterSignsInAndPressesEachDialogsPrimaryButton) {
  registerVerified("enter@example.com");
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  type("login_email_form_field", "enter@example.com");
  type("login_password_form_field", kPassword);
  // The button is not touched: pressKey sends Return to the widget that has the focus, so the form
  // itself has to turn the key into a sign-in.
  testing::pressKey(view.get(), Qt::Key_Return);
  auto* consent = waitFor<CookieConsentDialog>("cookie_consent_dialog");
  ASSERT_NE(consent, nullptr);
  // The dialog is a window of its own, so the key is sent to it and not to the view behind it.
  testing::pressKey(consent, Qt::Key_Return);  // "Accept All"
  EXPECT_NE(waitFor("profile_creation_dialog"), nullptr);
}

// Each Tab stop of the sign-in page shows its focus on the black panel (pictures in /tmp/uilook).
TEST_F(AccountScreensTest, EveryTabStopOfTheSignInPageShowsItsFocus) {
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  auto* password = testing::findByName<QWidget>(view.get(), "login_password_form_field");
  ASSERT_NE(password, nullptr);
  const struct {
    const char* name;
    QWidget* control;
  } controls[] = {
      {"email", testing::findByName<QWidget>(view.get(), "login_email_form_field")},
      {"password", password},
      {"show_password_eye", testing::findByName<QWidget>(password, "toggle_obscure_text")},
      {"remember_me", testing::findByName<QWidget>(view.get(), "remember_me_switch")},
      {"forgot_password", testing::findByName<QWidget>(view.get(), "forgot_password_link")},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.control, nullptr);
    QWidget* control = c.control;
    // The focus is dropped first, so that the mark cannot be on the control before the look
    // begins. Setting the focus on a widget that already has it changes nothing, and there would
    // be no difference to see.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    // The callback gives the focus while the look is under way. Its reason is Tab, so a control
    // that marks its focus for keyboard users alone is judged by that mark.
    const testing::FocusMarkLook look =
        testing::lookAtFocusMark(control, QString("sign_in_") + c.name,
                                 [control] { control->setFocus(Qt::TabFocusReason); });
    // hasFocus() follows a focus proxy, so a field that hands the focus to its inner editor counts
    // as focused.
    EXPECT_TRUE(control->hasFocus());
    EXPECT_TRUE(look.visible()) << look.strongPixels << " of " << look.needed << "; see "
                                << look.picture.toStdString();
  }
}

// Enter on the "Remember me" switch signs in, as it does from the fields.
TEST_F(AccountScreensTest, EnterOnTheRememberMeSwitchSignsIn) {
  registerVerified("switch@example.com");
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  type("login_email_form_field", "switch@example.com");
  type("login_password_form_field", kPassword);
  auto* remember = testing::findByName<QWidget>(view.get(), "remember_me_switch");
  ASSERT_NE(remember, nullptr);
  remember->setFocus(Qt::TabFocusReason);
  // The key goes straight to the switch, so neither the fields nor the button can be what starts
  // the sign-in.
  QTest::keyClick(remember, Qt::Key_Return);
  // The account is new and has not answered the consent question, so this dialog is the sign that
  // the sign-in went through.
  EXPECT_NE(waitFor<CookieConsentDialog>("cookie_consent_dialog"), nullptr);
}

TEST_F(AccountScreensTest, ResendCodeMailsOneCodePerPress) {
  appState->vyrd().userManager().create(
      {"twice@example.com", "1700000000000", "+10000000000", kPassword, "en-US"});
  // Counted before the dialog opens, because opening it mails a code by itself. That mail must
  // have arrived before the presses are counted.
  const std::size_t mailsBefore = emulator.outbox("twice@example.com").size();
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  signInThroughScreen("twice@example.com", kPassword);
  press("button_verify");
  auto* verify = waitFor<VerifyAccount>("verify_account_dialog");
  ASSERT_NE(verify, nullptr);
  // Opening the dialog asked for a code through the application's holder.
  ASSERT_TRUE(waitUntil([&] { return emulator.outbox("twice@example.com").size() > mailsBefore; }));
  // The request made on opening runs in the application's registration bloc, not in the dialog's
  // own. It has to be finished, or its mail could be counted as one from the link.
  ASSERT_TRUE(waitUntil([&] { return !appState->registrationBloc().isBusy(); }));
  // The second baseline, with the mail sent on opening included. From 2 mails here the test
  // expects exactly 3 after both presses; a fourth would mean that the second press had sent a
  // request too.
  const std::size_t mails = emulator.outbox("twice@example.com").size();

  auto* link = verify->findChild<QWidget*>("resend_code_link");
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(link->isVisible());
  click(link);
  // Checked without a wait in between: the link must vanish within the click itself, or a quick
  // second press would still find it.
  EXPECT_FALSE(link->isVisible()) << "the link stays while its request runs";
  click(link);  // a second press before the answer came
  ASSERT_TRUE(waitUntil([&] { return !verify->bloc().isBusy(); }));
  EXPECT_EQ(emulator.outbox("twice@example.com").size(), mails + 1);
  // isHidden() holds when the line itself was hidden. !isVisible() would hold as well if just a
  // parent of it were out of sight, and would prove less.
  EXPECT_TRUE(verify->findChild<QWidget*>("resend_line")->isHidden());
}

// At 1280x720 the registration page's last lines are reached by scrolling, and shown whole
// once it is scrolled to its end.
TEST_F(AccountScreensTest, TheRegistrationPagesLastLinesAreShownWholeAtItsEnd) {
  start();
  // start() has shown the view at a height of 860, so the smaller size is set after it and before
  // the page under test is opened.
  view->resize(1280, 720);
  ASSERT_NE(waitFor("login_screen"), nullptr);
  press("register_link");
  auto* screen = waitFor("registration_screen");
  ASSERT_NE(screen, nullptr);
  // The geometry read below is right only once the new page has been laid out at this size, so the
  // pending events are run first, and again after the scrolling.
  testing::drainEvents();
  auto* panel = screen->findChild<QWidget*>("account_panel");
  ASSERT_NE(panel, nullptr);
  QScrollArea* scroll = nullptr;
  // Climbs from the panel through its parents to the nearest scroll area. The area keeps its
  // content below its viewport, so it is not the panel's direct parent.
  for (QWidget* w = panel->parentWidget(); w && !scroll; w = w->parentWidget()) {
    scroll = qobject_cast<QScrollArea*>(w);
  }
  ASSERT_NE(scroll, nullptr);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  testing::drainEvents();
  grab("registration_scrolled_720", view.get());
  const QRect viewport(QPoint(0, 0), scroll->viewport()->size());
  for (const char* name : {"terms_of_use_link", "privacy_notice_link", "all_rights_reserved"}) {
    auto* line = screen->findChild<QWidget*>(name);
    ASSERT_NE(line, nullptr) << name;
    const QRect shown(line->mapTo(scroll->viewport(), QPoint(0, 0)), line->size());
    EXPECT_TRUE(viewport.contains(shown))
        << name << " at " << shown.y() << "+" << shown.height() << " in " << viewport.height();
  }
}

TEST_F(AccountScreensTest, AFreshRegistrationPageShowsNoErrorsOfAnEarlierAttempt) {
  // The address belongs to a finished account, so the registration below is refused by the service
  // and not by the form's own checks.
  registerVerified("taken@example.com");
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  press("register_link");
  ASSERT_NE(waitFor("registration_screen"), nullptr);
  type("email_form_field", "taken@example.com");
  type("password_form_field", kPassword);
  type("confirm_password_form_field", kPassword);
  press("register_button");
  auto* email = waitFor<OutlinedTextField>("email_form_field");
  ASSERT_NE(email, nullptr);
  ASSERT_TRUE(waitUntil(
      [&] { return email->errorText() == "An user with the same email address already exists."; }));

  press("login_link");
  // Both conditions are needed: the route can change while the old page still exists, and waitFor
  // would then return the old page with its errors in place of a new one.
  ASSERT_TRUE(waitUntil([&] { return route() == "/" && find("registration_screen") == nullptr; }));
  press("register_link");
  auto* screen = waitFor("registration_screen");
  ASSERT_NE(screen, nullptr);
  for (const char* name :
       {"email_form_field", "password_form_field", "confirm_password_form_field"}) {
    SCOPED_TRACE(name);
    auto* field = screen->findChild<OutlinedTextField*>(name);
    ASSERT_NE(field, nullptr);
    // The typed texts must be gone as well as the errors: the new page starts empty, including its
    // password fields.
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(field->hasError()) << field->errorText().toStdString();
  }
  grab("registration_fresh_after_failure", view.get());
  // A new attempt still shows its own failure.
  type("email_form_field", "taken@example.com");
  type("password_form_field", kPassword);
  type("confirm_password_form_field", kPassword);
  press("register_button");
  // This field had no error a moment ago, as the loop has shown, so the message awaited here can
  // come from the second attempt alone.
  auto* again = screen->findChild<OutlinedTextField*>("email_form_field");
  EXPECT_TRUE(waitUntil(
      [&] { return again->errorText() == "An user with the same email address already exists."; }));
}

TEST_F(AccountScreensTest, ForgottenPasswordIsResetWithTheMailedCode) {
  registerVerified("forgot@example.com");
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  press("forgot_password_link");
  auto* dialog = waitFor<ForgotPasswordDialog>("forgot_password_dialog");
  ASSERT_NE(dialog, nullptr);
  type("re_enter_mail_field", "forgot@example.com");
  // Each step's panel is as tall as its own content, not as the tallest step.
  auto* emailStep = find("re_enter_mail_field")->parentWidget();
  // Wrapped text makes a panel's height depend on its width, so the height is asked for at the
  // present width where the panel supports that, and taken from the size hint otherwise.
  const auto contentHeight = [emailStep] {
    return emailStep->hasHeightForWidth() ? emailStep->heightForWidth(emailStep->width())
                                          : emailStep->sizeHint().height();
  };
  // Both sides are measured anew at each check, because the width, and with it the wanted height,
  // may still change while the dialog settles.
  EXPECT_TRUE(waitUntil([&] { return emailStep->height() == contentHeight(); }))
      << emailStep->height() << " against " << contentHeight();
  grab("forgot_password_email_step", dialog);
  press("send_verification_code_button");
  ASSERT_NE(waitFor("verification_codefield"), nullptr);
  // Codes that start with zero must work too: let the emulator's code decide, then try it.
  const auto code = emulator.latestCode("forgot@example.com", "reset");
  ASSERT_TRUE(code);
  type("verification_codefield", QString::fromStdString(*code));
  // The field names are used as they stand in the dialog, odd spelling included; the lookup goes
  // by the exact name.
  type("exisitng_password_field", kNewPassword);
  type("confirm_password_field", kNewPassword);
  grab("forgot_password_code_step", dialog);
  press("reset_password_button");
  ASSERT_TRUE(waitUntil([&] {
    return appState->forgotPasswordCubit().state().forgotPasswordEnum ==
           ForgotPasswordEnum::passwordResetSuccess;
  }));
  grab("forgot_password_success", dialog);
  // The new password signs in.
  auto& auth = appState->vyrd().authenticationManager();
  // Signs in at the service directly, so the proof does not rest on the dialog's success message.
  // The call blocks and throws when it is refused; caught inside the worker, a refusal becomes a
  // plain false for the expectation.
  EXPECT_TRUE(offUi([&auth] {
    try {
      auth.authenticateUser({"forgot@example.com", kNewPassword});
      return true;
    } catch (...) {
      return false;
    }
  }));
}

TEST_F(AccountScreensTest, ResetCodeWithALeadingZeroIsAccepted) {
  registerVerified("zero@example.com");
  auto& users = appState->vyrd().userManager();
  // Ask for codes until the emulator mails one that starts with zero (one in ten).
  std::optional<std::string> code;
  // Stops at the first code that starts with zero and keeps it. With one code in ten doing so, 200
  // requests in a row miss with a chance of 0.9 to the power of 200, less than one in a billion.
  for (int attempt = 0; attempt < 200 && !(code && code->front() == '0'); ++attempt) {
    users.resetPassword({"zero@example.com", std::nullopt});
    code = emulator.latestCode("zero@example.com", "reset");
  }
  // Asserted before start(), so a run without such a code ends here and says why; the dialog is
  // never opened with a code that tests nothing.
  ASSERT_TRUE(code && code->front() == '0') << "no code with a leading zero was mailed";
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  // The dialog's code step, reached through the holder (asking again would mail a new code).
  ForgotPasswordCubit& cubit = appState->forgotPasswordCubit();
  // The state is loaded before the dialog is made over the same cubit. The address and the step
  // are set after that, so that loading cannot undo them.
  cubit.loadState();
  openModal(new ForgotPasswordDialog(view->shell(), cubit, view.get()));
  // The email step is skipped, so nobody types the address into the dialog. The cubit has to be
  // given it, or the reset would not know whose password to change.
  cubit.updateEmail("zero@example.com");
  cubit.proceedToSetNewPassword();
  type("verification_codefield", QString::fromStdString(*code));
  type("exisitng_password_field", kNewPassword);
  type("confirm_password_field", kNewPassword);
  press("reset_password_button");
  // Either ending stops the wait, the success or a recorded result. A refused code thus fails at
  // once in the comparison below, which shows the state reached, and not after the full timeout.
  ASSERT_TRUE(waitUntil([&] {
    return cubit.state().forgotPasswordEnum == ForgotPasswordEnum::passwordResetSuccess ||
           cubit.state().resetPasswordResult.has_value();
  }));
  EXPECT_EQ(cubit.state().forgotPasswordEnum, ForgotPasswordEnum::passwordResetSuccess);
}

TEST_F(AccountScreensTest, ChangePasswordWithAWrongCurrentPasswordSaysSo) {
  registerVerified("change@example.com");
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  signInThroughScreen("change@example.com", kPassword);
  press("accept_all_button");
  type("first_name_field", "Grace");
  type("last_name_field", "Hopper");
  auto* save = waitFor<SpinnerButton>("save_and_continue_button");
  ASSERT_TRUE(waitUntil([&] { return save->canAct(); }));
  // Saving completes the profile, which the profile screen needs: its first name is read back
  // there as "Grace".
  click(save);
  ASSERT_TRUE(waitUntil([&] { return find("profile_creation_dialog") == nullptr; }));

  goToRoute(view->appRouter(), Routes::profile);
  auto* screen = waitFor<ProfileScreen>("profile_screen");
  ASSERT_NE(screen, nullptr);
  // The creation dialog used the same field name, so this one is looked up below the profile
  // screen. The wait for "Grace" shows that the screen has been filled from the saved profile.
  auto* firstName = screen->findChild<OutlinedTextField*>("first_name_field");
  ASSERT_TRUE(waitUntil([&] { return firstName->text() == "Grace"; }));
  grab("profile_screen", view.get());
  press("change_password_link");
  auto* dialog = waitFor<ChangePasswordDialog>("change_password_dialog");
  ASSERT_NE(dialog, nullptr);
  type("old_password_field", "Wr0ng#Passw0rd");
  type("new_password_field", kNewPassword);
  type("confirm_password_field", kNewPassword);
  press("reset_password_button");
  auto* old = dialog->findChild<OutlinedTextField*>("old_password_field");
  // The message has to appear on the field for the old password. The new password is valid and
  // typed the same twice, so the wrong current one is the sole reason for a refusal.
  ASSERT_TRUE(waitUntil([&] { return old->errorText() == "Incorrect existing password"; }));
  grab("change_password_wrong_current", dialog);
  // The right one changes it.
  typeInto(old->lineEdit(), QString());
  // typeInto() with an empty text has only moved the focus, and keys add to what a field holds.
  // Without clear() the right password would be typed onto the wrong one.
  old->lineEdit()->clear();
  typeInto(old->lineEdit(), kPassword);
  press("reset_password_button");
  // The way back to the profile is offered when the change has gone through, so this button stands
  // for success.
  ASSERT_TRUE(waitUntil([&] { return find("back_to_profile_button") != nullptr; }));
  grab("change_password_success", dialog);
}

TEST_F(AccountScreensTest, AFailedProfileReadIsAnErrorWithRetryNeverTheCreationDialog) {
  registerVerified("retry@example.com");
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  // Every profile read fails until the switches are cleared.
  emulator.setFaults(
      {{"serverErrorStatus", 503}, {"serverErrorCount", 50}, {"pathContains", "profiles"}});
  // The fault hits the paths that contain "profiles" and no others. The sign-in and the consent
  // still succeed, and the failure comes where it is wanted, at the reading of the profile.
  signInThroughScreen("retry@example.com", kPassword);
  press("accept_all_button");
  auto* error = waitFor<QDialog>("profile_load_error_dialog");
  ASSERT_NE(error, nullptr);
  grab("profile_load_error_dialog", error);
  // A failed read does not say that the user has no profile. Offering creation here would invite
  // someone who has one to make it again, so the dialog must be absent while the error is shown.
  EXPECT_EQ(find("profile_creation_dialog"), nullptr);
  // Retry once the service answers: the user has no profile yet, so creation is offered now.
  emulator.clearFaults();
  // Clicked after the faults are cleared; before that, the retry would run into the same 503 and
  // bring the error back.
  click(error->findChild<QWidget*>("text_ok_button"));
  EXPECT_NE(waitFor("profile_creation_dialog"), nullptr);
}

TEST_F(AccountScreensTest, SignOutThenASecondUserSeesOnlyTheirOwnProfile) {
  registerVerified("first@example.com");
  // Both accounts are made before the first sign-in, so the second one does not depend on the
  // session that is ended in between.
  registerVerified("second@example.com");
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  signInThroughTheGate("first@example.com", "First");
  // Kept as a copy, because signing out empties the profile state it is read from. It is compared
  // with the second user's key at the end.
  const QString firstKey = appState->profileBloc().state().profileMap->value("uniqueKey");
  ASSERT_FALSE(firstKey.isEmpty());

  press("rail_logout_button");
  press("logout_confirm_button");
  // Signing out waits for the service to answer, hence the longer limit of 30 seconds.
  ASSERT_TRUE(waitUntil([&] { return route() == "/"; }, 30000));
  // The service ended the session: the local keys went with it, and the profile held in
  // memory is gone.
  ASSERT_TRUE(waitUntil([&] { return channels.stored("access_token").empty(); }));
  // The catalogue key must go along with the access token, or the next user of this machine would
  // start with the previous user's key.
  EXPECT_TRUE(channels.stored("ec").empty());
  EXPECT_FALSE(appState->profileRepoProvider().userProfileMap);
  // The flag has to be empty and not just false: after a sign-out nothing is known about a profile
  // until the next user's has been read.
  EXPECT_FALSE(appState->profileBloc().state().isProfileCompleted.has_value());

  // The second user gets the consent question and a profile of their own.
  signInThroughTheGate("second@example.com", "Second");
  const auto& map = *appState->profileBloc().state().profileMap;
  // The key, not the name, shows that the profile is a separate one. The first user's record with
  // its name overwritten would pass the check on "Second" and fail this one.
  EXPECT_NE(map.value("uniqueKey"), firstKey);
  EXPECT_EQ(map.value("firstName"), "Second");
}

TEST_F(AccountScreensTest, SignedInWithoutACatalogueKeyIsToldCalculationsNeedANewSignIn) {
  registerVerified("nokey@example.com");
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  // Set before the sign-in, because the catalogue key is fetched along with it. Only the paths
  // containing "secrets" fail, so the sign-in itself goes through.
  emulator.setFaults(
      {{"serverErrorStatus", 500}, {"serverErrorCount", 5}, {"pathContains", "secrets"}});
  signInThroughScreen("nokey@example.com", kPassword);
  // The consent question is left unanswered here: the route is already the dashboard's when the
  // gate's dialogs open over it.
  ASSERT_TRUE(waitUntil([&] { return route() == "/dashboard"; }, 30000));
  EXPECT_TRUE(channels.stored("ec").empty());
  ASSERT_TRUE(waitUntil([&] {
    // The current toast is fetched anew at each check, since another may take its place. No toast,
    // or one of another kind, means that the wait goes on.
    auto* toast = qobject_cast<AlertToastNotification*>(view->toasts().currentEntry());
    if (!toast) return false;
    for (auto* label : toast->findChildren<QLabel*>()) {
      if (label->text() == kCatalogueLoadFailedMessage) return true;
    }
    return false;
  }));
  // Grabbed once the toast has slid into place.
  ASSERT_TRUE(waitUntil([&] {
    // The card counts as in place once its top edge is inside the window: at y -30 it is still
    // sliding in, at 0 or more it has arrived.
    ToastCard* card = view->toasts().currentEntry();
    return card && card->y() >= 0;
  }));
  grab("signed_in_without_catalogue_key", view.get());
}

TEST_F(AccountScreensTest, CreationDialogTakesAPhotoFromThePickerAndRefusesOversizedOnes) {
  registerVerified("pick@example.com");
  start();
  ASSERT_NE(waitFor("login_screen"), nullptr);
  signInThroughScreen("pick@example.com", kPassword);
  press("accept_all_button");
  auto* dialog = waitFor<ProfileCreationDialog>("profile_creation_dialog");
  ASSERT_NE(dialog, nullptr);
  auto* photo = dialog->findChild<ProfilePhoto*>("profile_photo");
  // The text with the file rules serves as the sign of a refusal: it must show after the oversized
  // file and be gone again after the accepted one.
  auto* rules = dialog->findChild<QWidget*>("file_rules_text");

  QTemporaryDir folder;
  const QString big = folder.filePath("huge.jpg");
  {
    // The block closes the file before the picker hands out its path, so the dialog finds it at
    // its full size.
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must be refused. resize() sets the length
    // without a content having to be written, so it is the size that is tested and not the
    // picture.
    file.resize(ProfileBloc::kMaxPhotoBytes + 1);
  }
  // The path the file picker will answer with; it has to be set before the click that opens the
  // picker.
  channels.pickedFile = big.toStdString();
  click(photo);
  ASSERT_TRUE(waitUntil([&] { return rules->isVisible(); }));
  // The refused file must not replace the picture: the default one is still shown.
  EXPECT_TRUE(photo->showsDefault());
  grab("profile_creation_rejected_photo", dialog);

  const QString small = folder.filePath("me.png");
  {
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9"
                               "QDwADhgGAWjR9awAAAABJRU5ErkJggg=="));
  }
  channels.pickedFile = small.toStdString();
  click(photo);
  // Both must hold: the earlier refusal is no longer shown and the chosen picture has replaced the
  // default. The picture may take a while to load, so they are awaited together.
  ASSERT_TRUE(waitUntil([&] { return !rules->isVisible() && !photo->showsDefault(); }));
  // The photo goes up with the profile and comes back as its picture.
  type("first_name_field", "Pic");
  type("last_name_field", "Ture");
  auto* save = dialog->findChild<SpinnerButton*>("save_and_continue_button");
  ASSERT_TRUE(waitUntil([&] { return save->canAct(); }));
  click(save);
  ASSERT_TRUE(waitUntil([&] { return find("profile_creation_dialog") == nullptr; }));
  // The image id in the saved profile shows that the photo was sent along with the names and not
  // just displayed in the dialog.
  EXPECT_FALSE(appState->profileBloc().state().profileMap->value("imageId").isEmpty());
}

}  // namespace
}  // namespace quorvel
