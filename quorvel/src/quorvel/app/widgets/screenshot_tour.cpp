/*
 * Walks the running application through its pages as a user would, with synthetic clicks and key
 * presses, and saves a numbered PNG at each stop. Widgets are found by object name among the
 * visible windows, and each step starts from the page or dialog the step before left open, so
 * names and order both matter. The steps are coroutines that poll and sleep, which lets the
 * application's event loop run between them. A step that gives up returns false or null, which
 * ends the road; a wait that ran out leaves what it waited for in `_failedAt` for the closing
 * report. The walk ends by closing the window.
 */
#include "quorvel/app/widgets/screenshot_tour.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace quorvel {

namespace {

using namespace std::chrono_literals;

// In milliseconds. The loops count their own sleeps, not the clock, so a wait lasts at least this
// long: 60000 in steps of 100 makes 600 looks at the widgets.
constexpr int kWaitMs = 60000;
// Looked at every 200 ms, so 1500 times at most.
constexpr int kCalculationWaitMs = 300000;
constexpr int kSettleMs = 60000;
// Three product lines of the new design: synchronous, V-belt and ribbed.
constexpr const char* kSections[] = {"belt_item_stNaTalvyn8M", "belt_item_stNaClassicalA",
                                     "belt_item_stNaOstrelPK"};
// One legal page: the widget to press, the screen that must then appear, and the name its picture
// gets after the number.
struct LegalPage {
  const char* link;  // in the footer
  const char* page;
  const char* shot;
};
// The links are pressed one after another without going back, so each page must itself show the
// link to the next.
constexpr LegalPage kLegalPages[] = {{"privacyNotice", "privacy_notice_screen", "privacy"},
                                     {"terms_of_use", "terms_of_use_screen", "terms"},
                                     {"cookie_policy", "cookie_policy_screen", "cookie_policy"}};

// Flushed line by line, because output to a pipe is buffered and a reader would otherwise see the
// lines late.
void say(const QString& line) {
  std::printf("tour: %s\n", qPrintable(line));
  std::fflush(stdout);
}

// A visible widget of that name in any open window; dialogs, opened last, are searched first.
QWidget* findShown(const QString& name) {
  QWidgetList tops = QApplication::topLevelWidgets();
  std::reverse(tops.begin(), tops.end());
  // A name that stands both in the modal dialog and in the page below it resolves to the dialog's
  // widget. The dialog is now in the list twice, which costs only a second search of it.
  if (QWidget* modal = QApplication::activeModalWidget()) tops.prepend(modal);
  for (QWidget* top : tops) {
    if (!top->isVisible()) continue;
    if (top->objectName() == name) return top;
    // Visible means shown along with its parents, not in sight: a widget that is covered or
    // scrolled away still counts.
    for (QWidget* child : top->findChildren<QWidget*>(name)) {
      if (child->isVisible()) return child;
    }
  }
  return nullptr;
}

// A visible widget whose name ends with `suffix`.
QWidget* findShownEndingWith(const QString& suffix) {
  // Unlike findShown, this gives no preference to a modal dialog and does not test the windows'
  // own names; the first match wins.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (QWidget* child : top->findChildren<QWidget*>()) {
      if (child->isVisible() && child->objectName().endsWith(suffix)) return child;
    }
  }
  return nullptr;
}

// Clicks at `at`, given in the widget's own coordinates, by sending the events straight to it; the
// real pointer does not move.
void sendClick(QWidget* widget, QPoint at) {
  const QPointF local(at);
  const QPointF global(widget->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  if (!widget) return;
  // The held buttons of a mouse event are those after it, so the press carries the left button and
  // the release carries none.
  QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Replaces the content of a text field key by key, as a keyboard would, so that validators and the
// signals of user editing take part; setting the text in one call would not emit textEdited.
// `target` may be the field itself or a widget around it, in which case a line edit inside is
// preferred to a plain text edit.
void typeText(QWidget* target, const QString& text) {
  QWidget* edit = target;
  if (!qobject_cast<QLineEdit*>(edit) && !qobject_cast<QPlainTextEdit*>(edit)) {
    if (auto* line = target->findChild<QLineEdit*>()) {
      edit = line;
    } else if (auto* plain = target->findChild<QPlainTextEdit*>()) {
      edit = plain;
    }
  }
  edit->setFocus(Qt::OtherFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) plain->selectAll();
  // With everything selected, one backspace empties the field, so the new text does not join the
  // old.
  QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(edit, &erase);
  for (const QChar c : text) {
    // The key code is 0 because the edits insert the event's text: "7.5" goes in as three presses
    // and three releases.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &release);
  }
  // Forms check a field when it loses the focus.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  // Only the event is sent; the application's focus widget stays the same. The Tab reason matters,
  // as QLineEdit does not report editing as finished when the focus goes to a popup or another
  // window.
  QApplication::sendEvent(edit, &out);
}

// Owned by `root` and destroyed with it. A single walk runs per object, and its steps share
// `_failedAt` and `_count`.
class ScreenshotTour : public QObject {
 public:
  ScreenshotTour(QWidget* root, QString folder)
      : QObject(root), _root(root), _folder(std::move(folder)) {
    _email = qEnvironmentVariable("QV_TOUR_EMAIL");
    _password = qEnvironmentVariable("QV_TOUR_PASSWORD");
    // Creates missing parent folders too; an existing folder is kept, and pictures of the same
    // name in it are overwritten.
    QDir().mkpath(_folder);
    // Starts from the event loop, after the caller has finished its own set-up. The task that
    // walk() returns is dropped, and a QCoro coroutine runs on without it.
    QTimer::singleShot(0, this, [this] { walk(); });
  }

 private:
  // Waits until `name` is shown; a failure is reported and the walk stops.
  QCoro::Task<QWidget*> waitFor(QString name, int timeoutMs = kWaitMs) {
    // Looks before it sleeps, so a widget already shown is returned without delay.
    for (int waited = 0; waited < timeoutMs; waited += 100) {
      if (QWidget* widget = findShown(name)) co_return widget;
      co_await QCoro::sleepFor(100ms);
    }
    _failedAt = name;
    co_return nullptr;
  }
  QCoro::Task<bool> waitGone(QString name, int timeoutMs = kWaitMs) {
    // A name that is not shown to begin with counts as gone at once, so this does not prove that
    // the dialog was ever open.
    for (int waited = 0; waited < timeoutMs; waited += 100) {
      if (!findShown(name)) co_return true;
      co_await QCoro::sleepFor(100ms);
    }
    _failedAt = name + " to close";
    co_return false;
  }
  QCoro::Task<bool> press(QString name) {
    QWidget* widget = co_await waitFor(name);
    if (!widget) co_return false;
    // A button may be shown before the form allows it, so it gets up to a further minute to become
    // enabled. The result says that the click was made, not that it opened something; the caller
    // waits for that.
    for (int waited = 0; !widget->isEnabled() && waited < kWaitMs; waited += 100) {
      co_await QCoro::sleepFor(100ms);
    }
    // Buttons are clicked through their own method; other widgets, such as links made of labels,
    // get mouse events at their centre.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->click();
    } else {
      sendClick(widget, widget->rect().center());
    }
    co_return true;
  }
  QCoro::Task<bool> type(QString name, QString text) {
    QWidget* widget = co_await waitFor(name);
    if (!widget) co_return false;
    typeText(widget, text);
    co_return true;
  }
  // Picks the entry showing `text` in the drop-down of that name.
  QCoro::Task<bool> choose(QString name, QString text) {
    QWidget* widget = co_await waitFor(name);
    auto* combo = widget ? qobject_cast<QComboBox*>(widget) : nullptr;
    if (widget && !combo) combo = widget->findChild<QComboBox*>();
    // Matches the entry's whole text, case included. A missing widget, a missing drop-down and a
    // missing entry all end as -1, reported for example as "dimension_drop_down entry Millimetre".
    const int index = combo ? combo->findText(text) : -1;
    if (index < 0) {
      _failedAt = name + " entry " + text;
      co_return false;
    }
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit `activated`, which Qt keeps for the user's own choice, so it
    // is emitted here for code that listens to that signal.
    emit combo->activated(index);
    co_return true;
  }

  // The window with every open dialog drawn over it where it stands on the screen.
  QCoro::Task<bool> shot(QString name) {
    co_await QCoro::sleepFor(600ms);  // animations and deferred layouts finish
    // A page still loading (the catalogues of a new main frame start a moment after it shows)
    // is shown once it has settled; one that never does is taken as it is.
    if (findShown("busy_overlay")) {
      for (int waited = 0; findShown("busy_overlay") && waited < kSettleMs; waited += 100) {
        co_await QCoro::sleepFor(100ms);
      }
      co_await QCoro::sleepFor(300ms);
    }
    QWidget* window = _root ? _root->window() : nullptr;
    if (!window) co_return false;
    // Grabs only the window's own widgets; dialogs and popups are windows of their own and are
    // painted in below.
    QPixmap picture = window->grab();
    {
      // The inner scope ends the painter before the picture is saved.
      QPainter painter(&picture);
      const QPoint origin = window->mapToGlobal(QPoint(0, 0));
      QWidgetList tops;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != window && top->isVisible() && top->width() > 1) tops.push_back(top);
      }
      // Each window's native place against the place its widget holds: an assistive client,
      // a magnifier and the popups a window opens go by the native one.
      for (QWidget* top : tops) {
        const QWindow* native = top->windowHandle();
        const QPoint drawn = top->geometry().topLeft();
        // Both places leave out the window frame, so they can be compared. A widget that has no
        // native window yet is reported at -1,-1.
        const QPoint held = native ? native->position() : QPoint(-1, -1);
        say(QStringLiteral("%1 %2 at %3,%4 native %5,%6")
                .arg(drawn == held ? "placed" : "misplaced", top->objectName())
                .arg(drawn.x())
                .arg(drawn.y())
                .arg(held.x())
                .arg(held.y()));
      }
      // The modal dialog last: it stands over the others.
      QWidget* modal = QApplication::activeModalWidget();
      // Keeps the order of the other windows. Without a modal dialog the test holds for every
      // window and nothing moves.
      std::stable_partition(tops.begin(), tops.end(), [modal](QWidget* w) { return w != modal; });
      // Drawn straight onto the picture, so a dialog's see-through parts show the window
      // under it as a compositing desktop shows them (a plain X display has no compositor).
      for (QWidget* top : tops) {
        const bool seeThrough = top->testAttribute(Qt::WA_TranslucentBackground);
        // The target is the window's place relative to the main window: with the origin at 100,50,
        // a dialog at 300,200 is drawn at 200,150. The empty region means the whole widget.
        top->render(&painter, top->mapToGlobal(QPoint(0, 0)) - origin, QRegion(),
                    seeThrough ? QWidget::DrawChildren
                               : QWidget::DrawWindowBackground | QWidget::DrawChildren);
      }
    }
    // The number is padded to two digits, so the files sort in the order of the road:
    // 01_landing.png, then 02_sign_in.png. It advances even when the save fails.
    const QString file = QDir(_folder).filePath(
        QStringLiteral("%1_%2.png").arg(++_count, 2, 10, QLatin1Char('0')).arg(name));
    const bool saved = picture.save(file, "PNG");
    say(QStringLiteral("%1 %2").arg(saved ? "saved" : "not saved", file));
    co_return saved;
  }

  QCoro::Task<> walk() {
    // The tour may be destroyed while the road is awaited, so no member may be touched afterwards
    // until this pointer has been checked.
    QPointer<ScreenshotTour> self(this);
    const bool finished = co_await road();
    if (!self) co_return;
    // Some stops, such as a picture that was not saved, leave `_failedAt` empty and are reported
    // as "?".
    say(finished ? QStringLiteral("done")
                 : QStringLiteral("stopped at %1")
                       .arg(_failedAt.isEmpty() ? QStringLiteral("?") : _failedAt));
    // After a stop midway a dialog may still be open over the window.
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    // After this coroutine has ended: closing the window ends this object.
    if (_root) QTimer::singleShot(0, _root->window(), &QWidget::close);
  }

  // Returns false at the first step that fails and true only at the very end. In `!wait || !shot`
  // the picture is taken only once the wait has succeeded. The landing page, the cookie consent
  // and the profile creation are required stops, so the tour needs a start at which all three
  // appear.
  QCoro::Task<bool> road() {
    // First start: the landing page, then the sign-in page.
    if (!co_await waitFor("landing_page") || !co_await shot("landing")) co_return false;
    if (!co_await press("start_operation_savings_today")) co_return false;
    if (!co_await waitFor("login_screen") || !co_await shot("sign_in")) co_return false;

    // Registration of a new address, its success dialog and the verification dialog.
    if (!co_await press("register_link")) co_return false;
    if (!co_await type("email_form_field", "tour.visitor@example.com")) co_return false;
    if (!co_await type("password_form_field", "Tour#Passw0rd1")) co_return false;
    if (!co_await type("confirm_password_form_field", "Tour#Passw0rd1")) co_return false;
    if (!co_await shot("registration")) co_return false;
    if (!co_await press("register_button")) co_return false;
    if (!co_await waitFor("registration_success_dialog") ||
        !co_await shot("registration_success")) {
      co_return false;
    }
    if (!co_await press("text_verify_email")) co_return false;
    if (!co_await type("text_field_verficaition_code", "123456")) co_return false;
    if (!co_await shot("verification")) co_return false;
    if (!co_await press("back_to_login_button")) co_return false;
    // The next link lies on the page under the dialog. The forgotten-password dialog also has a
    // button of the name just pressed, so this one must be gone before that name is used again.
    if (!co_await waitGone("verify_account_dialog")) co_return false;

    // Forgotten password, first step.
    if (!co_await press("forgot_password_link")) co_return false;
    if (!co_await type("re_enter_mail_field", _email)) co_return false;
    if (!co_await shot("forgot_password")) co_return false;
    if (!co_await press("back_to_login_button")) co_return false;
    if (!co_await waitGone("forgot_password_dialog")) co_return false;

    // Sign-in with the demo account, cookie consent and profile creation.
    if (!co_await type("login_email_form_field", _email)) co_return false;
    if (!co_await type("login_password_form_field", _password)) co_return false;
    if (!co_await press("login_button")) co_return false;
    if (!co_await waitFor("cookie_consent_dialog") || !co_await shot("cookie_consent")) {
      co_return false;
    }
    if (!co_await press("settings_button") || !co_await shot("cookie_settings")) co_return false;
    if (!co_await press("accept_all_button")) co_return false;
    if (!co_await waitFor("profile_creation_dialog")) co_return false;
    if (!co_await type("first_name_field", "Dana")) co_return false;
    if (!co_await type("last_name_field", "Demo")) co_return false;
    if (!co_await type("company_field", "Example Mills")) co_return false;
    if (!co_await choose("dimension_drop_down", "Millimetre")) co_return false;
    // The description typed on saving speaks of 7.5 kW, which fits the load typed later only with
    // this unit.
    if (!co_await choose("power_drop_down", "Kilowatts")) co_return false;
    if (!co_await shot("profile_creation")) co_return false;
    if (!co_await press("save_and_continue_button")) co_return false;
    if (!co_await waitGone("profile_creation_dialog")) co_return false;
    if (!co_await waitFor("dashboard_screen") || !co_await shot("dashboard_empty")) {
      co_return false;
    }

    // A new drive design with three product lines.
    if (!co_await press("new_drive_design_button")) co_return false;
    if (!co_await waitFor("belt_selection_screen")) co_return false;
    for (const char* section : kSections) {
      if (!co_await press(QString::fromLatin1(section))) co_return false;
    }
    if (!co_await shot("belt_selection_new")) co_return false;
    // Optional and looked up once without waiting. When none is shown this stop is left out, and
    // the later pictures get numbers one lower.
    QWidget* tutorial = findShownEndingWith(QStringLiteral("_tutorial"));
    if (tutorial) {
      sendClick(tutorial, tutorial->rect().center());
      if (!co_await waitFor("tutorial_dialog") || !co_await shot("tutorial_dialog")) {
        co_return false;
      }
      if (!co_await press("text_ok") || !co_await waitGone("tutorial_dialog")) co_return false;
    }
    if (!co_await press("proceed_with_belt_selection_button")) co_return false;
    if (!co_await waitFor("drive_design_screen")) co_return false;
    if (!co_await type("engineLoad", "7.5")) co_return false;
    // The two speeds stand at 2 to 1: 1750 / 875.
    if (!co_await type("driveRSpeed", "1750")) co_return false;
    if (!co_await type("driveNSpeed", "875")) co_return false;
    if (!co_await type("centerDistance", "800")) co_return false;
    if (!co_await shot("design_new")) co_return false;
    // Ticking the service factor row opens its dialog.
    QWidget* serviceFactorRow = co_await waitFor("check_row_Service Factor*");
    if (!serviceFactorRow) co_return false;
    // The click goes to the middle of the parent of the named widget, not to the widget itself.
    sendClick(serviceFactorRow->parentWidget(), serviceFactorRow->parentWidget()->rect().center());
    QWidget* dialog = co_await waitFor("service_factor_dialog");
    if (!dialog) co_return false;
    if (QWidget* driver = findShown("driver_type_panel")) {
      // Both panels name their radio buttons alike, so each panel is searched by itself and its
      // first button picked. A panel that is not shown is passed over without stopping the tour.
      const auto radios = driver->findChildren<QAbstractButton*>("radio_drive_type");
      if (!radios.isEmpty()) radios.front()->click();
    }
    if (QWidget* driven = findShown("driven_type_panel")) {
      const auto radios = driven->findChildren<QAbstractButton*>("radio_drive_type");
      if (!radios.isEmpty()) radios.front()->click();
    }
    if (auto* card = qobject_cast<QAbstractButton*>(findShown("radio_card_continuous"))) {
      card->click();
    }
    if (!co_await shot("service_factor_dialog")) co_return false;
    if (!co_await press("proceed_with_drive_specs_button")) co_return false;
    if (!co_await waitGone("service_factor_dialog")) co_return false;
    // The design page's button has the same name as the one on the belt selection page; pressing
    // it here leads to the results.
    if (!co_await press("proceed_with_belt_selection_button")) co_return false;
    if (!co_await calculated()) co_return false;
    if (!co_await shot("results")) co_return false;

    // Saving the project, the customer line and the reports.
    if (!co_await press("save_project_button")) co_return false;
    if (!co_await type("drive_name_field", "Conveyor line 3")) co_return false;
    if (!co_await type("drive_description_field", "Main drive, 7.5 kW at 1750 rpm"))
      co_return false;
    if (!co_await shot("save_dialog")) co_return false;
    if (!co_await press("save_and_proceed_button")) co_return false;
    // The success panel is required, so a save that does not show it stops the tour here.
    if (!co_await waitFor("save_success_panel") || !co_await shot("save_success")) {
      co_return false;
    }
    if (!co_await press("save_success_ok_button")) co_return false;
    if (!co_await waitGone("save_result_dialog")) co_return false;
    if (!co_await press("customer_info")) co_return false;
    if (!co_await type("customer_info_field", "Example Mills, plant 2")) co_return false;
    if (!co_await shot("customer_info")) co_return false;
    if (!co_await press("okay") || !co_await waitGone("customer_info_dialog")) co_return false;
    // The user's view of the grid: a filter, a sort and a scroll, which the reports keep.
    if (!co_await type("filter_beltPartNumber", "-")) co_return false;
    auto* grid = qobject_cast<QTableView*>(co_await waitFor("belt_result_table"));
    if (!grid) co_return false;
    QHeaderView* header = grid->horizontalHeader();
    // Clicks the header of the section with logical index 7, 10 pixels in from its left edge,
    // since a press on the border may begin a resize instead.
    sendClick(header->viewport(), QPoint(header->sectionViewportPosition(7) + 10, 10));
    co_await QCoro::sleepFor(500ms);  // the filter applies after a pause
    // Comes after the pause because the filter can change the number of rows and so the maximum:
    // 40 scrolls to 20, while 0 stays at the top.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    if (!co_await press("check_box_all")) co_return false;
    if (!co_await shot("download_bar")) co_return false;
    if (!co_await press("download_button")) co_return false;
    // No widget tells the tour that the download has ended, so it gets a fixed three seconds.
    co_await QCoro::sleepFor(3000ms);
    if (!co_await shot("downloaded")) co_return false;

    // Help, history and its edit dialog.
    if (!co_await press("rail_destination_2")) co_return false;
    if (!co_await waitFor("help_screen") || !co_await shot("help")) co_return false;
    if (!co_await press("rail_destination_1")) co_return false;
    if (!co_await waitFor("drive_history_screen")) co_return false;
    auto* table = qobject_cast<QAbstractItemView*>(co_await waitFor("drive_history_table"));
    if (!table) co_return false;
    // Rows can arrive after the table is shown. If none come within the limit, the picture is
    // still taken and the edit dialog below is left out.
    for (int waited = 0; table->model()->rowCount() == 0 && waited < kWaitMs; waited += 100) {
      co_await QCoro::sleepFor(100ms);
    }
    if (!co_await shot("history")) co_return false;
    if (table->model()->rowCount() > 0) {
      // First row, second column. The rectangle is in viewport coordinates, and item views take
      // their mouse events through the viewport, so the click goes there.
      const QRect cell = table->visualRect(table->model()->index(0, 1));
      sendClick(table->viewport(), cell.center());
      if (!co_await waitFor("edit_record_dialog") || !co_await shot("history_edit_dialog")) {
        co_return false;
      }
      if (!co_await press("close_button") || !co_await waitGone("edit_record_dialog")) {
        co_return false;
      }
    }

    // The dashboard with the saved project, then an existing drive.
    if (!co_await press("rail_destination_0")) co_return false;
    if (!co_await waitFor("drive_history_item_1") || !co_await shot("dashboard")) {
      co_return false;
    }
    // A row's menu and the edit dialog it opens.
    QWidget* row = findShown("drive_history_item_1");
    if (!row || !co_await press("drive_history_more")) co_return false;
    if (!co_await shot("dashboard_row_menu")) co_return false;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // The menu entry is an action, not a widget, so findShown cannot find it; it is taken from the
    // row's children and triggered directly, which works with the menu already closed.
    if (auto* edit = row->findChild<QAction*>("drive_history_edit")) edit->trigger();
    if (!co_await waitFor("edit_record_dialog") || !co_await shot("dashboard_edit_dialog")) {
      co_return false;
    }
    if (!co_await press("close_button") || !co_await waitGone("edit_record_dialog")) {
      co_return false;
    }
    if (!co_await press("existing_drive_design_button")) co_return false;
    if (!co_await waitFor("belt_selection_screen")) co_return false;
    if (!co_await press("belt_item_stNaTalvyn8M")) co_return false;
    if (!co_await shot("belt_selection_existing")) co_return false;
    if (!co_await press("proceed_with_belt_selection_button")) co_return false;
    if (!co_await waitFor("existing_drive_layout") || !co_await shot("design_existing")) {
      co_return false;
    }

    // Profile, password change and the legal pages.
    if (!co_await press("rail_profile_button")) co_return false;
    if (!co_await waitFor("profile_screen")) co_return false;
    // The page as the user reads it: the profile loaded, the busy veil gone.
    if (!co_await loaded("first_name_field")) co_return false;
    if (!co_await shot("profile")) co_return false;
    if (!co_await press("change_password_link")) co_return false;
    if (!co_await waitFor("change_password_dialog") || !co_await shot("change_password")) {
      co_return false;
    }
    if (!co_await press("back_button") || !co_await waitGone("change_password_dialog")) {
      co_return false;
    }
    for (const LegalPage& legal : kLegalPages) {
      if (!co_await press(QString::fromLatin1(legal.link))) co_return false;
      if (!co_await waitFor(QString::fromLatin1(legal.page))) co_return false;
      if (!co_await shot(QString::fromLatin1(legal.shot))) co_return false;
    }

    // The rail opened by the pointer, and the sign-out question.
    if (!co_await press("rail_destination_0") || !co_await waitFor("dashboard_screen")) {
      co_return false;
    }
    if (QWidget* entry = findShown("rail_destination_0")) {
      // Only the event is sent, with the pointer left where it is; the point 4,4 lies in the
      // entry's own coordinates.
      QEnterEvent enter(QPointF(4, 4), entry->mapToGlobal(QPointF(4, 4)),
                        entry->mapToGlobal(QPointF(4, 4)));
      QApplication::sendEvent(entry, &enter);
    }
    if (!co_await shot("rail_expanded")) co_return false;
    if (!co_await press("rail_logout_button")) co_return false;
    if (!co_await waitFor("logout_dialog") || !co_await shot("sign_out_dialog")) co_return false;
    // The question is declined, so the walk ends with the user still signed in.
    if (!co_await press("cancel_button")) co_return false;
    co_return true;
  }

  // The text field `name` shows a value and nothing is busy any more.
  QCoro::Task<bool> loaded(QString name) {
    for (int waited = 0; waited < kWaitMs; waited += 100) {
      // Looked up afresh each round, since the page may replace its widgets while it loads. The
      // line edit must be inside the named widget, not the widget itself.
      QWidget* field = findShown(name);
      auto* edit = field ? field->findChild<QLineEdit*>() : nullptr;
      if (edit && !edit->text().isEmpty() && !findShown("busy_overlay")) co_return true;
      co_await QCoro::sleepFor(100ms);
    }
    _failedAt = name + " filled";
    co_return false;
  }

  // The results page has finished its calculation.
  QCoro::Task<bool> calculated() {
    if (!co_await waitFor("belt_results_screen")) co_return false;
    for (int waited = 0; waited < kCalculationWaitMs; waited += 200) {
      QWidget* spinner = findShown("belt_result_loading");
      QWidget* grid = findShown("belt_result_table");
      // A missing spinner alone is not enough, as it may not have appeared yet; one of the three
      // outcomes must show as well. An error or a missing solution also counts as finished, and
      // the picture then shows that message.
      if (!spinner && (grid || findShown("calculation_error_message") ||
                       findShown("no_solution_warning_message"))) {
        co_return true;
      }
      co_await QCoro::sleepFor(200ms);
    }
    _failedAt = QStringLiteral("the calculation's end");
    co_return false;
  }

  // Becomes null when the window is destroyed, which can happen during any of the sleeps.
  QPointer<QWidget> _root;
  QString _folder;
  QString _email;
  QString _password;
  // Empty until a step gives up.
  QString _failedAt;
  int _count = 0;
};

}  // namespace

// Does nothing unless the variable names a folder. The tour is not kept here because `root` owns
// it.
void installScreenshotTour(QWidget* root) {
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_TOUR_DIR");
  if (folder.isEmpty()) return;
  new ScreenshotTour(root, folder);
}

}  // namespace quorvel
