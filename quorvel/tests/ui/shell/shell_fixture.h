// A whole application state for shell tests without the host: the host's channels answered in
// memory (secure store, connectivity), services on a closed loopback port, the sample
// catalogues, and a session gateway the test signs in and out.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "core/event_loop_wait.h"
#include "core/fake_platform_channels.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/settings/app_settings.h"
#include "quorvel/shell/state/connectivity.h"
#include "quorvel/shell/state/session_gateway.h"
#include "support/belt_session.h"
#include "ui/shell/account_checks.h"

namespace quorvel::testing {

// Channels that also carry the host's event streams: a test sends an event with sendEvent().
class EventChannels : public FakePlatformChannels {
 public:
  std::shared_ptr<void> listenEvents(const std::string& channel, EventHandler onEvent) override {
    auto handle = std::make_shared<EventHandler>(std::move(onEvent));
    _listeners[channel].push_back(handle);
    return handle;
  }
  // Delivers `event` to every live listener of `channel`.
  void sendEvent(const std::string& channel, const nlohmann::json& event) {
    auto& list = _listeners[channel];
    for (const auto& weak : std::vector<std::weak_ptr<EventHandler>>(list.begin(), list.end())) {
      if (auto handler = weak.lock()) (*handler)(event);
    }
  }

 private:
  std::map<std::string, std::vector<std::weak_ptr<EventHandler>>> _listeners;
};

// Keeps a picture of a widget for a manual look ($QV_UI_GRAB_DIR, else the temp folder).
inline bool grabForLook(QWidget* widget, const QString& name) {
  QString folder = qEnvironmentVariable("QV_UI_GRAB_DIR");
  if (folder.isEmpty()) folder = QDir::temp().filePath("quorvel-ui-grabs");
  QDir().mkpath(folder);
  return widget->grab().save(QDir(folder).filePath(name));
}

class TestSession : public SessionGateway {
 public:
  explicit TestSession(bool signedIn) : _signedIn(std::make_shared<bool>(signedIn)) {}
  QCoro::Task<bool> isSignedIn() override { co_return *_signedIn; }
  QCoro::Task<void> clearSession() override {
    *_signedIn = false;
    co_return;
  }
  std::shared_ptr<bool> flag() const { return _signedIn; }

 private:
  std::shared_ptr<bool> _signedIn;
};

struct ShellFixture : ::testing::Test {
  EventChannels channels;
  FakeSecureStorage storage{channels};
  // The connection kinds the host reports; ["none"] is offline.
  nlohmann::json connectionKinds = nlohmann::json::array({"ethernet"});
  std::shared_ptr<bool> signedIn;

  ShellFixture() {
    channels.setHandler(kConnectivityChannel, [this](const std::string&, const nlohmann::json&) {
      return success(connectionKinds);
    });
  }

  // A started application state; `session` says whether a user is signed in. `logger` (the
  // process-wide one when null) must outlive the state.
  // The main frame's consent check (with its one-second pause) and the pool's reads end before
  // the state goes; a check cut off at exit would leave its coroutine behind.
  static void settleAccountChecks(AppState& state) { awaitAccountChecks(state); }

  std::unique_ptr<AppState> makeAppState(bool session,
                                         std::shared_ptr<AppEventsLogger> logger = nullptr) {
    (void)sampleBeltData();  // points the belt package at the sample catalogues
    QFile rootFile(QString::fromStdString(AppSettings::text("/tls/corporateRootPemFile")));
    EXPECT_TRUE(rootFile.open(QIODevice::ReadOnly));
    const std::string root = rootFile.readAll().toStdString();
    auto store = std::make_shared<SecureStorageProvider>(channels);
    auto vyrd = std::make_unique<vyrd::VYRD>(
        store,
        vyrd::Configuration::forIdentityBase("https://127.0.0.1:9/identity", "client", root));
    auto zelq = std::make_unique<zelq::ZELQ>(
        store, zelq::Configuration::load("prod", "client",
                                         {{"prod", "https://127.0.0.1:9/drive-history"}}, root));
    auto state = std::make_unique<AppState>(std::move(vyrd), std::move(zelq),
                                            BeltDataFacade::create(""), std::move(logger));
    auto gateway = std::make_unique<TestSession>(session);
    signedIn = gateway->flag();
    state->init(std::move(gateway));
    // The shell's screens without the drive history and saving, unless a test sets them up.
    state->leaveOutOfScreens({{"DriveHistoryCubit", "DriveHistoryRepo", "BeltResultRepo"}});
    return state;
  }
};

}  // namespace quorvel::testing
