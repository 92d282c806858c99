// The host window on a real X display, closed the way a window manager closes windows: a
// WM_DELETE_WINDOW message sent to the window. Run by CTest inside xvfb-run on the xcb platform.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include "quorvel_host/win32_window.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using quorvane::testing::waitUntil;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t value = reply->atom;
  std::free(reply);
  return value;
}

// Messages come from another client of the display, as a window manager's or a dock's do; one
// connection for the whole run, so that the display keeps their order. Each is sent with a round
// trip: the server discards what a client sent but had not yet read when that client hangs up.
xcb_connection_t* otherClient() {
  static xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
  return connection;
}

void sendClientMessage(QWidget* window, const char* type, const char* value) {
  xcb_connection_t* connection = otherClient();
  ASSERT_EQ(xcb_connection_has_error(connection), 0) << "no second connection to the display";
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window->winId());
  event.type = atom(connection, type);
  event.data.data32[0] = value ? atom(connection, value) : 0;
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// What a window manager sends when the user closes `window` (its close button, Alt+F4).
void sendWindowManagerClose(QWidget* window) {
  sendClientMessage(window, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
}

// Runs `check` when a marker sent after the close arrives: the display keeps the order of one
// client's messages, so the close has been handled by then.
class AfterTheClose : public QAbstractNativeEventFilter {
 public:
  explicit AfterTheClose(std::function<void()> check) : _check(std::move(check)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~AfterTheClose() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  AfterTheClose(const AfterTheClose&) = delete;
  AfterTheClose& operator=(const AfterTheClose&) = delete;

  static void send(QWidget* window) { sendClientMessage(window, kMarker, nullptr); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (client->type != atom(x11->connection(), kMarker)) return false;
    if (_check) std::exchange(_check, nullptr)();
    return true;
  }

 private:
  static constexpr const char* kMarker = "QUORVEL_TEST_AFTER_CLOSE";
  std::function<void()> _check;
};

// Ends the event loop with `code` unless something queued before ends it first (an exit
// posted in the same pass would overwrite the code of an earlier one, hence the second hop).
void exitAfterWhatIsQueued(int code) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [code] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

class WindowManagerCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      GTEST_SKIP() << "needs an X display";
    }
    ASSERT_TRUE(window.openWindow("main", {10, 10}, {600, 400}));
    window.setQuitWhenClosed(true);
    auto* content = new QWidget;
    window.embedChild(content);
    ASSERT_TRUE(window.makeVisible());
    // A warning over the window, opened as the application opens its dialogs.
    dialog = new QDialog(content);
    dialog->open();
    ASSERT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(waitUntil([&] {
      return dialog->windowHandle() && dialog->windowHandle()->isExposed() &&
             window.handle()->windowHandle()->isExposed();
    }));
  }

  Win32Window window;
  QPointer<QDialog> dialog;
};

// The first close of the main window ends the application, although the dialog blocks it.
TEST_F(WindowManagerCloseTest, ClosingTheBlockedMainWindowEndsTheApplication) {
  QWidget* main = window.handle();
  AfterTheClose afterTheClose([&] {
    // The window's own exit, queued by the close, comes first.
    exitAfterWhatIsQueued(window.handle() == nullptr ? 2 : 1);
  });
  sendWindowManagerClose(main);
  AfterTheClose::send(main);
  EXPECT_EQ(QCoreApplication::exec(), 0)
      << "1: the close was dropped while the dialog was open; 2: closed without ending";
}

// Closing only the dialog closes the dialog and leaves the window and the application running.
TEST_F(WindowManagerCloseTest, ClosingTheDialogClosesOnlyTheDialog) {
  bool windowThere = false;
  QObject::connect(dialog, &QDialog::finished, [&] {
    windowThere = window.handle() != nullptr;
    exitAfterWhatIsQueued(7);
  });
  sendWindowManagerClose(dialog);
  EXPECT_EQ(QCoreApplication::exec(), 7) << "the application ended";
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(windowThere);
}

// The window in the states a close was seen dropped in; each state is made, then the window
// manager's close is sent once.
struct CloseState {
  const char* name;
  // Makes the state over `content`; true once it stands.
  std::function<bool(QWidget* content)> make;
};

class CloseInEveryState : public ::testing::TestWithParam<CloseState> {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      GTEST_SKIP() << "needs an X display";
    }
    ASSERT_TRUE(window.openWindow("main", {10, 10}, {600, 400}));
    window.setQuitWhenClosed(true);
    content = new QWidget;
    window.embedChild(content);
    ASSERT_TRUE(window.makeVisible());
    ASSERT_TRUE(waitUntil([&] { return window.handle()->windowHandle()->isExposed(); }));
  }

  Win32Window window;
  QWidget* content = nullptr;
};

bool exposed(QWidget* w) {
  return waitUntil([w] { return w->windowHandle() && w->windowHandle()->isExposed(); });
}

// A drop-down list opened over `parent`, as a combo box opens it.
bool openList(QWidget* parent) {
  auto* layout = new QVBoxLayout(parent);
  auto* combo = new QComboBox(parent);
  combo->addItems({"one", "two"});
  layout->addWidget(combo);
  combo->show();
  combo->showPopup();
  return exposed(combo->view()->window()) && QApplication::activePopupWidget() != nullptr;
}

TEST_P(CloseInEveryState, OneCloseEndsTheApplication) {
  ASSERT_TRUE(GetParam().make(content));
  QWidget* main = window.handle();
  AfterTheClose afterTheClose([&] { exitAfterWhatIsQueued(window.handle() == nullptr ? 2 : 1); });
  sendWindowManagerClose(main);
  AfterTheClose::send(main);
  EXPECT_EQ(QCoreApplication::exec(), 0) << "1: the close was dropped; 2: closed without ending";
}

const CloseState kCloseStates[] = {
    {"menu",
     [](QWidget* content) {
       auto* menu = new QMenu(content);
       menu->addAction("one");
       menu->popup(content->mapToGlobal(QPoint(20, 20)));
       return exposed(menu);
     }},
    {"comboList", openList},
    {"toolTip",
     [](QWidget* content) {
       QToolTip::showText(content->mapToGlobal(QPoint(20, 20)), "tip", content);
       return true;
     }},
    {"dialogJustClosed",
     [](QWidget* content) {
       auto* dialog = new QDialog(content);
       dialog->open();
       if (!exposed(dialog)) return false;
       dialog->close();
       return true;
     }},
    {"dialogOpening",
     [](QWidget* content) {
       auto* dialog = new QDialog(content);
       dialog->open();
       return true;
     }},
    {"dialogClosedEarlier",
     [](QWidget* content) {
       auto* dialog = new QDialog(content);
       dialog->open();
       if (!exposed(dialog)) return false;
       dialog->close();
       return waitUntil([dialog] { return !dialog->windowHandle()->isExposed(); });
     }},
    {"twoDialogs",
     [](QWidget* content) {
       auto* dialog = new QDialog(content);
       dialog->open();
       if (!exposed(dialog)) return false;
       auto* second = new QDialog(dialog);
       second->open();
       return exposed(second);
     }},
    {"applicationModal",
     [](QWidget* content) {
       auto* dialog = new QDialog(content);
       dialog->setWindowModality(Qt::ApplicationModal);
       dialog->show();
       return exposed(dialog);
     }},
    {"nonModalWindow",
     [](QWidget* content) {
       auto* dialog = new QDialog(content);
       dialog->show();
       return exposed(dialog);
     }},
};

INSTANTIATE_TEST_SUITE_P(States, CloseInEveryState, ::testing::ValuesIn(kCloseStates),
                         [](const auto& info) { return std::string(info.param.name); });

// An open drop-down list holds the keyboard, so Alt+F4 reaches the application, not the window
// manager.
class AltF4WithAListOpen : public CloseInEveryState {
 protected:
  // The key as the display hands it over while the list holds the keyboard.
  static void pressAltF4() {
    QWidget* list = QApplication::activePopupWidget();
    QWidget* focus = QApplication::focusWidget();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QApplication::sendEvent(focus != nullptr && list->isAncestorOf(focus) ? focus : list, &press);
  }

  // Alt+F4 closes the open list and the main window, which ends the application.
  void expectAltF4EndsTheApplication() {
    pressAltF4();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list is still open";
    // Queued after the window's close.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] { exitAfterWhatIsQueued(window.handle() == nullptr ? 2 : 1); }, Qt::QueuedConnection);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "1: the window stayed; 2: closed without ending";
  }
};

TEST_F(AltF4WithAListOpen, ClosesTheListAndTheWindowItBelongsTo) {
  ASSERT_TRUE(openList(content));
  expectAltF4EndsTheApplication();
}

TEST_F(AltF4WithAListOpen, ACompletersListClosesWithTheWindow) {
  auto* layout = new QVBoxLayout(content);
  auto* field = new QLineEdit(content);
  layout->addWidget(field);
  field->setCompleter(new QCompleter(QStringList{"one", "two"}, field));
  field->completer()->complete();
  ASSERT_TRUE(exposed(field->completer()->popup()));
  ASSERT_EQ(QApplication::activePopupWidget(), field->completer()->popup());
  expectAltF4EndsTheApplication();
}

TEST_F(AltF4WithAListOpen, InADialogClosesTheListAndOnlyTheDialog) {
  auto* dialog = new QDialog(content);
  dialog->open();
  ASSERT_TRUE(exposed(dialog));
  ASSERT_TRUE(openList(dialog));
  bool windowThere = false;
  QObject::connect(dialog, &QDialog::finished, [&] {
    windowThere = window.handle() != nullptr;
    exitAfterWhatIsQueued(7);
  });
  pressAltF4();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list is still open";
  // Queued after the dialog's close.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        if (dialog->isVisible()) exitAfterWhatIsQueued(1);
      },
      Qt::QueuedConnection);
  EXPECT_EQ(QCoreApplication::exec(), 7) << "1: the dialog stayed; 0: the application ended";
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(windowThere);
}

}  // namespace
}  // namespace quorvane
