// The main frame's offer to synchronise when the connection comes back: only with pending
// records, only while no synchronisation runs, and one dialog at a time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/fake_platform_channels.h"
#include "core/store_test_support.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/layouts/widgets/main_layout_view.h"
#include "quorvel/shared/settings/app_settings.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "support/main_layout_fakes.h"
#include "support/silent_service_port.h"
#include "support/ui_harness.h"
#include "zelq/zelq.h"

namespace quorvel {
namespace {

using testing::waitUntil;

// Connectivity events reach whoever listens, as the host's plugin would send them.
class ConnectivityChannels : public testing::FakePlatformChannels {
 public:
  std::shared_ptr<void> listenEvents(const std::string& channel, EventHandler onEvent) override {
    if (channel == "quorvel/connectivity_status") handler = std::move(onEvent);
    return std::make_shared<int>(0);
  }
  void send(const nlohmann::json& kinds) {
    if (handler) handler(kinds);
  }
  EventHandler handler;
};

class NoCatalogues : public MainLayoutServices {
 public:
  bool loadBeltData(const std::string&) override { return false; }
};

// Delivers everything already posted, and what that posts in turn.
void drain() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

std::string corporateRootPem() {
  QFile file(QString::fromStdString(AppSettings::text("/tls/corporateRootPemFile")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll().toStdString();
}

class SyncOfferTest : public ::testing::Test {
 protected:
  SyncOfferTest() {
    // Signed in, so the synchronisation goes as far as the service.
    quorvel_test::storeSignedInSession(*sdkStore);
    quorvel::Database::registerAdapters(database);
    auto vyrd = std::make_unique<vyrd::VYRD>(
        sdkStore, vyrd::Configuration::forIdentityBase("https://127.0.0.1:9/identity/", "client",
                                                       corporateRootPem()));
    appState = std::make_unique<AppState>(
        std::move(vyrd),
        std::make_unique<zelq::ZELQ>(
            sdkStore, zelq::Configuration{"client", service.url(), corporateRootPem()}),
        BeltDataFacade::create(""));
    appState->init();
    appState->initDriveHistory([this]() -> object_store::Database& { return database; });
    router = std::make_unique<AppRouter>(appState->routingBloc(), secure, "/dashboard");
  }
  ~SyncOfferTest() override {
    service.release();
    layout.reset();
    waitUntil([&] { return !history().isSyncing(); });
  }

  DriveHistoryCubit& history() { return appState->driveHistoryCubit(); }
  void openFrame() {
    if (!providers.has<DriveHistoryCubit>()) {
      providers.add(Provider<DriveHistoryCubit>::existing(history()));
    }
    testing::provideFrameParts(providers, *appState, journal);
    ShellContext shell;
    shell.router = router.get();
    shell.routing = &appState->routingBloc();
    shell.channels = &channels;
    shell.providers = &providers;
    shell.toasts = &toasts;
    shell.loader = &appState->loader();
    shell.logEvent = [this](const QString& e) { events << e; };
    layout = std::make_unique<MainLayoutView>(shell, "History", new QWidget,
                                              std::make_shared<NoCatalogues>());
    testing::showAndSettle(layout.get());
  }
  int offers() { return static_cast<int>(layout->findChildren<SyncConfirmDialog*>().size()); }
  SyncConfirmDialog* offer() { return layout->findChild<SyncConfirmDialog*>(); }

  // The history service: silent until the test lets the synchronisation fail.
  quorvel_test::SilentServicePort service;
  QTemporaryDir folder;
  object_store::Database database{folder.path().toStdString()};
  std::shared_ptr<quorvel_test::FakeStore> sdkStore = std::make_shared<quorvel_test::FakeStore>();
  std::unique_ptr<AppState> appState;
  ToastManager toasts;
  testing::Journal journal;
  ProviderScope providers;
  ConnectivityChannels channels;
  SecureStorageProvider secure{channels};
  std::unique_ptr<AppRouter> router;
  std::unique_ptr<MainLayoutView> layout;
  QStringList events;
};

TEST_F(SyncOfferTest, OneOfferPerReconnectionWhileRecordsArePending) {
  openFrame();
  // Not before the store belongs to a user.
  channels.send({"wifi"});
  drain();
  EXPECT_EQ(offers(), 0);

  history().initializeRepo({{"userId", "u-1"}, {"uniqueKey", quorvel_test::urlSafeKeyText('s')}});
  channels.send({"wifi"});
  drain();
  EXPECT_EQ(offers(), 0) << "nothing pending";

  auto record = quorvel_test::sampleEntity("x");
  quorvel_test::await(appState->driveHistoryRepo().saveNewRecord(std::nullopt, record));
  channels.send({"none"});
  drain();
  EXPECT_EQ(offers(), 0) << "still offline";

  channels.send({"wifi"});
  channels.send({"ethernet"});
  ASSERT_TRUE(waitUntil([&] { return offers() == 1; }));
  drain();
  EXPECT_EQ(offers(), 1) << "one dialog at a time";
  ASSERT_TRUE(offer()->isVisible());

  testing::findByName<QPushButton>(offer(), "sync_confirm_button")->click();
  EXPECT_EQ(events, QStringList{"sync_data_with_server"});
  ASSERT_TRUE(waitUntil([&] { return offers() == 0 || !offer()->isVisible(); }));
  // While the synchronisation runs (the service holds it until released below), no offer.
  ASSERT_TRUE(history().isSyncing());
  channels.send({"none"});
  channels.send({"wifi"});
  drain();
  EXPECT_TRUE(offers() == 0 || !offer()->isVisible());
  EXPECT_TRUE(history().isSyncing());
  // The synchronisation fails (the service drops its connection); the record is still pending,
  // so the next reconnection asks again.
  service.release();
  ASSERT_TRUE(waitUntil([&] { return !history().isSyncing(); }));
  ASSERT_TRUE(waitUntil([&] { return offers() == 0; }));
  // The frame ignores a report equal to the one before it: lose the connection first.
  channels.send({"none"});
  channels.send({"wifi"});
  ASSERT_TRUE(waitUntil([&] { return offers() == 1; }));
  testing::findByName<QPushButton>(offer(), "cancel_button")->click();
  ASSERT_TRUE(waitUntil([&] { return offers() == 0; }));
  EXPECT_EQ(events.size(), 1);
}

}  // namespace
}  // namespace quorvel
