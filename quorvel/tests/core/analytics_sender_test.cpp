// The analytics sender and the logger's replay against the local emulator's collector.
#include "quorvel/logging/analytics_sender.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <future>
#include <sstream>

#include "quorvel/drive_history/repos/database.h"
#include "quorvel/logging/app_events_logger.h"
#include "quorvel/shared/settings/app_settings.h"
#include "service_emulator/testing/emulator_process.h"
#include "vyrd/http/http_certificates.h"

namespace quorvel_test {
namespace {

using quorvel::AnalyticsSenderConfig;
using quorvel::MeasurementProtocolSender;
using std::chrono::seconds;

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

AnalyticsSenderConfig configFor(const qv_testing::EmulatorProcess& emulator,
                                const QTemporaryDir& folder, const std::string& prefs = "prefs") {
  AnalyticsSenderConfig config;
  config.collectorBaseUrl = emulator.analyticsUrl();
  config.measurementId = quorvel::AppSettings::text("/services/analytics/measurementId");
  config.apiSecret = quorvel::AppSettings::text("/services/analytics/apiSecret");
  config.trustedRootsPem =
      vyrd::HttpCertificates::trustedRootsPem(readText(qv_testing::EmulatorProcess::rootPemPath()));
  config.preferencesFile = folder.filePath(QString::fromStdString(prefs + ".json")).toStdString();
  config.acceptLanguage = "en-GB";
  return config;
}

// True once every post the sender was handed has ended, within the bound (the sender itself
// never waits: it tells its listener).
bool waitUntilIdle(MeasurementProtocolSender& sender, std::chrono::milliseconds bound) {
  auto idle = std::make_shared<std::promise<void>>();
  std::future<void> ended = idle->get_future();
  sender.whenIdle([idle] { idle->set_value(); });
  return ended.wait_for(bound) == std::future_status::ready;
}

std::vector<std::string> names(const std::vector<nlohmann::json>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e["name"].get<std::string>());
  return out;
}

TEST(AnalyticsSender, PostsTheProtocolBodyAndDropsReservedNamesAndCredentials) {
  qv_testing::EmulatorProcess emulator;
  QTemporaryDir folder;
  MeasurementProtocolSender sender(configFor(emulator, folder));
  ASSERT_TRUE(sender.initialize());
  sender.sendEvent("windows_desktop_screen_views", {{"screen_name", "login_screen"},
                                                    {"logged_at", "05/03/25 02:07 PM"},
                                                    {"platform", "windows"}});
  sender.sendEvent("screen_view", {{"platform", "windows"}});
  sender.sendEvent("session_start", {{"platform", "windows"}});
  sender.sendEvent("landingscreen", {{"logged_at", "x"}, {"access_token", "tok-123"}});
  ASSERT_TRUE(waitUntilIdle(sender, std::chrono::milliseconds(120000)));
  EXPECT_EQ(sender.failedPosts(), 0u);

  const auto events = emulator.analyticsEvents();
  EXPECT_EQ(names(events), (std::vector<std::string>{"app_launch", "windows_desktop_screen_views",
                                                     "landingscreen"}));
  EXPECT_EQ(events[0]["params"]["platform"], "windows");
  EXPECT_EQ(events[1]["params"]["screen_name"], "login_screen");
  EXPECT_EQ(events[1]["params"]["logged_at"], "05/03/25 02:07 PM");
  EXPECT_TRUE(events[1]["params"]["engagement_time_msec"].is_number_integer());
  EXPECT_EQ(events[1]["params"]["session_id"], events[0]["params"]["session_id"]);
  EXPECT_FALSE(events[2]["params"].contains("access_token"));

  for (const auto& post : emulator.analyticsPosts()) {
    EXPECT_TRUE(post["accepted"].get<bool>());
    const auto& body = post["body"];
    EXPECT_EQ(body["client_id"], "windows");
    EXPECT_EQ(body["user_id"], sender.installationId());
    EXPECT_EQ(body["events"].size(), 1u);
    EXPECT_EQ(post["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(post["headers"]["Accept-Language"], "en-GB");
    EXPECT_EQ(post["query"]["measurement_id"],
              quorvel::AppSettings::text("/services/analytics/measurementId"));
    EXPECT_EQ(body.dump().find("tok-123"), std::string::npos);
  }
}

TEST(AnalyticsSender, SettingsNameTheCollectorAndPinExactlySixRoots) {
  const auto config = AnalyticsSenderConfig::fromSettings("/dev/null/prefs.json");
  EXPECT_EQ(config.collectorBaseUrl, quorvel::AppSettings::text("/services/analytics/baseUrl"));
  EXPECT_EQ(config.collectorBaseUrl.rfind("https://", 0), 0u);
  std::size_t roots = 0;
  for (auto at = config.trustedRootsPem.find("-----BEGIN CERTIFICATE-----");
       at != std::string::npos;
       at = config.trustedRootsPem.find("-----BEGIN CERTIFICATE-----", at + 1)) {
    ++roots;
  }
  EXPECT_EQ(roots, 6u);
  // A sender whose preferences cannot be stored stays off and sends nothing.
  MeasurementProtocolSender sender(config);
  EXPECT_FALSE(sender.initialize());
  sender.sendEvent("logout", {});
  EXPECT_TRUE(waitUntilIdle(sender, std::chrono::milliseconds(1000)));
  EXPECT_EQ(sender.completedPosts() + sender.failedPosts(), 0u);
}

TEST(AnalyticsSender, TheInstallationIdIsKeptInThePreferencesFile) {
  qv_testing::EmulatorProcess emulator;
  QTemporaryDir folder;
  std::string first;
  {
    MeasurementProtocolSender sender(configFor(emulator, folder));
    ASSERT_TRUE(sender.initialize());
    first = sender.installationId();
  }
  MeasurementProtocolSender again(configFor(emulator, folder));
  ASSERT_TRUE(again.initialize());
  EXPECT_EQ(again.installationId(), first);
  MeasurementProtocolSender other(configFor(emulator, folder, "other"));
  ASSERT_TRUE(other.initialize());
  EXPECT_NE(other.installationId(), first);
  EXPECT_EQ(first.size(), 36u);
}

TEST(AnalyticsSender, ACollectorOutsideThePinnedRootsIsNeverReached) {
  qv_testing::EmulatorOptions options;
  options.unpinnedCertificate = true;
  qv_testing::EmulatorProcess emulator(options);
  QTemporaryDir folder;
  MeasurementProtocolSender sender(configFor(emulator, folder));
  ASSERT_TRUE(sender.initialize());
  ASSERT_TRUE(waitUntilIdle(sender, std::chrono::milliseconds(120000)));
  EXPECT_EQ(sender.completedPosts(), 0u);
  EXPECT_EQ(sender.failedPosts(), 1u);
}

// A collector that accepts and never answers holds no one: the sender's end abandons the post
// in flight and drops those behind it, at once rather than after a transfer timeout each.
TEST(AnalyticsSender, AStalledCollectorDoesNotHoldTheSendersEnd) {
  qv_testing::EmulatorProcess emulator;
  emulator.setFaults({{"slowMs", 600000}, {"pathContains", "analytics"}});
  QTemporaryDir folder;
  auto sender = std::make_unique<MeasurementProtocolSender>(configFor(emulator, folder));
  ASSERT_TRUE(sender->initialize());
  sender->sendEvent("landingscreen", {{"platform", "windows"}});
  sender->sendEvent("logout", {{"platform", "windows"}});
  // Far beyond an end that waits for nothing, far below one transfer timeout.
  auto ended = std::async(std::launch::async, [&sender] { sender.reset(); });
  const bool endedInTime = ended.wait_for(seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(endedInTime) << "the sender's end waited for the stalled collector";
  ended.wait();
}

class OfflineConnectivity : public quorvel::Connectivity {
 public:
  bool isOnline() override { return online; }
  void onChange(std::function<void()> callback) override { callbacks.push_back(callback); }
  std::atomic<bool> online{false};
  std::vector<std::function<void()>> callbacks;
};

TEST(AnalyticsSender, QueuedEventsReachTheCollectorOnceInOrderWithTheirOwnTimes) {
  qv_testing::EmulatorProcess emulator;
  QTemporaryDir folder;
  object_store::Database database(folder.filePath("store").toStdString());
  quorvel::Database::registerAdapters(database);
  auto sender = std::make_shared<MeasurementProtocolSender>(configFor(emulator, folder));
  auto connectivity = std::make_shared<OfflineConnectivity>();
  quorvel::AppEventsLogger::Dependencies deps;
  deps.sender = sender;
  deps.connectivity = connectivity;
  deps.eventsBox = database.openBox<quorvel::AppEventsLoggerEntity>("app_events");
  QDateTime clock(QDate(2025, 3, 5), QTime(14, 7));
  deps.clock = [&clock] { return clock; };
  quorvel::AppEventsLogger logger(deps);
  logger.initialize(true).waitForFinished();

  logger.logScreenView("login_screen");
  clock = clock.addSecs(120);
  logger.logEvent("landingscreen").waitForFinished();
  clock = clock.addSecs(3600);
  connectivity->online = true;
  for (auto& callback : connectivity->callbacks) callback();
  logger.syncOfflineEvents().waitForFinished();
  ASSERT_TRUE(waitUntilIdle(*sender, std::chrono::milliseconds(120000)));

  const auto events = emulator.analyticsEvents();
  ASSERT_EQ(names(events), (std::vector<std::string>{"app_launch", "windows_desktop_screen_views",
                                                     "landingscreen"}));
  const std::string first =
      QLocale()
          .toString(QDateTime(QDate(2025, 3, 5), QTime(14, 7)), QStringLiteral("dd/MM/yy hh:mm AP"))
          .toStdString();
  EXPECT_EQ(events[1]["params"]["logged_at"], first);
  EXPECT_EQ(events[1]["params"]["screen_name"], "login_screen");
  EXPECT_NE(events[2]["params"]["logged_at"], first);
  EXPECT_EQ(events[2]["params"]["platform"], "windows");
}

}  // namespace
}  // namespace quorvel_test

namespace quorvel_test {
namespace {

// The user id leaves this computer only as a queued "set_user_id" (online it is never sent),
// names the collector reserves are never posted even from the queue, and replays asked for
// together (connectivity reports and direct calls) post each queued event once.
TEST(AnalyticsSender, QueuedUserIdsAndReservedNamesAndOverlappingReplays) {
  qv_testing::EmulatorProcess emulator;
  QTemporaryDir folder;
  object_store::Database database(folder.filePath("store").toStdString());
  quorvel::Database::registerAdapters(database);
  auto sender = std::make_shared<MeasurementProtocolSender>(configFor(emulator, folder));
  auto connectivity = std::make_shared<OfflineConnectivity>();
  quorvel::AppEventsLogger::Dependencies deps;
  deps.sender = sender;
  deps.connectivity = connectivity;
  deps.eventsBox = database.openBox<quorvel::AppEventsLoggerEntity>("app_events");
  auto box = deps.eventsBox;
  deps.clock = [] { return QDateTime(QDate(2025, 3, 5), QTime(23, 5)); };
  quorvel::AppEventsLogger logger(deps);
  logger.initialize(true).waitForFinished();

  logger.setUserId("user-offline");
  logger.logEvent("screen_view");
  logger.logEvent("session_start");
  logger.logEvent("logout").waitForFinished();
  EXPECT_EQ(box->length(), 4u);

  connectivity->online = true;
  logger.setUserId("user-online").waitForFinished();
  EXPECT_EQ(box->length(), 4u);
  std::vector<QFuture<void>> replays;
  for (int i = 0; i < 3; ++i) {
    for (auto& callback : connectivity->callbacks) callback();
    replays.push_back(logger.syncOfflineEvents());
  }
  for (auto& replay : replays) replay.waitForFinished();
  ASSERT_TRUE(waitUntilIdle(*sender, std::chrono::milliseconds(120000)));
  EXPECT_EQ(box->length(), 0u);

  const auto events = emulator.analyticsEvents();
  ASSERT_EQ(names(events), (std::vector<std::string>{"app_launch", "set_user_id", "logout"}));
  const auto& setUser = events[1]["params"];
  EXPECT_EQ(setUser["user_id"], "user-offline");
  EXPECT_EQ(setUser["logged_at"],
            quorvel::AppEventsLogger::formatEventTime(QDateTime(QDate(2025, 3, 5), QTime(23, 5))));
  EXPECT_FALSE(setUser.contains("platform"));
  for (const auto& post : emulator.analyticsPosts()) {
    // The body's user is the installation, never the account.
    EXPECT_EQ(post["body"]["user_id"], sender->installationId());
    EXPECT_EQ(post["body"].dump().find("user-online"), std::string::npos);
  }
}

}  // namespace
}  // namespace quorvel_test
