// The harness's fake plugin end answers like a plugin: later, on the UI thread, and
// "not implemented" for methods it was not told about.

#include <gtest/gtest.h>

#include "support/ui_harness.h"

namespace quorvel {
namespace {

using quorvane::vantro::MethodReply;

TEST(FakeChannelEndTest, AnswersKnownMethodsAndRecordsEveryCall) {
  quorvane::vantro::MessageRouter router;
  testing::FakeChannelEnd plugin(router, "quorvel/url_launcher");
  plugin.on("launch", [](const nlohmann::json& arguments, quorvane::vantro::MethodResult& result) {
    result.success(arguments.at("url").get<std::string>().rfind("https:", 0) == 0);
  });

  quorvane::vantro::MethodChannel app(router.appEnd(), "quorvel/url_launcher");
  std::vector<MethodReply> replies;
  app.invokeMethod("launch", {{"url", "https://example.com"}},
                   [&](const MethodReply& reply) { replies.push_back(reply); });
  app.invokeMethod("canLaunch", {{"url", "tel:123"}},
                   [&](const MethodReply& reply) { replies.push_back(reply); });
  EXPECT_TRUE(replies.empty());  // never inside the call
  ASSERT_TRUE(testing::waitUntil([&] { return replies.size() == 2; }));

  ASSERT_TRUE(replies[0].isSuccess());
  EXPECT_EQ(replies[0].value, true);
  EXPECT_EQ(replies[1].kind, MethodReply::Kind::notImplemented);
  ASSERT_EQ(plugin.calls().size(), 2u);
  EXPECT_EQ(plugin.calls()[1].method, "canLaunch");
  EXPECT_EQ(plugin.calls()[1].arguments, (nlohmann::json{{"url", "tel:123"}}));
}

}  // namespace
}  // namespace quorvel
