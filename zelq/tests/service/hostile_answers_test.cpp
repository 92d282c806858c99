// Answers no honest service gives, from a scripted HTTPS peer: each is refused or read as the
// record tables allow, never a crash or the JSON library's own exception.
#include <gtest/gtest.h>

#include "support/memory_store.h"
#include "support/recording_server.h"
#include "vyrd/errors/errors.h"
#include "vyrd/http/http.h"
#include "vyrd/utils/json_text.h"
#include "zelq/errors.h"
#include "zelq/zelq.h"

namespace zelq {
namespace {

class HostileAnswersTest : public ::testing::Test {
 protected:
  HostileAnswersTest()
      : store(std::make_shared<vyrd::testing::MemoryStore>()),
        zelq(store,
             Configuration{"zc5x8wemh2ky07dqf3bnua6tiv", server.url() + "/drive-history-api",
                           vyrd::testing::readFile(qv_testing::EmulatorProcess::rootPemPath())}) {
    store->add("access_token", "t");
  }

  static DriveHistoryCreateRequest request() {
    DriveHistoryCreateRequest r;
    r.name = "Fan";
    r.driveType = "TWO_PULLEY";
    r.solutionType = "NEW_DRIVE_DESIGN";
    r.selectedBelt = {101};
    r.energySavingsInput = {40.0, 50.0, 0.12};
    r.driveDesignInputs = Json{{"DriveType", "TWO_PULLEY"}};
    return r;
  }

  DriveHistoryManager& manager() { return zelq.driveHistoryManager(); }

  vyrd::testing::RecordingServer server;
  std::shared_ptr<vyrd::testing::MemoryStore> store;
  ZELQ zelq;
};

// About 140 KB: far under the answer cap, far deeper than any stack the parse could recurse on.
const std::string kDeep = std::string(70000, '[') + std::string(70000, ']');

TEST_F(HostileAnswersTest, DeeplyNestedAnswersAreMalformedAndErrorsStayRefusals) {
  // A listed record nested too deeply costs only itself: the bound counts from the record, and
  // its outer members are still read.
  const std::string record = R"({"historyId":"h1","name":)" + kDeep + "}";
  server.answer(200,
                R"({"data":[)" + record + R"(,{"historyId":"h2"}],"pagination":{"next":null}})");
  const auto page = manager().list({});
  ASSERT_EQ(page.data.size(), 2u);
  EXPECT_TRUE(page.data[0].unreadable);
  EXPECT_EQ(page.data[0].historyId, "h1");
  EXPECT_FALSE(page.data[1].unreadable);
  // Outside the records, a listing nested too deeply is none.
  server.answer(200, R"({"data":[],"pagination":{"next":)" + kDeep + "}}");
  EXPECT_THROW(manager().list({}), MalformedAnswerError);
  // So does one fetched by its id, by the same rule.
  server.answer(200, R"({"historyId":"h1","driveDesignInputs":)" + kDeep + "}");
  const DriveHistory deep = manager().fetchDriveHistory("h1");
  EXPECT_TRUE(deep.unreadable);
  EXPECT_EQ(deep.historyId, "h1");
  server.answer(201, kDeep);
  EXPECT_THROW(manager().saveDriveDesignProject(request()), MalformedAnswerError);

  server.answer(500, R"({"code":"SRV_10500","message":)" + kDeep + "}");
  try {
    manager().list({});
    ADD_FAILURE();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.statusCode, 500);
    EXPECT_EQ(e.serviceMessage, "null");
  }

  // Nesting up to the bound is read.
  const std::string bounded =
      std::string(vyrd::kMaxJsonDepth - 1, '[') + std::string(vyrd::kMaxJsonDepth - 1, ']');
  server.answer(201, R"({"historyId":"h2","extra":)" + bounded + "}");
  EXPECT_EQ(manager().saveDriveDesignProject(request()).historyId, "h2");
}

// A number too large for a double would make the JSON library refuse the whole page: it is read
// as its text instead, a value of the wrong kind that costs only its record.
TEST_F(HostileAnswersTest, ANumberTooLargeForADoubleCostsOnlyItsRecord) {
  server.answer(200, R"({"data":[{"historyId":"a","lastModificationDate":1e400},)"
                     R"({"historyId":"b","name":"1e400","driveDesignInputs":{"load":-2.5E+999}},)"
                     R"({"historyId":"c","driveDesignInputs":{"load":1e-400,"speed":12}}],)"
                     R"("pagination":{"next":""}})");
  const auto page = manager().list({});
  ASSERT_EQ(page.data.size(), 3u);
  EXPECT_TRUE(page.data[0].unreadable);
  EXPECT_EQ(page.data[0].historyId, "a");
  ASSERT_FALSE(page.data[1].unreadable);
  EXPECT_EQ(page.data[1].name, "1e400");
  EXPECT_EQ((*page.data[1].driveDesignInputs)["load"], "-2.5E+999");
  ASSERT_FALSE(page.data[2].unreadable);
  EXPECT_TRUE((*page.data[2].driveDesignInputs)["load"].is_number()) << "only overflows are quoted";
  EXPECT_EQ((*page.data[2].driveDesignInputs)["speed"], 12);
}

// A listing is read as it arrives: one larger than any answer the client holds whole is read
// record by record, the record past the record bound costing only itself, and so is a record
// fetched by its id. Another answer that large is still refused as it arrives.
TEST_F(HostileAnswersTest, AListingLargerThanAWholeAnswerIsReadRecordByRecord) {
  const std::string huge(vyrd::kMaxJsonAnswerBytes + (1 << 20), 'n');
  server.answer(200, R"({"data":[{"historyId":"big","name":")" + huge +
                         R"(","isDeleted":true},{"historyId":"small","name":"Fan"}],)"
                         R"("pagination":{"next":""}})");
  const auto page = manager().list({});
  ASSERT_EQ(page.data.size(), 2u);
  EXPECT_TRUE(page.data[0].unreadable);
  EXPECT_EQ(page.data[0].historyId, "big");
  EXPECT_EQ(page.data[0].isDeleted, true);
  EXPECT_EQ(page.data[1].name, "Fan");

  server.answer(500, R"({"message":")" + huge + R"("})");
  EXPECT_THROW(manager().list({}), vyrd::HttpTransportError);
  server.answer(200, R"({"name":")" + huge + R"(","historyId":"h","isDeleted":true})");
  const DriveHistory fetched = manager().fetchDriveHistory("h");
  EXPECT_TRUE(fetched.unreadable);
  EXPECT_EQ(fetched.historyId, "h");
  EXPECT_EQ(fetched.isDeleted, true);
  server.answer(404, R"({"message":")" + huge + R"("})");
  EXPECT_THROW(manager().fetchDriveHistory("h"), vyrd::HttpTransportError);
}

// A request made for one account's session is never sent under another's: the token checked is
// the token sent.
TEST_F(HostileAnswersTest, ARequestMadeForAnotherAccountsSessionIsNeverSent) {
  const std::string account = manager().sessionAccount();
  EXPECT_EQ(account, "t") << "a token that names no subject stands for itself";
  EXPECT_THROW(manager().list({}, std::string("someone else")), SessionChangedException);
  EXPECT_THROW(manager().saveDriveDesignProject(request(), std::string("someone else")),
               SessionChangedException);
  EXPECT_THROW(manager().deleteDriveDesignProject("h", std::string("someone else")),
               SessionChangedException);
  EXPECT_TRUE(server.requests().empty());
  server.answer(200, R"({"historyId":"h"})");
  EXPECT_EQ(manager().saveDriveDesignProject(request(), account).historyId, "h");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HostileAnswersTest, CreateAnswerThatIsNoJsonHasNoId) {
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"plain text", "created"},
      {"bytes that are no UTF-8", std::string("\xff\xfe\x80 ok", 6)},
      {"truncated JSON with a stray byte", std::string("{\"historyId\":\"h\xc3", 16)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    server.answer(200, c.body);
    std::optional<std::string> id = "unset";
    EXPECT_NO_THROW(id = manager().saveDriveDesignProject(request()).historyId) << c.name;
    EXPECT_EQ(id, std::nullopt) << c.name;
  }
}

}  // namespace
}  // namespace zelq
