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

}  // namespace
}  // namespace quorvane
