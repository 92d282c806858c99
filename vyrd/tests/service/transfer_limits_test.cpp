// The HTTP layer's limits against an emulator that answers slowly or too much: the idle
// timeouts on a reused connection, the overall cap per request and the answer size caps.
#include <gtest/gtest.h>

#include <string>

#include "support/emulator_fixture.h"
#include "vyrd/errors/errors.h"

namespace vyrd {
namespace {

using namespace std::chrono_literals;

class TransferLimitsTest : public testing::EmulatorTest {
 protected:
  void SetUp() override {
    registerUser("tia@example.com");
    signIn("tia@example.com");
    userId = *store->get("user_id");
  }

  // A second facade over the same store (and so the same session) with the given timeouts.
  std::unique_ptr<VYRD> clientWith(HttpTimeouts timeouts) {
    return std::make_unique<VYRD>(
        store, configuration(testing::readFile(qv_testing::EmulatorProcess::rootPemPath())),
        timeouts);
  }

  std::string userId;
};

TEST_F(TransferLimitsTest, TricklingAnswersEndInATimeoutOnAReusedConnection) {
  vyrd->profileManager().create({"developer", Json{{"firstName", "Tia"}}, userId});
  struct Case {
    const char* name;
    HttpTimeouts timeouts;
    int trickleMs;
  };
  const Case cases[] = {
      // Each byte waits far longer than the receive timeout.
      {"idle receive timeout", {60s, 14s, 1s, 60s}, 5000},
      // Each byte comes well within the receive timeout, but the answer never ends in time.
      {"overall cap", {60s, 14s, 10s, 3s}, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emulator.clearFaults();
    auto client = clientWith(c.timeouts);
    auto read = [&] { client->profileManager().get({userId, {"firstName"}}); };
    // The first request opens the connection; the second reuses it.
    ASSERT_NO_THROW(read());
    emulator.setFaults({{"trickleMs", c.trickleMs}});
    try {
      read();
      ADD_FAILURE() << "the trickling answer was read";
    } catch (const HttpTransportError& e) {
      EXPECT_EQ(e.kind(), HttpTransportError::Kind::timeout) << e.what();
    }
  }
}

TEST_F(TransferLimitsTest, AnswersOverTheirSizeCapAreRefused) {
  auto& profiles = vyrd->profileManager();
  profiles.create({"developer", Json{{"a", std::string(kMaxJsonAnswerBytes + 1, 'x')}}, userId});
  try {
    profiles.get({userId, {"a"}});
    ADD_FAILURE() << "the answer was read";
  } catch (const HttpTransportError& e) {
    EXPECT_EQ(e.kind(), HttpTransportError::Kind::other);
    EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
  }
  // A picture may be larger than a JSON answer.
  const std::string picture(kMaxJsonAnswerBytes + 1, 'p');
  const std::string imageId = emulator.addImage("tia@example.com", picture, "image/png");
  const auto details = vyrd->imageManager().getDetails({imageId});
  EXPECT_EQ(vyrd->imageManager().download(details.url).size(), picture.size());
}

}  // namespace
}  // namespace vyrd
