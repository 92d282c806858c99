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

#include "core/fake_platform_channels.h"
#include "core/store_test_support.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/app/widgets/app_view.h"
#include "quorvel/cookie_consent/state/cookie_consent_cubit.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/outlined_text_field.h"
#include "quorvel/shell/state/connectivity.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "service_emulator/testing/emulator_process.h"
#include "support/belt_session.h"
#include "support/ui_harness.h"
#include "ui/shell/running_app.h"
#include "velmora_ui/theme/theme_fonts.h"

namespace quorvel::testing {

inline constexpr const char* kSignedInPassword = "Str0ng#Passw0rd";

struct SignedInFixture : ::testing::Test, RunningAppDriver {
  qv_testing::EmulatorProcess emulator;
  FakePlatformChannels channels;
  FakeSecureStorage storage{channels};
  // The connection kinds the host reports; ["none"] is offline.
  nlohmann::json connectionKinds = nlohmann::json::array({"wifi"});
  QTemporaryDir folder;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<AppState> appState;
  std::unique_ptr<AppView> view;

  void SetUp() override {
    setAssetFolder(QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/..")));
    velmora::registerThemeFonts({QStringLiteral(QV_TEST_ASSET_DIR "/fonts")});
    (void)sampleBeltData();  // the belt package reads the sample catalogues
    channels.setHandler(kConnectivityChannel, [this](const std::string&, const nlohmann::json&) {
      return success(connectionKinds);
    });
    seedFirstStart(storage.entries);
    appState = makeEmulatorAppState(emulator, channels, "");
    appState->init();
    ASSERT_TRUE(folder.isValid());
    database = std::make_unique<object_store::Database>(folder.path().toStdString());
    Database::registerAdapters(*database);
    appState->initDriveHistory([this]() -> object_store::Database& { return *database; });
    appState->initBeltResultRepo(appState->zelq());
  }

  void TearDown() override { closeApp(view, appState); }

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
    signInThroughTheGate(*view, QString::fromStdString(email), kSignedInPassword, "Ada", "Tester");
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
