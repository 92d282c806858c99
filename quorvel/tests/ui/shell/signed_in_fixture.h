// The whole application signed in against the service emulator, as a person gets there: a
// verified user signs in on the sign-in page, accepts the cookies and completes the profile,
// which opens the user's project store (in a temporary folder). The host's channels are
// answered in memory.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include "app/state/app_state.h"
#include "app/widgets/app_view.h"
#include "authentication/widgets/account_controls.h"
#include "cookie_consent/state/cookie_consent_cubit.h"
#include "core/fake_platform_channels.h"
#include "core/store_test_support.h"
#include "drive_history/repos/database.h"
#include "drive_history/repos/drive_history_repo.h"
#include "drive_history/state/drive_history_cubit.h"
#include "layouts/state/connectivity.h"
#include "shared/secure_storage/secure_storage_provider.h"
#include "shared/widgets/app_assets.h"
#include "shared/widgets/outlined_text_field.h"
#include "support/belt_session.h"
#include "support/ui_harness.h"
#include "testing/emulator_process.h"
#include "theme/theme_fonts.h"

namespace quorvel::testing {

inline constexpr const char* kSignedInClientId = "zc5x8wemh2ky07dqf3bnua6tiv";
inline constexpr const char* kSignedInPassword = "Str0ng#Passw0rd";

struct SignedInFixture : ::testing::Test {
  qv_testing::EmulatorProcess emulator;
  FakePlatformChannels channels;
  FakeSecureStorage storage{channels};
  // The connection kinds the host reports; ["none"] is offline.
  nlohmann::json connectionKinds = nlohmann::json::array({"wifi"});
  QTemporaryDir folder;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<AppState> appState;
  std::unique_ptr<AppView> view;

  static std::string readText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }

  void SetUp() override {
    setAssetFolder(QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/..")));
    velmora::registerThemeFonts({QStringLiteral(QV_TEST_ASSET_DIR "/fonts")});
    (void)sampleBeltData();  // the belt package reads the sample catalogues
    channels.setHandler(kConnectivityChannel, [this](const std::string&, const nlohmann::json&) {
      return success(connectionKinds);
    });
    for (const auto& [key, value] : std::map<std::string, std::string>{
             {"isFirstTimeUser", "true"},
             {"clientId", "p3xwt7nzc0q9yfe2sulk8hm5do"},
             {"clientSecret", "w2zq7xnc5ye0pa8tmhs3vj6iob1ruf4lgk9wdx2nz7qe5cy0tba"},
             {"sk", "Kp7WzN3vQm8LtY2hBc5XsF9jGd0RnV6u"}}) {
      storage.entries["qvel_collection:" + key] = value;
    }
    const std::string root = readText(qv_testing::EmulatorProcess::rootPemPath());
    auto store = std::make_shared<SecureStorageProvider>(channels);
    auto vyrd = std::make_unique<vyrd::VYRD>(
        store,
        vyrd::Configuration::forIdentityBase(emulator.identityUrl(), kSignedInClientId, root));
    std::string historyUrl = emulator.driveHistoryUrl();
    historyUrl.pop_back();  // the SDK's base URL has no trailing slash
    auto zelq = std::make_unique<zelq::ZELQ>(
        store, zelq::Configuration{kSignedInClientId, historyUrl, root});
    appState =
        std::make_unique<AppState>(std::move(vyrd), std::move(zelq), BeltDataFacade::create(""));
    appState->init();
    ASSERT_TRUE(folder.isValid());
    database = std::make_unique<object_store::Database>(folder.path().toStdString());
    Database::registerAdapters(*database);
    appState->initDriveHistory([this]() -> object_store::Database& { return *database; });
    appState->initBeltResultRepo(appState->zelq());
  }

  void TearDown() override {
    view.reset();
    // Requests still on the pool may wait for the secure store, which answers on this thread;
    // the main frame's consent check ends before the state goes too.
    waitUntil(
        [&] {
          using Kind = CookieConsentState::Kind;
          const CookieConsentState& consent = appState->cookieConsentCubit().state();
          return !consent.is(Kind::CookieConsentCheckRequestedState) &&
                 !consent.is(Kind::CookieConsentCreationRequestedState) &&
                 QThreadPool::globalInstance()->activeThreadCount() == 0;
        },
        60000);
    QCoreApplication::processEvents();
    appState.reset();
  }

  // The visible widget of that name in any top-level window.
  template <typename T = QWidget>
  T* find(const QString& name) const {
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
  T* waitFor(const QString& name) const {
    T* found = nullptr;
    waitUntil([&] { return (found = find<T>(name)) != nullptr; }, 30000);
    if (!found) ADD_FAILURE() << "never shown: " << name.toStdString();
    return found;
  }
  void type(const QString& field, const QString& text) {
    auto* f = waitFor<OutlinedTextField>(field);
    ASSERT_NE(f, nullptr);
    typeInto(f->lineEdit(), text);
  }
  void press(const QString& name) {
    QWidget* w = waitFor(name);
    ASSERT_NE(w, nullptr);
    click(w);
  }
  QString route() const { return view->appRouter().currentLocation(); }
  // Handles what is queued now, deferred deletions included.
  static void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Registers and verifies the user through the outbox, then signs in on the sign-in page and
  // passes the consent and profile gate; ends on the dashboard with the project store open.
  void signIn(const std::string& email) {
    auto& users = appState->vyrd().userManager();
    users.create({email, "1700000000000", "+10000000000", kSignedInPassword, "en-US"});
    const auto code = emulator.latestCode(email, "verification");
    ASSERT_TRUE(code);
    ASSERT_EQ(users.verify({email, *code}).message, "success");
    view = std::make_unique<AppView>(*appState, channels, "/");
    view->resize(1512, 982);
    showAndSettle(view.get());
    type("login_email_form_field", QString::fromStdString(email));
    type("login_password_form_field", kSignedInPassword);
    press("login_button");
    press("accept_all_button");
    type("first_name_field", "Ada");
    type("last_name_field", "Tester");
    auto* save = waitFor<SpinnerButton>("save_and_continue_button");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(waitUntil([&] { return save->canAct(); }));
    click(save);
    ASSERT_TRUE(waitUntil([&] { return find("profile_creation_dialog") == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return route() == "/dashboard"; }));
    ASSERT_TRUE(
        waitUntil([&] { return history().isRepoInitialized() && !history().isSyncing(); }, 60000));
  }

  DriveHistoryCubit& history() const { return appState->driveHistoryCubit(); }
  DriveHistoryRepo& historyRepo() const { return appState->driveHistoryRepo(); }

  // The user's saved projects that are not deleted, as the store holds them.
  std::vector<std::shared_ptr<DriveHistoryEntity>> storedProjects() const {
    auto all = quorvel_test::await(historyRepo().getAllDriveHistories());
    std::erase_if(all, [](const auto& r) { return r->isDeleted; });
    return all;
  }
  std::shared_ptr<DriveHistoryEntity> storedProject(const std::string& name) const {
    for (auto& r : storedProjects()) {
      if (r->name == name) return r;
    }
    return nullptr;
  }

  // A saved project in the user's store, as a save on this computer leaves it.
  std::shared_ptr<DriveHistoryEntity> saveProjectLocally(const std::string& name,
                                                         const std::string& description) {
    auto record = quorvel_test::sampleEntity("tmp");
    record->name = name;
    record->description = description;
    quorvel_test::await(historyRepo().saveNewRecord(std::nullopt, record));
    quorvel_test::await(history().loadNonDeletedRecords());
    return storedProject(name);
  }
};

}  // namespace quorvel::testing
