#include "quorvel/shared/secure_storage/secure_storage_provider.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "event_loop_wait.h"
#include "fake_platform_channels.h"
#include "quorvel/shared/secure_storage/secure_store_keys.h"

namespace quorvel {
namespace {

using testing::FakePlatformChannels;
using testing::FakeSecureStorage;

template <typename T>
T await(QCoro::Task<T> task) {
  std::optional<T> out;
  [](QCoro::Task<T> t, std::optional<T>& o) -> QCoro::Task<> { o = co_await t; }(std::move(task),
                                                                                 out);
  EXPECT_TRUE(testing::waitUntil([&] { return out.has_value(); }));
  return std::move(*out);
}

// Runs `work` on a thread of its own while the UI thread keeps delivering replies.
template <typename F>
void onWorker(F work) {
  std::atomic<bool> finished = false;
  std::thread worker([&] {
    work();
    finished = true;
  });
  EXPECT_TRUE(testing::waitUntil([&] { return finished.load(); }));
  worker.join();
}

class SecureStorageProviderTest : public ::testing::Test {
 protected:
  FakePlatformChannels channels;
  FakeSecureStorage platform{channels};
  SecureStorageProvider store{channels};

  int deleteCalls() const {
    int n = 0;
    for (const auto& call : channels.calls) n += call.method == "delete";
    return n;
  }
};

TEST_F(SecureStorageProviderTest, EveryKeyLivesUnderTheCollectionPrefix) {
  EXPECT_EQ(store.collection, "qvel_collection");
  platform.entries["qvel_collection:ec"] = "catalogue key";
  platform.entries["ec"] = "not ours";
  EXPECT_EQ(await(store.getAsync(secure_store_keys::ec)).value(), "catalogue key");

  EXPECT_TRUE(await(store.addAsync("isFirstTimeUser", "true")).ok());
  EXPECT_EQ(platform.entries.at("qvel_collection:isFirstTimeUser"), "true");
  EXPECT_EQ(await(store.getAsync("absent")).value(), std::nullopt);
  for (const auto& call : channels.calls) {
    EXPECT_EQ(call.arguments.at("key").get<std::string>().rfind("qvel_collection:", 0), 0u);
  }
}

TEST_F(SecureStorageProviderTest, DeletingAnAbsentKeyAnswersFalseAndChangesNothing) {
  platform.entries["qvel_collection:sk"] = "secret name";
  const auto before = platform.entries;
  EXPECT_FALSE(await(store.delAsync("ec")).value());
  EXPECT_EQ(platform.entries, before);
  EXPECT_EQ(deleteCalls(), 0);

  EXPECT_TRUE(await(store.delAsync("sk")).value());
  EXPECT_TRUE(platform.entries.empty());
  // Already gone: false again.
  EXPECT_FALSE(await(store.delAsync("sk")).value());
  EXPECT_EQ(deleteCalls(), 1);
}

TEST_F(SecureStorageProviderTest, WrappersCreatedIndependentlySeeEachOthersWrites) {
  SecureStorageProvider other(channels);
  ASSERT_TRUE(await(store.addAsync("access_token", "t1")).ok());
  EXPECT_EQ(await(other.getAsync("access_token")).value(), "t1");
  ASSERT_TRUE(await(other.addAsync("access_token", "t2")).ok());
  EXPECT_EQ(await(store.getAsync("access_token")).value(), "t2");
  EXPECT_TRUE(await(other.delAsync("access_token")).value());
  EXPECT_FALSE(await(store.delAsync("access_token")).value());
}

TEST_F(SecureStorageProviderTest, BlockingStoreMethodsWorkFromAWorkerThread) {
  platform.entries["qvel_collection:other"] = "kept";
  std::optional<std::string> read;
  bool deletedAbsent = true;
  bool deletedPresent = false;
  onWorker([&] {
    vyrd_store::Store<std::string>& sdkStore = store;
    sdkStore.add("refresh_token", "r1");
    read = sdkStore.get("refresh_token");
    deletedAbsent = sdkStore.del("never_written");
    deletedPresent = sdkStore.del("refresh_token");
  });
  EXPECT_EQ(read, "r1");
  EXPECT_FALSE(deletedAbsent);
  EXPECT_TRUE(deletedPresent);
  EXPECT_EQ(platform.entries,
            (std::map<std::string, std::string>{{"qvel_collection:other", "kept"}}));

  onWorker([&] { store.deleteAll(); });
  EXPECT_TRUE(platform.entries.empty());
}

TEST_F(SecureStorageProviderTest, BlockingMethodsRefuseTheUiThreadInsteadOfHanging) {
  EXPECT_THROW(store.get("ec"), std::logic_error);
  EXPECT_THROW(store.add("ec", "x"), std::logic_error);
  EXPECT_TRUE(channels.calls.empty());
}

TEST_F(SecureStorageProviderTest, PlatformStoreErrorsReachTheCaller) {
  platform.failure = testing::error("secure_storage_error", "the keyring is locked");
  const auto read = await(store.getAsync("ec"));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.failure().kind, FailureKind::storage);
  EXPECT_NE(read.failure().message.find("the keyring is locked"), std::string::npos);
  EXPECT_FALSE(await(store.addAsync("ec", "value")).ok());
  EXPECT_FALSE(await(store.delAsync("ec")).ok());

  std::string error;
  onWorker([&] {
    try {
      store.add("ec", "the value");
    } catch (const SecureStoreError& e) {
      error = e.what();
    }
  });
  EXPECT_NE(error.find("write of ec"), std::string::npos);
  EXPECT_EQ(error.find("the value"), std::string::npos);  // values never appear in errors
}

TEST_F(SecureStorageProviderTest, BlockingCallEndsWithAnErrorWhenTheHostNeverAnswers) {
  // Channels that drop every call without replying, as a torn-down engine does.
  class Silent : public PlatformChannels {
    void invokeMethod(const std::string&, const std::string&, const nlohmann::json&,
                      ReplyHandler) override {}
  } silent;
  SecureStorageProvider lost(silent);
  bool failed = false;
  onWorker([&] {
    try {
      lost.get("ec");
    } catch (const SecureStoreError&) {
      failed = true;
    }
  });
  EXPECT_TRUE(failed);
}

// At exit the UI thread waits for the pool: a blocking call waiting for the UI thread must then
// end at once, whether its call has reached the host or is still queued, and later calls too.
TEST_F(SecureStorageProviderTest, BlockingCallsEndAtOnceWhenTheChannelsClose) {
  // Channels that keep every call unanswered, as a host busy with the keyring does.
  class Holding : public PlatformChannels {
   public:
    void invokeMethod(const std::string&, const std::string&, const nlohmann::json&,
                      ReplyHandler onReply) override {
      held.push_back(std::move(onReply));
    }
    std::vector<ReplyHandler> held;
  };
  for (const bool delivered : {true, false}) {
    SCOPED_TRACE(delivered ? "delivered to the host" : "still queued");
    Holding holding;
    SecureStorageProvider waiting(holding);
    std::atomic<bool> started = false;
    auto read = std::async(std::launch::async, [&] {
      started = true;
      try {
        waiting.get("access_token");
        return std::string("answered");
      } catch (const SecureStoreError& e) {
        return std::string(e.what());
      }
    });
    if (delivered) {
      ASSERT_TRUE(testing::waitUntil([&] { return !holding.held.empty(); }));
    } else {
      while (!started) std::this_thread::yield();
    }
    holding.blockingCalls()->close();
    // No event loop from here on: a bound, not a pace.
    ASSERT_EQ(read.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(read.get().find("closing"), std::string::npos);
    auto later = std::async(std::launch::async, [&] { return waiting.get("access_token"); });
    ASSERT_EQ(later.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_THROW(later.get(), SecureStoreError);
  }
}

TEST(SecureStoreKeys, SessionClearCoversTheThirteenSessionKeysOnly) {
  namespace k = secure_store_keys;
  std::set<std::string> session(k::sessionKeys.begin(), k::sessionKeys.end());
  EXPECT_EQ(session.size(), 13u);
  for (const char* kept : {k::clientIdClaim, k::appClientId, k::clientId, k::clientSecret, k::sk,
                           k::ec, k::lastSyncTimestamp, k::profileMapKey, k::isFirstTimeUser}) {
    EXPECT_FALSE(session.contains(kept)) << kept;
  }
}

}  // namespace
}  // namespace quorvel
