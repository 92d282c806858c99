#include "quorvel/shared/widgets/engine_channels.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "core/event_loop_wait.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "vantro/binary_messenger.h"
#include "vantro/method_channel.h"

namespace quorvel {
namespace {

using quorvane::vantro::MethodCall;
using quorvane::vantro::MethodChannel;
using quorvane::vantro::MethodResult;

template <typename T>
T await(QCoro::Task<T> task) {
  std::optional<T> out;
  [](QCoro::Task<T> t, std::optional<T>& o) -> QCoro::Task<> { o = co_await t; }(std::move(task),
                                                                                 out);
  EXPECT_TRUE(testing::waitUntil([&] { return out.has_value(); }));
  return std::move(*out);
}

// The platform end answers like the host's secure-storage plugin, over the engine's router.
class EngineChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin.setMethodCallHandler([this](const MethodCall& call,
                                       std::shared_ptr<MethodResult> result) {
      if (locked) return result->error("secure_storage_error", "the keyring is locked");
      const std::string key =
          call.arguments.is_object() ? call.arguments.value("key", "") : std::string();
      if (call.method == "write") {
        entries[key] = call.arguments.at("value").get<std::string>();
        result->success();
      } else if (call.method == "read") {
        auto found = entries.find(key);
        result->success(found == entries.end() ? nlohmann::json() : nlohmann::json(found->second));
      } else if (call.method == "delete") {
        entries.erase(key);
        result->success();
      } else {
        result->notImplemented();
      }
    });
  }

  quorvane::vantro::MessageRouter router;
  MethodChannel plugin{router.platformEnd(), kSecureStorageChannel};
  EngineChannels channels{router.appEnd()};
  std::map<std::string, std::string> entries;
  bool locked = false;
};

TEST_F(EngineChannelsTest, SecureStoreTalksToThePluginThroughTheEngine) {
  SecureStorageProvider store(channels);
  ASSERT_TRUE(await(store.addAsync("ec", "key")).ok());
  EXPECT_EQ(entries.at("qvel_collection:ec"), "key");
  EXPECT_EQ(await(store.getAsync("ec")).value(), "key");
  EXPECT_TRUE(await(store.delAsync("ec")).value());
  EXPECT_FALSE(await(store.delAsync("ec")).value());

  locked = true;
  const auto failed = await(store.getAsync("ec"));
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.failure().message.find("secure_storage_error: the keyring is locked"),
            std::string::npos);
  // deleteAll is not answered by this plugin stand-in: not implemented is a failure too.
  locked = false;
  EXPECT_FALSE(await(store.deleteAllAsync()).ok());
}

TEST_F(EngineChannelsTest, ChannelWithoutAPluginAnswersNotImplemented) {
  std::optional<ChannelReply> reply;
  channels.invokeMethod("quorvel/nobody", "call", nullptr,
                        [&](const ChannelReply& r) { reply = r; });
  ASSERT_TRUE(testing::waitUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->kind, ChannelReply::Kind::notImplemented);
}

}  // namespace
}  // namespace quorvel
