#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "support/test_support.h"
#include "vantro/binary_messenger.h"
#include "vantro/event_channel.h"
#include "vantro/method_channel.h"

namespace quorvane {
namespace {

using nlohmann::json;
using quorvane::testing::callMethod;
using quorvane::testing::waitUntil;

TEST(MethodChannelTest, RoundTripDeliversTheReplyLaterOnTheUiThread) {
  vantro::MessageRouter router;
  vantro::MethodChannel platform(router.platformEnd(), "test/echo");
  json received;
  platform.setMethodCallHandler(
      [&](const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
        received = call.arguments;
        result->success({{"method", call.method}, {"echo", call.arguments}});
      });

  std::optional<vantro::MethodReply> reply;
  QThread* replyThread = nullptr;
  vantro::MethodChannel(router.appEnd(), "test/echo")
      .invokeMethod("ping", {{"n", 1.5}, {"text", "\xC3\xA9"}},
                    [&](const vantro::MethodReply& answer) {
                      reply = answer;
                      replyThread = QThread::currentThread();
                    });
  EXPECT_FALSE(reply.has_value());  // never inside the call
  ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(replyThread, QCoreApplication::instance()->thread());
  EXPECT_EQ(received, (json{{"n", 1.5}, {"text", "\xC3\xA9"}}));
  ASSERT_TRUE(reply->isSuccess());
  EXPECT_EQ(reply->value, (json{{"method", "ping"}, {"echo", received}}));
}

TEST(MethodChannelTest, ErrorsAndMissingHandlers) {
  vantro::MessageRouter router;
  vantro::MethodChannel platform(router.platformEnd(), "test/failing");
  platform.setMethodCallHandler(
      [](const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
        if (call.method == "fail") result->error("broken", "It broke", {{"why", 42}});
        // any other method: the result is dropped unanswered
      });

  vantro::MethodReply failed = callMethod(router.appEnd(), "test/failing", "fail");
  EXPECT_EQ(failed.kind, vantro::MethodReply::Kind::error);
  EXPECT_EQ(failed.code, "broken");
  EXPECT_EQ(failed.message, "It broke");
  EXPECT_EQ(failed.details, (json{{"why", 42}}));

  EXPECT_EQ(callMethod(router.appEnd(), "test/failing", "other").kind,
            vantro::MethodReply::Kind::notImplemented);
  EXPECT_EQ(callMethod(router.appEnd(), "test/nobody", "ping").kind,
            vantro::MethodReply::Kind::notImplemented);

  platform.setMethodCallHandler({});
  EXPECT_EQ(callMethod(router.appEnd(), "test/failing", "fail").kind,
            vantro::MethodReply::Kind::notImplemented);
}

TEST(MethodChannelTest, OnlyTheFirstAnswerCounts) {
  vantro::MessageRouter router;
  vantro::MethodChannel platform(router.platformEnd(), "test/twice");
  platform.setMethodCallHandler(
      [](const vantro::MethodCall&, std::shared_ptr<vantro::MethodResult> result) {
        result->success(1);
        result->success(2);
        result->error("late", "too late");
      });
  int replies = 0;
  json value;
  vantro::MethodChannel(router.appEnd(), "test/twice")
      .invokeMethod("go", nullptr, [&](const vantro::MethodReply& reply) {
        ++replies;
        value = reply.value;
      });
  ASSERT_TRUE(waitUntil([&] { return replies > 0; }));
  // A later duplicate would already be queued behind the first.
  QCoreApplication::processEvents();
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(value, json(1));
}

TEST(EventChannelTest, EventsFlowBetweenListenAndCancel) {
  vantro::MessageRouter router;
  vantro::EventChannel producer(router.platformEnd(), "test/stream");
  std::shared_ptr<vantro::EventSink> sink;
  json listenArguments;
  bool cancelled = false;
  producer.setStreamHandler(
      {[&](const json& arguments, std::shared_ptr<vantro::EventSink> newSink) {
         listenArguments = arguments;
         sink = std::move(newSink);
       },
       [&](const json&) {
         cancelled = true;
         sink.reset();
       }});

  vantro::EventChannel consumer(router.appEnd(), "test/stream");
  std::vector<json> events;
  std::vector<std::string> errors;
  consumer.listen(
      {{"from", "test"}}, [&](const json& event) { events.push_back(event); },
      [&](const vantro::MethodReply& error) { errors.push_back(error.code); });
  ASSERT_TRUE(waitUntil([&] { return sink != nullptr; }));
  EXPECT_EQ(listenArguments, (json{{"from", "test"}}));

  sink->success({"wifi"});
  sink->error("lost", "Lost it");
  sink->success({"none"});
  ASSERT_TRUE(waitUntil([&] { return events.size() == 2 && errors.size() == 1; }));
  EXPECT_EQ(events, (std::vector<json>{{"wifi"}, {"none"}}));
  EXPECT_EQ(errors, std::vector<std::string>{"lost"});

  consumer.cancel();
  ASSERT_TRUE(waitUntil([&] { return cancelled; }));
  EXPECT_EQ(events.size(), 2u);
}

TEST(MethodChannelTest, NestingDepthIsMeasuredWithoutBeingFooledByStrings) {
  struct Case {
    std::string text;
    std::size_t limit;
    bool deeper;
  };
  const std::vector<Case> cases = {
      {"[[1]]", 2, false},
      {"[[[1]]]", 2, true},
      {R"({"a": {"b": [1]}})", 3, false},
      {R"({"a": {"b": [{}]}})", 3, true},
      {R"(["[[[[", "{{{{"])", 1, false},
      {R"(["\"[[[[", "\\", [1]])", 1, true},
      {"]]]][[", 1, true},  // stray closers do not buy depth
      {std::string(100000, '['), 32, true},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vantro::nestedDeeperThan(c.text, c.limit), c.deeper) << c.text.substr(0, 40);
  }
}

// Arguments are copied and walked recursively; nesting them thousands deep once crashed the
// host. They are refused with an error reply and never reach the handler.
TEST(MethodChannelTest, DeeplyNestedArgumentsAreRefused) {
  vantro::MessageRouter router;
  vantro::MethodChannel platform(router.platformEnd(), "test/deep");
  int handled = 0;
  platform.setMethodCallHandler(
      [&](const vantro::MethodCall&, std::shared_ptr<vantro::MethodResult> result) {
        ++handled;
        result->success();
      });
  for (std::size_t depth : {std::size_t{10000}, vantro::kMaxMessageNesting}) {
    const std::string arguments = std::string(depth, '[') + "1" + std::string(depth, ']');
    std::optional<vantro::MethodReply> reply;
    router.appEnd().send("test/deep", R"({"method": "m", "args": )" + arguments + "}",
                         [&](const std::optional<std::string>& message) {
                           reply = vantro::decodeMethodReply(message);
                         });
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->code, "bad_arguments") << depth;
  }
  EXPECT_EQ(handled, 0);
  // Within the bound the call goes through.
  const std::size_t depth = vantro::kMaxMessageNesting - 1;
  json arguments = 1;
  for (std::size_t i = 1; i < depth; ++i) arguments = json::array({arguments});
  EXPECT_TRUE(callMethod(router.appEnd(), "test/deep", "m", arguments).isSuccess());
  EXPECT_EQ(handled, 1);
  // A reply nested too deep reads as malformed rather than being copied.
  const vantro::MethodReply deepReply = vantro::decodeMethodReply(
      R"({"result": )" + std::string(10000, '[') + std::string(10000, ']') + "}");
  EXPECT_EQ(deepReply.code, "malformed_reply");
}

// An error reply whose fields have the wrong types once threw out of the decoder and ended the
// process; such fields read as missing.
TEST(MethodChannelTest, ErrorRepliesWithWronglyTypedFieldsReadAsMissing) {
  struct Case {
    const char* message;
    const char* code;
    const char* text;
  };
  for (const Case& c : {
           Case{R"({"error": {"code": "x", "message": [1]}})", "x", ""},
           Case{R"({"error": {"code": 7, "message": "m"}})", "malformed_reply", "m"},
           Case{R"({"error": {"code": null, "message": {"a": 1}}})", "malformed_reply", ""},
           Case{R"({"error": {"code": "c", "message": "m", "details": [2]}})", "c", "m"},
       }) {
    const vantro::MethodReply reply = vantro::decodeMethodReply(std::string(c.message));
    EXPECT_EQ(reply.kind, vantro::MethodReply::Kind::error) << c.message;
    EXPECT_EQ(reply.code, c.code) << c.message;
    EXPECT_EQ(reply.message, c.text) << c.message;
  }
}
}  // namespace
}  // namespace quorvane
