// The whole application as a person meets it: the service emulator on a free loopback port, and
// one or more "machines", each the application module offscreen in a temporary home of its own
// (Documents, Downloads, an in-memory secure-store collection, the host's connectivity reports).
// Journeys drive the screens only, finding controls by objectName; the emulator's outbox gives
// the mailed codes. Every journey ends with no Qt warning.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/fake_platform_channels.h"
#include "object_store/database.h"
#include "quorvel/app/models/credential_reconciliation.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/app/widgets/app_view.h"
#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/flavor/flavor.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/settings/app_settings.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/empty_belt_result_widget.h"
#include "quorvel/shared/widgets/outlined_text_field.h"
#include "service_emulator/testing/emulator_process.h"
#include "support/emulator_fixture.h"
#include "support/memory_store.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/theme_fonts.h"
#include "zelq/zelq.h"

namespace quorvel::journeys {

using testing::click;

// The bound of every wait for a condition: far above what any step takes on two loaded cores, so
// that only a hang reaches it; a passing journey never waits for it.
inline constexpr int kBound = 240000;

inline bool waitUntil(const std::function<bool()>& condition, int boundMs = kBound) {
  return testing::waitUntil(condition, boundMs);
}

inline constexpr const char* kPassword = "Str0ng#Passw0rd";
inline constexpr const char* kConnectivityStatusChannel = "quorvel/connectivity_status";

// Delivers what is already posted, and what that posts in turn, a bounded number of times.
inline void drain() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// With QV_JOURNEY_TRACE set, prints each step with the seconds since the process began.
inline void trace(const char* step) {
  static const bool on = qEnvironmentVariableIsSet("QV_JOURNEY_TRACE");
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  if (on) std::fprintf(stderr, "[journey %7.2f s] %s\n", clock.elapsed() / 1000.0, step);
}

inline std::string readText(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// The host's end of the channels on one machine: its secure-store collection (a map), the
// connection kinds it reports (and their change events), the window size and the file picker.
class HostChannels : public testing::FakePlatformChannels {
 public:
  HostChannels() {
    setHandler(kSecureStorageChannel, [this](const std::string& method, const nlohmann::json& a) {
      if (method == "deleteAll") {
        collection.clear();
        return testing::success();
      }
      const std::string key = a.at("key").get<std::string>();
      if (method == "write") {
        collection[key] = a.at("value").get<std::string>();
        return testing::success();
      }
      if (method == "read") {
        auto found = collection.find(key);
        return testing::success(found == collection.end() ? nlohmann::json(nullptr)
                                                          : nlohmann::json(found->second));
      }
      if (method == "delete") {
        collection.erase(key);
        return testing::success();
      }
      return ChannelReply{};
    });
    setHandler("quorvel/connectivity", [this](const std::string&, const nlohmann::json&) {
      return testing::success(kinds);
    });
    setHandler("quorvel/window_size",
               [](const std::string&, const nlohmann::json&) { return testing::success(); });
    setHandler("quorvel/file_selector", [](const std::string&, const nlohmann::json&) {
      return testing::success(nlohmann::json(nullptr));
    });
  }

  std::shared_ptr<void> listenEvents(const std::string& channel, EventHandler onEvent) override {
    auto handle = std::make_shared<EventHandler>(std::move(onEvent));
    _listeners[channel].push_back(handle);
    return handle;
  }
  // The host reports a new set of connection kinds (["none"] is offline).
  void reportConnection(const nlohmann::json& newKinds) {
    kinds = newKinds;
    auto& list = _listeners[kConnectivityStatusChannel];
    for (const auto& weak : std::vector<std::weak_ptr<EventHandler>>(list.begin(), list.end())) {
      if (auto handler = weak.lock()) (*handler)(kinds);
    }
  }

  std::string stored(const std::string& key) const {
    auto found = collection.find("qvel_collection:" + key);
    return found == collection.end() ? std::string() : found->second;
  }

  std::map<std::string, std::string> collection;
  nlohmann::json kinds = nlohmann::json::array({"ethernet"});

 private:
  std::map<std::string, std::vector<std::weak_ptr<EventHandler>>> _listeners;
};

// Runs `work` on a worker thread while the UI thread keeps serving the channels.
template <typename F>
auto offUi(F work) {
  auto task = offThread(work);
  EXPECT_TRUE(waitUntil([&] { return task.isReady(); }));
  return QCoro::waitFor(std::move(task));
}

// One installation of the application: start-up's steps over a temporary home, then the root
// view at the first location.
class Machine {
 public:
  explicit Machine(const std::string& serviceBaseUrl) : _serviceBaseUrl(serviceBaseUrl) {
    QDir(home.path()).mkpath("Documents");
  }
  ~Machine() { shutDown(); }

  // From now on the home is reached through a symbolic link (a linked /home, say): the folder
  // `real` inside the temporary home, named by the link `linked` beside it.
  void linkHome() {
    QDir(home.path()).mkpath("real/Documents");
    ASSERT_TRUE(QFile::link(home.filePath("real"), home.filePath("linked")));
    _homePath = home.filePath("linked");
  }
  QString homePath() const { return _homePath.isEmpty() ? home.path() : _homePath; }

  // Makes this machine's home the process's one (the reports go to its Downloads folder).
  void useHome() {
    const QDir dir(homePath());
    qputenv("HOME", homePath().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(".config").toUtf8());
    const QString runtime = dir.filePath(".runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
  }
  QString downloads() const { return QDir(homePath()).filePath("Downloads"); }

  void start() {
    useHome();
    const FlavorMap env = Flavor::flavorConfig().active();
    auto store = std::make_shared<SecureStorageProvider>(channels);
    offUi([store, env] {
      SecureStorageProvider* raw = store.get();
      return reconcileCredentials(
          *store, [raw] { raw->deleteAll(); }, env);
    });
    const std::string root = readText(AppSettings::text("/tls/corporateRootPemFile"));
    std::map<std::string, std::string> identity, history;
    for (const auto& [name, url] :
         AppSettings::all().at("services").at("identityBaseUrls").items()) {
      identity[name] = _serviceBaseUrl + "identity/";
    }
    for (const auto& [name, url] :
         AppSettings::all().at("services").at("driveHistoryBaseUrls").items()) {
      history[name] = _serviceBaseUrl + "drive-history";
    }
    auto vyrd = std::make_unique<vyrd::VYRD>(
        store, vyrd::Configuration::load(env.at("cmsEnv"), env.at("appClientId"), identity, root));
    auto zelq = std::make_unique<zelq::ZELQ>(
        store, zelq::Configuration::load(env.at("zelqEnv"), env.at("appClientId"), history, root));
    database = std::make_unique<object_store::Database>(
        QDir(homePath()).filePath("Documents").toStdString());
    Database::registerAdapters(*database);
    state = std::make_unique<AppState>(std::move(vyrd), std::move(zelq),
                                       BeltDataFacade::create(QV_SAMPLE_ASSET_DIR));
    state->init();
    object_store::Database* db = database.get();
    state->initDriveHistory([db]() -> object_store::Database& { return *db; });
    state->initBeltResultRepo(state->zelq());
    view = std::make_unique<AppView>(*state, channels);
    view->resize(1900, 1080);
    testing::showAndSettle(view.get());
  }

  // A fresh view over this machine's state, starting at `location`, inside `host` (a window
  // standing for the executable's); the view it replaces goes first.
  void openViewIn(QWidget* host, const QString& location) {
    view.reset();
    drain();
    view = std::make_unique<AppView>(*state, channels, location, AppView::Scheduler{}, host);
  }

  // Waits for what still runs off the UI thread (the frame's consent check, store reads,
  // synchronisation), then takes the view and the state down.
  void shutDown() {
    if (!state) return;
    settle();
    view.reset();
    drain();
    settle();
    state.reset();
    database.reset();
  }
  void settle() {
    using Kind = CookieConsentState::Kind;
    waitUntil([&] {
      const CookieConsentState& consent = state->cookieConsentCubit().state();
      return !consent.is(Kind::CookieConsentCheckRequestedState) &&
             !consent.is(Kind::CookieConsentCreationRequestedState) &&
             QThreadPool::globalInstance()->activeThreadCount() == 0;
    });
    drain();
  }

  QString route() const { return view->appRouter().currentLocation(); }

  // The visible widget called `name` in any window of this machine.
  template <typename T = QWidget>
  T* find(const QString& name) const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || !belongsHere(top)) continue;
      if (top->objectName() == name) {
        if (auto* typed = qobject_cast<T*>(top)) return typed;
      }
      for (T* found : top->findChildren<T*>(name)) {
        if (found->isVisible()) return found;
      }
    }
    return nullptr;
  }
  template <typename T = QWidget>
  T* waitFor(const QString& name, int boundMs = kBound) const {
    T* found = nullptr;
    waitUntil([&] { return (found = find<T>(name)) != nullptr; }, boundMs);
    if (!found) {
      QStringList shown;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
          shown << top->objectName() + "(" + top->metaObject()->className() + ")";
      }
      ADD_FAILURE() << "never shown: " << name.toStdString() << "; route " << route().toStdString()
                    << "; windows: " << shown.join(", ").toStdString();
    }
    return found;
  }
  void press(const QString& name) const {
    trace(("press " + name.toStdString()).c_str());
    QWidget* w = waitFor(name);
    ASSERT_NE(w, nullptr);
    click(w);
  }
  // Types into an outlined text field (account screens and dialogs).
  void type(const QString& field, const QString& text) const {
    auto* f = waitFor<OutlinedTextField>(field);
    ASSERT_NE(f, nullptr);
    f->lineEdit()->selectAll();
    testing::typeInto(f->lineEdit(), text);
  }
  // Replaces the text of a plain line edit and leaves it, as tabbing out does.
  void enter(const QString& name, const QString& text) const {
    auto* edit = waitFor<QLineEdit>(name);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    drain();
  }
  // Picks the entry `text` of a drop-down with the arrow keys.
  void choose(const QString& name, const QString& text) const {
    QWidget* holder = waitFor(name);
    ASSERT_NE(holder, nullptr);
    auto* combo = qobject_cast<QComboBox*>(holder);
    if (!combo) combo = holder->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    for (int i = 0; i < 300 && combo->currentIndex() != target; ++i) {
      QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    ASSERT_EQ(combo->currentIndex(), target);
  }

  // Picks the entry of a numeric drop-down nearest to `value`.
  void chooseNearest(const QString& name, double value) const {
    auto* combo = waitFor<QComboBox>(name);
    ASSERT_NE(combo, nullptr);
    int best = -1;
    for (int i = 0; i < combo->count(); ++i) {
      const double v = combo->itemText(i).toDouble();
      if (best < 0 || std::abs(v - value) < std::abs(combo->itemText(best).toDouble() - value)) {
        best = i;
      }
    }
    ASSERT_GE(best, 0) << name.toStdString();
    choose(name, combo->itemText(best));
  }

  QTemporaryDir home;
  HostChannels channels;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<AppState> state;
  std::unique_ptr<AppView> view;

 private:
  bool belongsHere(QWidget* top) const {
    if (!view) return false;
    // The view's own window, or the window it was opened in.
    if (top == view.get() || top == view->window()) return true;
    // Dialogs are windows of their own, parented into the view.
    for (QObject* p = top->parent(); p; p = p->parent()) {
      if (p == view.get()) return true;
    }
    return false;
  }

  std::string _serviceBaseUrl;
  QString _homePath;  // empty: the temporary home itself
};

class JourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
      _savedEnv.emplace_back(name, qgetenv(name));
    setAssetFolder(QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/..")));
    velmora::registerThemeFonts({QStringLiteral(QV_TEST_ASSET_DIR "/fonts")});
    ASSERT_TRUE(emulatorState.isValid());
    emulator = std::make_unique<qv_testing::EmulatorProcess>(
        qv_testing::EmulatorOptions{emulatorState.path().toStdString(), false, {}});
    warnings = std::make_unique<testing::WarningCollector>();
  }
  void TearDown() override {
    machines.clear();
    drain();
    // The offscreen platform's own notes on what it cannot do (raise a menu, grab the keyboard)
    // are no warnings of the application.
    std::vector<std::string> raised;
    for (const std::string& w : warnings->warnings()) {
      if (w.rfind("This plugin does not support", 0) == 0) continue;
      if (std::any_of(_allowed.begin(), _allowed.end(),
                      [&w](const std::string& a) { return w.find(a) != std::string::npos; })) {
        continue;
      }
      raised.push_back(w);
    }
    EXPECT_TRUE(raised.empty()) << "Qt warned: " << raised.front();
    warnings.reset();
    for (const auto& [name, value] : _savedEnv) qputenv(name, value);
  }

  // A warning the journey expects (its text holds `part`).
  void allowWarning(const std::string& part) { _allowed.push_back(part); }

  Machine& newMachine() {
    machines.push_back(std::make_unique<Machine>(emulator->baseUrl()));
    return *machines.back();
  }

  // An identity client of the test's own (another device of the same person): makes verified
  // accounts for the journeys that are not about registering, and can end a user's sessions.
  vyrd::VYRD& identity() {
    if (!_identity) {
      _identityStore = std::make_shared<vyrd::testing::MemoryStore>();
      _identityStore->add("clientId", vyrd::testing::kClientId);
      _identityStore->add("clientSecret", vyrd::testing::kClientSecret);
      _identityStore->add("sk", vyrd::testing::kSecretName);
      _identity = std::make_unique<vyrd::VYRD>(
          _identityStore, vyrd::Configuration::forIdentityBase(
                              emulator->identityUrl(), vyrd::testing::kAppClientId,
                              readText(qv_testing::EmulatorProcess::rootPemPath())));
    }
    return *_identity;
  }
  void registerVerified(const std::string& email) {
    auto& users = identity().userManager();
    ASSERT_NE(users.create({email, "1700000000000", "+10000000000", kPassword, "en-US"}).userId,
              "null");
    auto code = emulator->latestCode(email, "verification");
    ASSERT_TRUE(code);
    ASSERT_EQ(users.verify({email, *code}).message, "success");
  }
  // Ends every session of the user at the service: signing out on the test's device revokes
  // all the user's refresh tokens, and the service's clock then moves past the lifetime of the
  // access tokens already handed out (the application's too).
  void endSessionsOf(const std::string& email) {
    identity().authenticationManager().authenticateUser({email, kPassword});
    ASSERT_TRUE(identity().authenticationManager().logoutUser({email}).has_value());
    emulator->advanceClock(2 * 3600);
  }

  // The user's projects the service holds (deleted ones left out), read on the test's device.
  std::vector<zelq::DriveHistory> recordsAtTheService(const std::string& email) {
    identity().authenticationManager().authenticateUser({email, kPassword});
    std::string base = emulator->driveHistoryUrl();
    base.pop_back();
    zelq::ZELQ history(_identityStore,
                       zelq::Configuration{vyrd::testing::kAppClientId, base,
                                           readText(qv_testing::EmulatorProcess::rootPemPath())});
    zelq::DriveHistoryListRequest request;
    request.filter = {{"deleted", "false"}};
    std::vector<zelq::DriveHistory> live;
    for (auto& record : history.driveHistoryManager().list(request).data) {
      if (record.isDeleted != true) live.push_back(std::move(record));
    }
    return live;
  }
  // Their names, sorted.
  std::vector<std::string> projectsAtTheService(const std::string& email) {
    std::vector<std::string> names;
    for (const auto& record : recordsAtTheService(email)) names.push_back(record.name.value_or(""));
    std::sort(names.begin(), names.end());
    return names;
  }

  QTemporaryDir emulatorState;
  std::unique_ptr<qv_testing::EmulatorProcess> emulator;
  std::unique_ptr<testing::WarningCollector> warnings;
  std::vector<std::unique_ptr<Machine>> machines;

 private:
  std::vector<std::string> _allowed;
  std::shared_ptr<vyrd::testing::MemoryStore> _identityStore;
  std::unique_ptr<vyrd::VYRD> _identity;
  std::vector<std::pair<const char*, QByteArray>> _savedEnv;
};

}  // namespace quorvel::journeys
