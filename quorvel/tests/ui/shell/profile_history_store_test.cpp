// The signed-in user's saved projects in the whole application against the service emulator: a
// profile created at the first sign-in, or a complete profile loaded at a later start, opens the
// user's encrypted store, loads it and synchronises it with the service.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <map>
#include <set>

#include "core/fake_platform_channels.h"
#include "core/store_test_support.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/app/widgets/app_view.h"
#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/outlined_text_field.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "support/emulator_fixture.h"
#include "support/ui_harness.h"
#include "ui/shell/running_app.h"
#include "velmora_ui/theme/theme_fonts.h"

namespace quorvel {
namespace {

using testing::click;
using testing::typeInto;
using testing::waitUntil;

constexpr const char* kEmail = "keeper@example.com";

// Another installation of the same account, saving projects straight at the service.
struct OtherMachine {
  explicit OtherMachine(qv_testing::EmulatorProcess& emulator)
      : store(std::make_shared<vyrd::testing::MemoryStore>()) {
    const auto root = vyrd::testing::readFile(qv_testing::EmulatorProcess::rootPemPath());
    store->add("clientId", vyrd::testing::kClientId);
    store->add("clientSecret", vyrd::testing::kClientSecret);
    store->add("sk", vyrd::testing::kSecretName);
    vyrd = std::make_unique<vyrd::VYRD>(
        store, vyrd::Configuration::forIdentityBase(emulator.identityUrl(),
                                                    vyrd::testing::kAppClientId, root));
    std::string base = emulator.driveHistoryUrl();
    base.pop_back();
    zelq = std::make_unique<zelq::ZELQ>(
        store, zelq::Configuration{vyrd::testing::kAppClientId, base, root});
    provider = std::make_unique<DriveHistoryProvider>(*zelq, *vyrd);
  }
  void save(const std::string& name) {
    vyrd->authenticationManager().authenticateUser({kEmail, vyrd::testing::kPassword});
    auto record = quorvel_test::sampleEntity("");
    record->name = name;
    EXPECT_TRUE(provider->saveDriveDesignRecord(*record).historyId.has_value());
  }

  std::shared_ptr<vyrd::testing::MemoryStore> store;
  std::unique_ptr<vyrd::VYRD> vyrd;
  std::unique_ptr<zelq::ZELQ> zelq;
  std::unique_ptr<DriveHistoryProvider> provider;
};

class ProfileHistoryStoreTest : public ::testing::Test, public testing::RunningAppDriver {
 protected:
  void SetUp() override {
    setAssetFolder(QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/..")));
    velmora::registerThemeFonts({QStringLiteral(QV_TEST_ASSET_DIR "/fonts")});
    testing::seedFirstStart(channels.entries);
    makeAppState();
    auto& users = appState->vyrd().userManager();
    users.create({kEmail, "1700000000000", "+10000000000", vyrd::testing::kPassword, "en-US"});
    auto code = emulator.latestCode(kEmail, "verification");
    ASSERT_TRUE(code);
    ASSERT_EQ(users.verify({kEmail, *code}).message, "success");
  }
  void TearDown() override { stopApp(); }

  // A fresh application state over the same secure store and store folder, as at a new start.
  void makeAppState() {
    database = std::make_unique<object_store::Database>(storeFolder.path().toStdString());
    Database::registerAdapters(*database);
    appState = testing::makeEmulatorAppState(emulator, channels, QV_SAMPLE_ASSET_DIR);
    appState->init();
    appState->initDriveHistory([this]() -> object_store::Database& { return *database; });
    // The profile and the history's store, without saving from the results.
    appState->leaveOutOfScreens({{"BeltResultRepo"}});
  }

  // Closes the window and lets every running request, check and synchronisation end first.
  void stopApp() {
    if (appState && appState->hasDriveHistory()) {
      waitUntil([&] { return !appState->driveHistoryCubit().isSyncing(); }, 60000);
    }
    closeApp(view, appState);
    database.reset();
  }

  void start(const QString& location) {
    view = std::make_unique<AppView>(*appState, channels, location);
    view->resize(1280, 860);
    testing::showAndSettle(view.get());
  }

  QString route() const { return view->appRouter().currentLocation(); }

  // Sign-in, consent and the profile created in its dialog.
  void signInAndCreateTheProfile() {
    signInThroughTheGate(*view, kEmail, vyrd::testing::kPassword, "Ada", "Keeper");
  }

  // The names in the history holder's list once the store is open and no synchronisation runs.
  std::set<std::string> historyNamesOnceSettled(std::size_t count) {
    DriveHistoryCubit& history = appState->driveHistoryCubit();
    std::set<std::string> names;
    waitUntil(
        [&] {
          if (!history.isRepoInitialized() || history.isSyncing()) return false;
          names.clear();
          for (const auto& r : history.state().historyList) names.insert(r->name);
          return names.size() >= count;
        },
        60000);
    return names;
  }
  // The user's store as the service's profile names it.
  std::pair<std::string, std::string> profileIds() {
    const auto& map = appState->profileBloc().state().profileMap;
    if (!map) return {};
    return {map->value("userId").toStdString(), map->value("uniqueKey").toStdString()};
  }

  qv_testing::EmulatorProcess emulator;
  testing::MemoryHostChannels channels;
  QTemporaryDir storeFolder;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<AppState> appState;
  std::unique_ptr<AppView> view;
};

TEST_F(ProfileHistoryStoreTest, AJustCreatedProfileOpensTheStoreLoadsItAndSynchronises) {
  OtherMachine other(emulator);
  other.save("Saved on the other machine");

  start("/");
  signInAndCreateTheProfile();
  const std::set<std::string> expected = {"Saved on the other machine"};
  EXPECT_EQ(historyNamesOnceSettled(1), expected);

  const auto [userId, uniqueKey] = profileIds();
  ASSERT_FALSE(userId.empty());
  const std::string boxName = DriveHistoryRepo::kBoxPrefix + userId;
  EXPECT_TRUE(database->isBoxOpen(boxName));
  EXPECT_EQ(appState->driveHistoryRepo().userId(), userId);
  EXPECT_TRUE(appState->driveHistoryRepo().box()->isEncrypted());
  // The profile's key is the store's key: another store of this folder opens the file with it.
  {
    object_store::Database reader(storeFolder.path().toStdString());
    Database::registerAdapters(reader);
    auto box =
        reader.openBox<DriveHistoryEntity>(boxName, DriveHistoryRepo::_getEncryptionKey(uniqueKey));
    ASSERT_EQ(box->length(), 1u);
    EXPECT_EQ(box->values()[0]->name, "Saved on the other machine");
    EXPECT_EQ(box->values()[0]->syncStatus, "synced");
  }
  // The synchronisation moved the time stamp on from the sign-in's "0".
  const std::string stamp = channels.stored(DriveHistoryRepo::kLastSyncTimestampKey);
  ASSERT_FALSE(stamp.empty());
  EXPECT_GT(std::stoll(stamp), 0);
  EXPECT_FALSE(channels.stored(kProfileMapKey).empty());
}

TEST_F(ProfileHistoryStoreTest, ACompleteProfileOpensTheStoreAtTheNextStart) {
  start("/");
  signInAndCreateTheProfile();
  // The first synchronisation of the new store ends (it writes its time stamp, "0" while the
  // service has listed nothing, and the account the stamp belongs to).
  ASSERT_TRUE(waitUntil(
      [&] {
        const std::string account = channels.stored(DriveHistoryRepo::kLastSyncAccountKey);
        return !account.empty() && !appState->driveHistoryCubit().isSyncing();
      },
      60000));
  ASSERT_TRUE(historyNamesOnceSettled(0).empty());
  const auto ids = profileIds();
  // A project saved on this computer without the service (no create answer): it waits to be
  // uploaded.
  auto record = quorvel_test::sampleEntity("");
  record->name = "Saved here before closing";
  quorvel_test::await(appState->driveHistoryRepo().saveNewRecord(std::nullopt, record));
  stopApp();

  OtherMachine other(emulator);
  other.save("Saved while this one was closed");
  makeAppState();
  start("/dashboard");
  const std::set<std::string> both = {"Saved here before closing",
                                      "Saved while this one was closed"};
  EXPECT_EQ(historyNamesOnceSettled(2), both);
  EXPECT_EQ(find("profile_creation_dialog"), nullptr);
  EXPECT_EQ(profileIds(), ids);
  EXPECT_TRUE(database->isBoxOpen(DriveHistoryRepo::kBoxPrefix + ids.first));
  // Pushed as well: the service now holds both.
  std::vector<std::shared_ptr<DriveHistoryEntity>> atService;
  other.provider->getHistoryList(atService, 0);
  std::set<std::string> serviceNames;
  for (const auto& r : atService) serviceNames.insert(r->name);
  EXPECT_EQ(serviceNames, both);
}

}  // namespace
}  // namespace quorvel
