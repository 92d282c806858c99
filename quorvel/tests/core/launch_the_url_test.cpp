#include "quorvel/shared/launch_the_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "event_loop_wait.h"
#include "fake_platform_channels.h"

namespace quorvel {
namespace {

using testing::FakePlatformChannels;

TEST(MailTo, BuildsOneMailLinkOfAllAddresses) {
  const struct {
    QStringList addresses;
    const char* link;
  } cases[] = {
      {{"support@quorvel.example"}, "mailto:support@quorvel.example"},
      {{"a@x.example", "b@y.example"}, "mailto:a@x.example,b@y.example"},
      // What would end the path or start a header is encoded; so is a comma inside an address.
      {{"a?b@x.example"}, "mailto:a%3Fb@x.example"},
      {{"a#b@x.example"}, "mailto:a%23b@x.example"},
      {{"\"last, first\"@x.example"}, "mailto:%22last%2C%20first%22@x.example"},
      {{"100%@x.example"}, "mailto:100%25@x.example"},
      {{"jörg@x.example"}, "mailto:j%C3%B6rg@x.example"},
      {{"a+tag@x.example"}, "mailto:a+tag@x.example"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mailToUrl(c.addresses).toString(QUrl::FullyEncoded).toStdString(), c.link);
  }
}

struct Launch {
  std::optional<Result<void>> result;
};

QCoro::Task<> run(QCoro::Task<Result<void>> task, Launch& launch) {
  launch.result = co_await task;
}

class LaunchTheUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    channels.setHandler(kUrlLauncherChannel,
                        [this](const std::string& method, const nlohmann::json& arguments) {
                          EXPECT_EQ(method, "launch");
                          launched.push_back(arguments.at("url").get<std::string>());
                          return answer;
                        });
  }

  Result<void> launch(const QString& url) {
    Launch launch;
    run(launchTheUrl(channels, url), launch);
    EXPECT_TRUE(testing::waitUntil([&] { return launch.result.has_value(); }));
    return *launch.result;
  }

  FakePlatformChannels channels;
  ChannelReply answer = testing::success(true);
  std::vector<std::string> launched;
};

TEST_F(LaunchTheUrl, HandsTheLinkToTheHost) {
  EXPECT_TRUE(launch("https://quorvel.example/help").ok());
  // A phone link is sent as a valid URL even when the number is shown with spaces.
  EXPECT_TRUE(launch("tel:+1 555 0100 200").ok());
  EXPECT_EQ(launched, (std::vector<std::string>{"https://quorvel.example/help",
                                                "tel:+1%20555%200100%20200"}));
}

TEST_F(LaunchTheUrl, RefusalsAndFailuresBecomeCouldNotLaunch) {
  const ChannelReply answers[] = {
      testing::success(false), testing::error("refused", "Only https and mailto links are opened"),
      ChannelReply{},  // no plugin answers
  };
  for (const auto& reply : answers) {
    answer = reply;
    const Result<void> result = launch("https://quorvel.example/x");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().message, "Could not launch https://quorvel.example/x");
  }
}

TEST_F(LaunchTheUrl, TextThatIsNoUrlFailsWithoutReachingTheHost) {
  for (const char* text : {"", "   ", "http://[::1", "just words"}) {
    const Result<void> result = launch(text);
    ASSERT_FALSE(result.ok()) << text;
    EXPECT_EQ(result.failure().kind, FailureKind::invalidInput) << text;
  }
  EXPECT_TRUE(launched.empty());
}

TEST_F(LaunchTheUrl, MailToLaunchesTheMailLink) {
  Launch launch;
  run(mailTo(channels, {"a@x.example", "b@y.example"}), launch);
  ASSERT_TRUE(testing::waitUntil([&] { return launch.result.has_value(); }));
  EXPECT_TRUE(launch.result->ok());
  EXPECT_EQ(launched, (std::vector<std::string>{"mailto:a@x.example,b@y.example"}));
}

}  // namespace
}  // namespace quorvel
