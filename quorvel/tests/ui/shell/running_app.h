// The whole application against the service emulator, for tests that drive its windows as a
// person does: the first start's secure-store entries, an application state over the
// emulator's services, controls found among the visible windows by objectName, typed into and
// pressed, and the orderly stop (the account checks and the pool's work end before the state).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <map>
#include <memory>
#include <string>

#include "core/fake_platform_channels.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/app/widgets/app_view.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/widgets/outlined_text_field.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "service_emulator/testing/emulator_process.h"
#include "support/emulator_fixture.h"
#include "support/ui_harness.h"
#include "ui/shell/account_checks.h"

namespace quorvel::testing {

// The secure-store entries of a first start: the application's client credentials.
inline void seedFirstStart(std::map<std::string, std::string>& entries) {
  for (const auto& [key, value] :
       std::map<std::string, std::string>{{"isFirstTimeUser", "true"},
                                          {"clientId", vyrd::testing::kClientId},
                                          {"clientSecret", vyrd::testing::kClientSecret},
                                          {"sk", vyrd::testing::kSecretName}}) {
    entries["qvel_collection:" + key] = value;
  }
}

// The host's channels as the application sees them: an in-memory secure store, an online
// connection and a file picker that answers with a prepared path (none when empty).
class MemoryHostChannels : public FakePlatformChannels {
 public:
  MemoryHostChannels() {
    setHandler(kSecureStorageChannel, [this](const std::string& method, const nlohmann::json& a) {
      if (method == "write") {
        entries[a.at("key").get<std::string>()] = a.at("value").get<std::string>();
        return success();
      }
      if (method == "read") {
        auto found = entries.find(a.at("key").get<std::string>());
        return success(found == entries.end() ? nlohmann::json(nullptr)
                                              : nlohmann::json(found->second));
      }
      if (method == "delete") {
        entries.erase(a.at("key").get<std::string>());
        return success();
      }
      if (method == "deleteAll") {
        entries.clear();
        return success();
      }
      return ChannelReply{};
    });
    setHandler("quorvel/connectivity", [](const std::string&, const nlohmann::json&) {
      return success(nlohmann::json::array({"wifi"}));
    });
    setHandler("quorvel/file_selector", [this](const std::string&, const nlohmann::json&) {
      return success(pickedFile.empty() ? nlohmann::json(nullptr) : nlohmann::json(pickedFile));
    });
  }

  // What the application stored under that key of its collection ("" when nothing).
  std::string stored(const std::string& key) const {
    auto found = entries.find("qvel_collection:" + key);
    return found == entries.end() ? std::string() : found->second;
  }

  std::map<std::string, std::string> entries;
  std::string pickedFile;
};

// An application state whose identity and drive-history services are the emulator's, with the
// belt catalogues of `catalogues` ("" for the belt package's own folder).
inline std::unique_ptr<AppState> makeEmulatorAppState(
    qv_testing::EmulatorProcess& emulator, PlatformChannels& channels,
    const std::string& catalogues, std::shared_ptr<AppEventsLogger> logger = {}) {
  QFile rootFile(QString::fromStdString(qv_testing::EmulatorProcess::rootPemPath()));
  EXPECT_TRUE(rootFile.open(QIODevice::ReadOnly));
  const std::string root = rootFile.readAll().toStdString();
  auto store = std::make_shared<SecureStorageProvider>(channels);
  auto vyrd = std::make_unique<vyrd::VYRD>(
      store, vyrd::Configuration::forIdentityBase(emulator.identityUrl(),
                                                  vyrd::testing::kAppClientId, root));
  std::string historyUrl = emulator.driveHistoryUrl();
  historyUrl.pop_back();  // the SDK's base URL has no trailing slash
  auto zelq = std::make_unique<zelq::ZELQ>(
      store, zelq::Configuration{vyrd::testing::kAppClientId, historyUrl, root});
  return std::make_unique<AppState>(std::move(vyrd), std::move(zelq),
                                    BeltDataFacade::create(catalogues), std::move(logger));
}

// Working the visible windows of the running application.
struct RunningAppDriver {
  // The visible widget of that name in any top-level window.
  template <typename T = QWidget>
  static T* find(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      if (top->objectName() == name) {
        if (auto* typed = qobject_cast<T*>(top)) return typed;
      }
      if (auto* found = top->findChild<T*>(name)) {
        if (found->isVisible()) return found;
      }
    }
    return nullptr;
  }
  template <typename T = QWidget>
  static T* waitFor(const QString& name) {
    T* found = nullptr;
    waitUntil([&] { return (found = find<T>(name)) != nullptr; }, 30000);
    if (!found) ADD_FAILURE() << "never shown: " << name.toStdString();
    return found;
  }
  static void type(const QString& field, const QString& text) {
    auto* f = waitFor<OutlinedTextField>(field);
    ASSERT_NE(f, nullptr);
    typeInto(f->lineEdit(), text);
  }
  static void press(const QString& name) {
    QWidget* w = waitFor(name);
    ASSERT_NE(w, nullptr);
    click(w);
  }

  // Signs in on the sign-in page, accepts the cookies and completes the profile in its dialog;
  // ends on the dashboard.
  static void signInThroughTheGate(AppView& view, const QString& email, const QString& password,
                                   const QString& firstName, const QString& lastName) {
    type("login_email_form_field", email);
    type("login_password_form_field", password);
    press("login_button");
    press("accept_all_button");
    type("first_name_field", firstName);
    type("last_name_field", lastName);
    auto* save = waitFor<SpinnerButton>("save_and_continue_button");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(waitUntil([&] { return save->canAct(); }));
    click(save);
    ASSERT_TRUE(waitUntil([&] { return find("profile_creation_dialog") == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return view.appRouter().currentLocation() == "/dashboard"; }));
  }

  // Closes the window and drops the state once its account checks and the pool's work ended
  // (requests on the pool may wait for the secure store, which answers on this thread).
  static void closeApp(std::unique_ptr<AppView>& view, std::unique_ptr<AppState>& state) {
    view.reset();
    if (state) awaitAccountChecks(*state);
    QCoreApplication::processEvents();
    state.reset();
  }
};

}  // namespace quorvel::testing
