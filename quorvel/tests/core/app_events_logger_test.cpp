#include "quorvel/logging/app_events_logger.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <atomic>
#include <fstream>
#include <iterator>

#include "quorvel/app/state/start_up.h"
#include "quorvel/drive_history/repos/database.h"
#include "store_test_support.h"

namespace quorvel_test {
namespace {

using object_store::ValueMap;
using quorvel::AppEventsLogger;
using quorvel::AppEventsLoggerEntity;

struct SentEvent {
  std::string name;
  ValueMap params;
  bool operator==(const SentEvent&) const = default;
};

class FakeSender : public quorvel::AnalyticsSender {
 public:
  bool initialize() override { return true; }
  void sendEvent(const std::string& name, const ValueMap& parameters) override {
    {
      std::lock_guard lock(mutex);
      if (stopped) return;
      sent.push_back({name, parameters});
    }
    if (onSend) onSend();
  }
  void stop() override {
    std::lock_guard lock(mutex);
    stopped = true;
  }
  std::vector<SentEvent> taken() {
    std::lock_guard lock(mutex);
    return std::exchange(sent, {});
  }
  std::mutex mutex;
  std::vector<SentEvent> sent;
  bool stopped = false;
  // Runs on the logger's worker after each event handed over.
  std::function<void()> onSend;
};

class FakeConnectivity : public quorvel::Connectivity {
 public:
  bool isOnline() override { return online; }
  void onChange(std::function<void()> callback) override { callbacks.push_back(callback); }
  void report(bool isOnline) {
    online = isOnline;
    for (auto& callback : callbacks) callback();
  }
  std::atomic<bool> online{false};
  std::vector<std::function<void()>> callbacks;
};

QDateTime at(int hour, int minute) {
  return QDateTime(QDate(2025, 3, 5), QTime(hour, minute));
}

class AppEventsLoggerTest : public ::testing::Test {
 protected:
  AppEventsLoggerTest() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    openStore();
  }
  void openStore() {
    box.reset();
    database.reset();
    database = std::make_unique<object_store::Database>(folder.path().toStdString());
    quorvel::Database::registerAdapters(*database);
    box = database->openBox<AppEventsLoggerEntity>("app_events");
  }
  std::unique_ptr<AppEventsLogger> makeLogger(bool production) {
    AppEventsLogger::Dependencies deps;
    deps.sender = sender;
    deps.connectivity = connectivity;
    deps.eventsBox = box;
    deps.clock = [this] { return clockTime; };
    deps.console = [this](const std::string& line) {
      std::lock_guard lock(consoleMutex);
      console.push_back(line);
    };
    auto logger = std::make_unique<AppEventsLogger>(std::move(deps));
    logger->initialize(production).waitForFinished();
    return logger;
  }
  std::vector<std::string> queuedNames() {
    std::vector<std::string> names;
    for (const auto& e : box->values()) names.push_back(e->eventName);
    return names;
  }

  QTemporaryDir folder;
  std::unique_ptr<object_store::Database> database;
  std::shared_ptr<object_store::Box<AppEventsLoggerEntity>> box;
  std::shared_ptr<FakeSender> sender = std::make_shared<FakeSender>();
  std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
  QDateTime clockTime = at(14, 7);
  std::mutex consoleMutex;
  std::vector<std::string> console;
};

TEST_F(AppEventsLoggerTest, OfflineEventsAreReplayedOnceInOrderWithTheirOwnTimes) {
  auto logger = makeLogger(true);
  clockTime = at(14, 7);
  logger->logScreenView("login_screen");
  clockTime = at(14, 8);
  logger->logEvent("landingscreen");
  clockTime = at(23, 5);
  logger->setUserId("user-1").waitForFinished();
  EXPECT_TRUE(sender->taken().empty());
  EXPECT_EQ(queuedNames(),
            (std::vector<std::string>{"login_screen", "landingscreen", "set_user_id"}));
  EXPECT_EQ(box->values()[0]->screenName, "login_screen");
  EXPECT_EQ(box->values()[2]->screenName, std::nullopt);

  // A report that still says offline replays nothing.
  connectivity->report(false);
  logger->syncOfflineEvents().waitForFinished();
  EXPECT_TRUE(sender->taken().empty());
  EXPECT_EQ(box->length(), 3u);

  // Connectivity returns: a report and two more requests arrive together.
  clockTime = at(16, 0);
  connectivity->report(true);
  logger->syncOfflineEvents();
  logger->syncOfflineEvents().waitForFinished();
  const std::vector<SentEvent> expected = {
      {"windows_desktop_screen_views",
       {{"screen_name", "login_screen"},
        {"logged_at", "05/03/25 02:07 PM"},
        {"platform", "windows"}}},
      {"landingscreen", {{"logged_at", "05/03/25 02:08 PM"}, {"platform", "windows"}}},
      {"set_user_id", {{"user_id", "user-1"}, {"logged_at", "05/03/25 11:05 PM"}}},
  };
  EXPECT_EQ(sender->taken(), expected);
  EXPECT_EQ(box->length(), 0u);
  logger->syncOfflineEvents().waitForFinished();
  EXPECT_TRUE(sender->taken().empty());
}

TEST_F(AppEventsLoggerTest, OnlineEventsGoStraightToTheSenderAndUserIdsAreNotSent) {
  auto logger = makeLogger(true);
  connectivity->online = true;
  logger->logScreenView("profile_screen");
  logger->logEvent("logout");
  logger->setUserId("user-1").waitForFinished();
  const std::vector<SentEvent> expected = {
      {"windows_desktop_screen_views",
       {{"screen_name", "profile_screen"},
        {"logged_at", "05/03/25 02:07 PM"},
        {"platform", "windows"}}},
      {"logout", {{"logged_at", "05/03/25 02:07 PM"}, {"platform", "windows"}}},
  };
  EXPECT_EQ(sender->taken(), expected);
  EXPECT_EQ(box->length(), 0u);
  EXPECT_TRUE(console.empty());  // no console logger in production
}

// The queue is bounded as a log is: past its size the oldest events go.
TEST_F(AppEventsLoggerTest, AFullQueueDropsItsOldestEvents) {
  AppEventsLogger::Dependencies deps;
  deps.sender = sender;
  deps.connectivity = connectivity;
  deps.eventsBox = box;
  deps.console = [](const std::string&) {};
  deps.maxQueuedEvents = 3;
  AppEventsLogger logger(std::move(deps));
  logger.initialize(true).waitForFinished();
  for (const char* name : {"e1", "e2", "e3", "e4", "e5"}) logger.logEvent(name);
  logger.logEvent("e6").waitForFinished();
  EXPECT_EQ(queuedNames(), (std::vector<std::string>{"e4", "e5", "e6"}));
}

TEST_F(AppEventsLoggerTest, TheQueueSurvivesARestart) {
  {
    auto logger = makeLogger(true);
    logger->logEvent("first");
    logger->logEvent("second").waitForFinished();
  }
  openStore();
  auto logger = makeLogger(true);
  logger->logEvent("third").waitForFinished();
  connectivity->online = true;
  logger->syncOfflineEvents().waitForFinished();
  std::vector<std::string> names;
  for (const auto& e : sender->taken()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
}

// At the process's end nothing waits for the collector: the sender stops, a replay under way
// leaves what it has not handed over in the queue, and later events are queued as if offline.
// The next start sends them, in order.
TEST_F(AppEventsLoggerTest, AtTheEndUnsentEventsStayQueuedForTheNextStart) {
  {
    auto logger = makeLogger(true);
    for (const char* name : {"first", "second", "third"}) logger->logEvent(name);
    logger->logEvent("fourth").waitForFinished();
    // The exit comes while the replay hands over its first event.
    AppEventsLogger* exiting = logger.get();
    sender->onSend = [exiting] { exiting->shutdown(); };
    connectivity->report(true);
    logger->syncOfflineEvents().waitForFinished();
    logger->logScreenView("landing_screen").waitForFinished();
    EXPECT_TRUE(sender->stopped);
    const std::vector<SentEvent> handedOver = sender->taken();
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0].name, "first");
    EXPECT_EQ(queuedNames(),
              (std::vector<std::string>{"second", "third", "fourth", "landing_screen"}));
  }
  openStore();
  sender = std::make_shared<FakeSender>();
  auto logger = makeLogger(true);
  logger->syncOfflineEvents().waitForFinished();
  std::vector<std::string> names;
  for (const auto& e : sender->taken()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"second", "third", "fourth",
                                             AppEventsLogger::kScreenViewEvent}));
  EXPECT_EQ(box->length(), 0u);
}

TEST_F(AppEventsLoggerTest, OutsideProductionNothingIsSentOrQueuedAndLinesArePrinted) {
  auto logger = makeLogger(false);
  logger->logScreenView("login_screen").waitForFinished();
  connectivity->online = true;
  logger->logScreenView("profile_screen");
  logger->syncOfflineEvents().waitForFinished();
  EXPECT_TRUE(sender->taken().empty());
  EXPECT_EQ(box->length(), 0u);
  std::lock_guard lock(consoleMutex);
  EXPECT_EQ(console, (std::vector<std::string>{
                         " Screen View Stored offline : login_screen  \n Time: 05/03/25 02:07 PM "
                         "\n  platform: windows",
                         "Entering Screen : profile_screen \n  platform: windows"}));
}

TEST(AppEventsLoggerTime, TwelveHourClockWithTheLocaleMarker) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const struct {
    QDateTime time;
    std::string text;
  } cases[] = {
      {at(23, 5), "05/03/25 11:05 PM"},
      {at(0, 7), "05/03/25 12:07 AM"},
      {at(12, 0), "05/03/25 12:00 PM"},
      {at(9, 59), "05/03/25 09:59 AM"},
      {QDateTime(QDate(2031, 12, 24), QTime(14, 7)), "24/12/31 02:07 PM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppEventsLogger::formatEventTime(c.time, english), c.text);
  }
}

// The queue holds the user id and the screens visited, so it is opened sealed: a queue an
// earlier version left in the clear is sealed in place with its events, one that cannot be read
// (key lost, file emptied) is set aside beside it and a new one made.
TEST(SealedEventsBox, OpensSealedAndKeepsOrSetsAsideWhatWasThere) {
  const std::vector<std::uint8_t> key(32, 0x42);
  enum class Before { none, plainQueue, otherKey, emptied, noRecordsTable };
  struct Case {
    const char* what;
    Before before;
    std::vector<std::string> queued;  // what the box holds after opening
    bool setAside;
  };
  const Case cases[] = {
      {"no box yet", Before::none, {}, false},
      {"plain queue of an earlier version",
       Before::plainQueue,
       {"set_user_id", "dashboard"},
       false},
      {"queue sealed with a lost key", Before::otherKey, {}, true},
      {"emptied file", Before::emptied, {}, true},
      {"plain queue without its records table, rollback journal", Before::noRecordsTable, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    const std::filesystem::path path = folder.path().toStdString();
    const auto file = path / "app_events.qvbox";
    {
      object_store::Database earlier(path);
      quorvel::Database::registerAdapters(earlier);
      if (c.before == Before::plainQueue || c.before == Before::otherKey ||
          c.before == Before::noRecordsTable) {
        auto box = earlier.openBox<AppEventsLoggerEntity>(
            "app_events", c.before == Before::otherKey
                              ? std::optional(std::vector<std::uint8_t>(32, 0x17))
                              : std::nullopt);
        for (const char* name : {"set_user_id", "dashboard"}) {
          auto e = std::make_shared<AppEventsLoggerEntity>();
          e->eventName = name;
          e->parameters = ValueMap{{"user_id", std::string("user-8421")}};
          e->loggedAt = "05/03/25 02:07 PM";
          box->add(e);
        }
      }
    }
    if (c.before == Before::emptied) std::ofstream(file, std::ios::binary | std::ios::trunc);
    if (c.before == Before::noRecordsTable) {
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; DROP TABLE records", nullptr,
                             nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(raw);
    }

    object_store::Database database(path);
    quorvel::Database::registerAdapters(database);
    auto box = quorvel::openSealedEventsBox(database, key);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isEncrypted());
    std::vector<std::string> names;
    for (const auto& e : box->values()) names.push_back(e->eventName);
    EXPECT_EQ(names, c.queued);
    EXPECT_EQ(std::filesystem::exists(file.string() + "-unreadable-1"), c.setAside);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find("user-8421"), std::string::npos);
    EXPECT_EQ(bytes.find("set_user_id"), std::string::npos);
  }
}

std::vector<std::string> setAsideQueues(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("app_events.qvbox-unreadable-")) found.push_back(name);
  }
  return found;
}

void queueEvents(object_store::Database& database, const std::vector<std::uint8_t>& key,
                 int count) {
  auto box = database.openBox<AppEventsLoggerEntity>("app_events", key);
  for (int i = 0; i < count; ++i) {
    auto e = std::make_shared<AppEventsLoggerEntity>();
    e->eventName = "event-" + std::to_string(i);
    e->loggedAt = "05/03/25 02:07 PM";
    box->add(e);
  }
  box->close();
}

// Without a lasting keyring every start has a new key: the queue of the last start cannot be
// read and starts anew, and only the latest one set aside is kept.
TEST(SealedEventsBox, AQueueWhoseKeyIsGoneStartsAnewKeepingOneSetAside) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString();
  for (std::uint8_t start = 1; start <= 4; ++start) {
    SCOPED_TRACE(static_cast<int>(start));
    object_store::Database database(path);
    quorvel::Database::registerAdapters(database);
    const std::vector<std::uint8_t> key(32, start);
    auto box = quorvel::openSealedEventsBox(database, key);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->length(), 0u);
    box->close();
    queueEvents(database, key, 3);
    EXPECT_EQ(setAsideQueues(path),
              start == 1 ? std::vector<std::string>{}
                         : std::vector<std::string>{"app_events.qvbox-unreadable-1"});
  }
}

// The queue is bounded: a long one left by an earlier start opens with its newest events.
TEST(SealedEventsBox, ALongQueueKeepsItsNewestEvents) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString();
  object_store::Database database(path);
  quorvel::Database::registerAdapters(database);
  const std::vector<std::uint8_t> key(32, 0x42);
  const int keep = 10;
  const int extra = 5;
  queueEvents(database, key, keep + extra);
  auto box = quorvel::openSealedEventsBox(database, key, keep);
  ASSERT_TRUE(box);
  ASSERT_EQ(box->length(), static_cast<std::size_t>(keep));
  EXPECT_EQ(box->values().front()->eventName, "event-" + std::to_string(extra));
}

// A disk that fails is no reason to give the queue up: it stays where it is, with its events,
// and nothing is set aside.
TEST(SealedEventsBox, AFailingDiskLeavesTheQueueWhereItIs) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString();
  const std::vector<std::uint8_t> key(32, 0x42);
  {
    object_store::Database database(path);
    quorvel::Database::registerAdapters(database);
    queueEvents(database, key, 3);
  }
  const auto file = path / "app_events.qvbox";
  // A -shm file that is a link: SQLite cannot open the queue.
  std::filesystem::create_symlink(path / "elsewhere", file.string() + "-shm");
  {
    object_store::Database database(path);
    quorvel::Database::registerAdapters(database);
    EXPECT_EQ(quorvel::openSealedEventsBox(database, key), nullptr);
  }
  EXPECT_TRUE(setAsideQueues(path).empty());
  std::filesystem::remove(file.string() + "-shm");
  object_store::Database database(path);
  quorvel::Database::registerAdapters(database);
  auto box = quorvel::openSealedEventsBox(database, key);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->length(), 3u);
}

// The queue lives in the user's Documents folder, wherever links take it: made there, kept and
// sealed there; only a queue file that is itself a link is refused, its target unchanged.
TEST(SealedEventsBox, AQueueInALinkedDocumentsFolderIsKeptAndALinkedQueueFileRefused) {
  QTemporaryDir folder;
  const std::filesystem::path root = folder.path().toStdString();
  std::filesystem::create_directories(root / "disk2/documents");
  std::filesystem::create_symlink(root / "disk2", root / "home");
  const std::filesystem::path documents = root / "home/documents";
  const std::vector<std::uint8_t> key(32, 0x42);
  for (int start = 0; start < 2; ++start) {
    object_store::Database database(documents);
    quorvel::Database::registerAdapters(database);
    auto box = quorvel::openSealedEventsBox(database, key);
    ASSERT_TRUE(box) << start;
    EXPECT_EQ(box->length(), static_cast<std::size_t>(start * 3));
    box->close();
    queueEvents(database, key, 3);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(
      std::filesystem::symlink_status(root / "disk2/documents/app_events.qvbox")));
  EXPECT_TRUE(setAsideQueues(documents).empty());

  const std::filesystem::path plainDocuments = root / "plain";
  std::filesystem::create_directories(plainDocuments);
  const auto target = root / "other.db";
  std::ofstream(target) << "another program's file";
  std::filesystem::create_symlink(target, plainDocuments / "app_events.qvbox");
  object_store::Database database(plainDocuments);
  quorvel::Database::registerAdapters(database);
  EXPECT_EQ(quorvel::openSealedEventsBox(database, key), nullptr);
  std::ifstream in(target);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "another program's file");
  EXPECT_TRUE(std::filesystem::is_symlink(plainDocuments / "app_events.qvbox"));
  EXPECT_TRUE(setAsideQueues(plainDocuments).empty());
}

// Usage events never stop start-up: a queue that can neither be opened nor set aside leaves the
// application without one, and the file is left as it is for a later start.
TEST(SealedEventsBox, AQueueThatCannotBeOpenedLeavesTheApplicationWithoutOne) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString();
  // Where the queue's file belongs there is a folder: SQLite cannot open it, so sealing fails
  // with an I/O error.
  const auto file = path / "app_events.qvbox";
  std::filesystem::create_directories(file / "kept");
  object_store::Database database(path);
  quorvel::Database::registerAdapters(database);
  EXPECT_EQ(quorvel::openSealedEventsBox(database, std::vector<std::uint8_t>(32, 0x42)), nullptr);
  EXPECT_TRUE(std::filesystem::exists(file / "kept"));
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-unreadable-1"));
  EXPECT_FALSE(database.isBoxOpen("app_events"));
}

}  // namespace
}  // namespace quorvel_test
