// The window closed while one request of the start-up or of the sign-in waits for the service's
// answer. The module starts as the executable starts it (start-up, then the root view inside the
// host's root widget, and the state's teardown when the root goes); the service holds the one
// request until the test releases it, after the close. Under the sanitizers the state must
// outlive every coroutine that refers to it, and nothing may be printed: an ended request is an
// expected end, not a failure.

#include <fcntl.h>
#include <unistd.h>

#include <QPointer>

#include "journeys/journey_fixture.h"
#include "quorvel/app/widgets/app_bootstrap.h"
#include "quorvel/shell/widgets/account_controls.h"

namespace quorvel::journeys {
namespace {

// Collects what is written to the process's stderr while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    _saved = ::dup(STDERR_FILENO);
    _file = std::tmpfile();
    ::dup2(::fileno(_file), STDERR_FILENO);
  }
  ~StderrCapture() { restore(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Ends the capture and gives what was written.
  std::string text() {
    restore();
    std::string written;
    std::rewind(_file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, _file)) > 0;) {
      written.append(buffer, n);
    }
    return written;
  }

 private:
  void restore() {
    if (_saved < 0) return;
    std::fflush(stderr);
    ::dup2(_saved, STDERR_FILENO);
    ::close(_saved);
    _saved = -1;
  }
  int _saved = -1;
  std::FILE* _file = nullptr;
};

// One request the service holds: the text its path holds, and whether it is one of the start of
// a user signed in before (else of the sign-in).
struct HeldRequest {
  const char* request;
  const char* pathContains;
  bool atStart;
};

class CloseWhileWaiting : public JourneyTest {
 protected:
  // One start of the module as the executable makes it, in `machine`'s home and channels.
  struct Run {
    QPointer<QWidget> root;
    // An app-wide holder: null once the state has gone.
    QPointer<QObject> stateAlive;
    bool built = false;
  };

  std::unique_ptr<Run> startModule(Machine& machine) {
    machine.useHome();
    auto run = std::make_unique<Run>();
    run->root = new QWidget;
    run->root->resize(1900, 1080);
    // The channels go with the root, as the module's entry makes them.
    auto* channels = new HostChannels;
    channels->collection = machine.channels.collection;
    channels->setParent(run->root);
    _channels = channels;
    testing::showAndSettle(run->root);
    // One object store per process: every start here shares this folder.
    static QTemporaryDir documents;
    StartUpOptions options;
    options.serviceBaseUrl = emulator->baseUrl();
    options.beltAssetRoot = QV_SAMPLE_ASSET_DIR;
    options.documentsFolder = documents.filePath("Documents").toStdString();
    options.preferencesFile = documents.filePath("analytics.json").toStdString();
    Run* raw = run.get();
    appBootstrap(run->root, *channels, options, [raw, channels](AppState& state) -> QWidget* {
      raw->built = true;
      raw->stateAlive = &state.routingBloc();
      return new AppView(state, *channels);
    });
    return run;
  }

  // The root's window, or a window (a dialog) parented into it.
  static bool belongsTo(const QWidget* top, const QWidget* root) {
    for (const QObject* p = top; p; p = p->parent()) {
      if (p == root) return true;
    }
    return false;
  }

  template <typename T = QWidget>
  T* find(const Run& run, const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || !belongsTo(top, run.root)) continue;
      for (T* found : top->findChildren<T*>(name)) {
        if (found->isVisible()) return found;
      }
    }
    return nullptr;
  }
  template <typename T = QWidget>
  T* waitFor(const Run& run, const QString& name) {
    T* found = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (found = find<T>(run, name)) != nullptr; }))
        << "never shown: " << name.toStdString();
    return found;
  }
  void press(const Run& run, const QString& name) {
    QWidget* w = waitFor(run, name);
    ASSERT_NE(w, nullptr);
    click(w);
  }
  void type(const Run& run, const QString& field, const QString& text) {
    auto* f = waitFor<OutlinedTextField>(run, field);
    ASSERT_NE(f, nullptr);
    testing::typeInto(f->lineEdit(), text);
  }
  void signIn(const Run& run, const std::string& email) {
    press(run, "start_operation_savings_today");
    type(run, "login_email_form_field", QString::fromStdString(email));
    type(run, "login_password_form_field", kPassword);
    press(run, "login_button");
  }

  // Closes the window as the host does (its root goes at once), lets the pool's work end, then
  // releases the held answer; the state must go, and nothing be printed.
  void closeThenRelease(Run& run) {
    ASSERT_TRUE(run.built);
    StderrCapture printed;
    delete run.root;
    // The closed window's transfers end; their coroutines are resumed only below, after the
    // state's first look at whether it may go.
    QThreadPool::globalInstance()->waitForDone(kBound);
    emulator->restart();
    EXPECT_TRUE(waitUntil([&] { return run.stateAlive.isNull(); })) << "the state never went";
    drain();
    EXPECT_EQ(printed.text(), "");
  }

  // Closes the window while the service holds `request`, then releases it.
  void closeWhileHeld(const HeldRequest& request, const std::string& email) {
    SCOPED_TRACE(request.request);
    trace(request.request);
    registerVerified(email);
    Machine& machine = newMachine();
    if (request.atStart) {
      // The first start signs in and ends cleanly; the second is closed while it waits.
      auto first = startModule(machine);
      signIn(*first, email);
      ASSERT_TRUE(waitUntil([&] {
        return find(*first, "cookie_consent_dialog") || find(*first, "profile_creation_dialog");
      }));
      if (find(*first, "cookie_consent_dialog")) press(*first, "accept_all_button");
      ASSERT_NE(waitFor(*first, "profile_creation_dialog"), nullptr);
      type(*first, "first_name_field", "Ada");
      type(*first, "last_name_field", "Lovelace");
      auto* save = waitFor<SpinnerButton>(*first, "save_and_continue_button");
      ASSERT_NE(save, nullptr);
      ASSERT_TRUE(waitUntil([&] { return save->canAct(); }));
      click(save);
      ASSERT_TRUE(waitUntil([&] { return find(*first, "profile_creation_dialog") == nullptr; }));
      ASSERT_NE(waitFor(*first, "dashboard_screen"), nullptr);
      machine.channels.collection = _channels->collection;
      // The start's pool work may wait on the secure store, which answers on this thread: wait
      // with the event loop running.
      ASSERT_TRUE(
          waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
      closeThenRelease(*first);
      emulator->setFaults({{"slowMs", 600000}, {"pathContains", request.pathContains}});
      auto second = startModule(machine);
      ASSERT_TRUE(waitUntil(
          [&] { return emulator->control("GET", "/_emulator/faults").at("calls") > 0; }, 60000))
          << "never asked for";
      closeThenRelease(*second);
    } else {
      auto run = startModule(machine);
      emulator->setFaults({{"slowMs", 600000}, {"pathContains", request.pathContains}});
      signIn(*run, email);
      // Later requests (the new user's profile) come only once the consent is given or the names
      // saved.
      const auto asked = [&] {
        return emulator->control("GET", "/_emulator/faults").at("calls") > 0;
      };
      ASSERT_TRUE(waitUntil(
          [&] {
            return asked() || find(*run, "cookie_consent_dialog") ||
                   find(*run, "profile_creation_dialog");
          },
          60000))
          << "never asked for";
      if (!asked() && find(*run, "cookie_consent_dialog")) {
        press(*run, "accept_all_button");
        ASSERT_TRUE(
            waitUntil([&] { return asked() || find(*run, "profile_creation_dialog"); }, 60000))
            << "never asked for";
      }
      if (!asked()) {
        type(*run, "first_name_field", "Ada");
        type(*run, "last_name_field", "Lovelace");
        auto* save = waitFor<SpinnerButton>(*run, "save_and_continue_button");
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(waitUntil([&] { return save->canAct(); }));
        click(save);
      }
      ASSERT_TRUE(waitUntil(asked, 60000)) << "never asked for";
      closeThenRelease(*run);
    }
    emulator->clearFaults();
  }

  QPointer<HostChannels> _channels;
};

TEST_F(CloseWhileWaiting, AHeldRequestOfTheSignInEndsWithoutTouchingTheGoneState) {
  const HeldRequest held[] = {
      {"the client's own sign-in for the catalogue key", "app-login", false},
      {"the catalogue key", "secrets", false},
      {"the user's sign-in", "user-login", false},
      {"the profile after the sign-in", "profiles", false},
  };
  int account = 0;
  for (const HeldRequest& request : held) {
    closeWhileHeld(request, "held" + std::to_string(++account) + "@example.com");
  }
}

// A user signed in before: the second start is closed while one of its requests waits.
TEST_F(CloseWhileWaiting, AHeldRequestOfTheStartEndsWithoutTouchingTheGoneState) {
  const HeldRequest held[] = {
      {"the profile at start", "profiles", true},
      {"the consent at start", "consents", true},
      {"the projects at start", "drive-history", true},
  };
  int account = 0;
  for (const HeldRequest& request : held) {
    closeWhileHeld(request, "start" + std::to_string(++account) + "@example.com");
  }
}

}  // namespace
}  // namespace quorvel::journeys
