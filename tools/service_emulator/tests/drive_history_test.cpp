#include "service_client.h"

#include <set>

namespace {

using namespace emulator_test;

json recordBody(const std::string& name) {
  return {{"name", name},
          {"driveType", "TWO_PULLEY"},
          {"solutionType", "NEW_DRIVE_DESIGN"},
          {"selectedBelt", {1, 4}},
          {"energySavingsInput", {{"weeksPerYear", 50}, {"EneryCost", 0.2}, {"hoursPerWeek", 40}}},
          {"driveDesignInputs", {{"isElectricMotorStandard", true}, {"driveRSpeed", 1750.0}}}};
}

class DriveHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emulator.freezeClock();
    user = client.signedInUser("history@example.com");
  }

  std::string create(const std::string& name) {
    const Answer answer =
        client.call("POST", "/drive-history/drive-history", recordBody(name), user.accessToken);
    EXPECT_EQ(answer.status, 200) << answer.body.dump();
    return answer.body.value("historyId", "");
  }

  Answer list(const std::string& query, const std::string& token = "") {
    return client.call("GET", "/drive-history/drive-history?" + query, nullptr,
                       token.empty() ? user.accessToken : token);
  }

  // Follows `next` the way the client does: later pages with updatedSince=0.
  std::vector<json> listAll(std::int64_t since, int limit, int* pages = nullptr) {
    std::vector<json> records;
    std::string offset;
    int count = 0;
    do {
      std::string query = "limit=" + std::to_string(limit) +
                          "&updatedSince=" + std::to_string(count == 0 ? since : 0);
      if (!offset.empty()) {
        query += "&offset=" + httplib::detail::encode_query_param(offset);
      }
      query += "&deleted=true%3Afalse";
      const Answer page = list(query);
      EXPECT_EQ(page.status, 200) << page.body.dump();
      if (page.status != 200) {
        break;
      }
      for (const auto& r : page.body["data"]) {
        records.push_back(r);
      }
      offset = page.body["pagination"]["next"];
      ++count;
    } while (!offset.empty() && count < 100);
    if (pages) {
      *pages = count;
    }
    return records;
  }

  qv_testing::EmulatorProcess emulator;
  ServiceClient client{emulator};
  SignedInUser user;
};

TEST_F(DriveHistoryTest, CreateReadUpdateAndSoftDelete) {
  const std::int64_t t0 = emulator.now();
  // Raw text: the members of the inputs must come back in the order they were sent.
  const std::string body =
      R"({"name":"Conveyor","driveType":"TWO_PULLEY","solutionType":"NEW_DRIVE_DESIGN",)"
      R"("selectedBelt":[1,4],)"
      R"("energySavingsInput":{"weeksPerYear":50,"EneryCost":0.2,"hoursPerWeek":40},)"
      R"("driveDesignInputs":{"isElectricMotorStandard":true,"driveRSpeed":1750.0}})";
  const Answer created =
      client.callText("POST", "/drive-history/drive-history", body, user.accessToken);
  ASSERT_EQ(created.status, 200) << created.body.dump();
  const std::string id = created.body["historyId"];

  const Answer one =
      client.call("GET", "/drive-history/drive-history/" + id, nullptr, user.accessToken);
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(one.body["historyId"], id);
  EXPECT_EQ(one.body["name"], "Conveyor");
  EXPECT_EQ(one.body["selectedBelt"], json({1, 4}));
  EXPECT_EQ(one.body["isDeleted"], false);
  EXPECT_GE(one.body["dateOfCreation"].get<std::int64_t>(), t0);
  EXPECT_EQ(one.body["lastModificationDate"], one.body["dateOfCreation"]);
  EXPECT_EQ(one.body["energySavingsInput"]["EneryCost"], 0.2);
  EXPECT_NE(
      one.text.find(R"("driveDesignInputs":{"isElectricMotorStandard":true,"driveRSpeed":1750.0})"),
      std::string::npos)
      << one.text;
  EXPECT_FALSE(one.body.contains("description"));

  emulator.advanceClock(10);
  json changed = recordBody("Conveyor 2");
  changed["solutionType"] = "EXISTING_DRIVE_DESIGN";
  const Answer updated =
      client.call("PUT", "/drive-history/drive-history/" + id, changed, user.accessToken);
  ASSERT_EQ(updated.status, 200) << updated.body.dump();
  EXPECT_EQ(updated.body["driveSolutionId"], id);
  const Answer afterUpdate =
      client.call("GET", "/drive-history/drive-history/" + id, nullptr, user.accessToken);
  EXPECT_EQ(afterUpdate.body["name"], "Conveyor 2");
  EXPECT_EQ(afterUpdate.body["solutionType"], "EXISTING_DRIVE_DESIGN");
  EXPECT_EQ(afterUpdate.body["lastModificationDate"].get<std::int64_t>(),
            one.body["lastModificationDate"].get<std::int64_t>() + 10);

  emulator.advanceClock(10);
  ASSERT_EQ(
      client.call("DELETE", "/drive-history/drive-history/" + id, nullptr, user.accessToken).status,
      200);
  const Answer deleted =
      client.call("GET", "/drive-history/drive-history/" + id, nullptr, user.accessToken);
  EXPECT_EQ(deleted.body["isDeleted"], true);
  EXPECT_EQ(deleted.body["lastModificationDate"].get<std::int64_t>(),
            afterUpdate.body["lastModificationDate"].get<std::int64_t>() + 10);
  // Deleted records are only listed when asked for, and are no longer updatable.
  EXPECT_EQ(list("limit=10&updatedSince=0").body["data"].size(), 0u);
  EXPECT_EQ(list("limit=10&updatedSince=0&deleted=true%3Afalse").body["data"].size(), 1u);
  EXPECT_EQ(list("limit=10&updatedSince=0&deleted=true").body["data"].size(), 1u);
  EXPECT_EQ(
      client.call("PUT", "/drive-history/drive-history/" + id, changed, user.accessToken).status,
      404);
  EXPECT_EQ(
      client.call("DELETE", "/drive-history/drive-history/" + id, nullptr, user.accessToken).status,
      200);
}

TEST_F(DriveHistoryTest, RecordsBelongToTheTokensUser) {
  const std::string id = create("Mine");
  const SignedInUser other = client.signedInUser("history.other@example.com");
  for (const char* method : {"GET", "DELETE"}) {
    EXPECT_EQ(client
                  .call(method, std::string("/drive-history/drive-history/") + id, nullptr,
                        other.accessToken)
                  .status,
              404)
        << method;
  }
  EXPECT_EQ(client
                .call("PUT", "/drive-history/drive-history/" + id, recordBody("Theirs"),
                      other.accessToken)
                .status,
            404);
  EXPECT_EQ(
      list("limit=10&updatedSince=0&deleted=true%3Afalse", other.accessToken).body["data"].size(),
      0u);
  EXPECT_EQ(client.call("GET", "/drive-history/drive-history/" + id, nullptr, user.accessToken)
                .body["name"],
            "Mine");
}

TEST_F(DriveHistoryTest, InvalidBodiesAreRefusedWithTheClientsMessages) {
  struct Case {
    const char* member;
    json value;
    const char* message;
  };
  const Case cases[] = {
      {"name", "   ", "name is missing"},
      {"name", nullptr, "name is missing"},
      {"driveType", "THREE_PULLEY", "invalid drive type"},
      {"solutionType", "OTHER", "invalid solution type"},
      {"selectedBelt", json::array(), "belt list missing"},
      {"selectedBelt", {"1"}, "belt list must hold integers"},
      {"driveDesignInputs", json::object(), "drive design input values missing"},
      {"driveDesignInputs", "x", "drive design input values missing"},
  };
  const std::string id = create("Valid");
  for (const auto& c : cases) {
    json body = recordBody("Valid");
    body[c.member] = c.value;
    const Answer created =
        client.call("POST", "/drive-history/drive-history", body, user.accessToken);
    EXPECT_EQ(created.status, 400) << c.member;
    EXPECT_EQ(created.body["message"], c.message) << c.member;
    const Answer updated =
        client.call("PUT", "/drive-history/drive-history/" + id, body, user.accessToken);
    EXPECT_EQ(updated.status, 400) << c.member;
    EXPECT_EQ(updated.body["message"], c.message) << c.member;
  }
  EXPECT_EQ(client.call("GET", "/drive-history/drive-history/" + id, nullptr, user.accessToken)
                .body["name"],
            "Valid");
}

// Writing a record out again recurses once per level: a deep body must be refused, not crash
// the service; brackets inside texts are no nesting.
TEST_F(DriveHistoryTest, DeeplyNestedBodiesAreRefusedAndTheServiceGoesOn) {
  const std::string id = create("Valid");
  auto bodyWith = [](const std::string& inputs, const std::string& name) {
    return R"({"name":")" + name +
           R"(","driveType":"TWO_PULLEY","solutionType":"NEW_DRIVE_DESIGN","selectedBelt":[1],)"
           R"("driveDesignInputs":{"deep":)" +
           inputs + "}}";
  };
  const int depth = 100'000;
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  for (const char* method : {"POST", "PUT"}) {
    SCOPED_TRACE(method);
    const std::string path =
        std::string("/drive-history/drive-history") + (method[1] == 'U' ? "/" + id : "");
    const Answer refused = client.callText(method, path, bodyWith(deep, "Deep"), user.accessToken);
    EXPECT_EQ(refused.status, 400) << refused.text.substr(0, 200);
    const std::string bracketsInText(depth, '[');
    const Answer kept = client.callText(
        method, path, bodyWith("[[1]]", "Brackets " + bracketsInText), user.accessToken);
    EXPECT_EQ(kept.status, 200) << kept.text.substr(0, 200);
  }
  EXPECT_EQ(client.call("GET", "/drive-history/drive-history/" + id, nullptr, user.accessToken)
                .body["driveDesignInputs"]["deep"],
            json::parse("[[1]]"));
}

TEST_F(DriveHistoryTest, ListQueryValuesAreChecked) {
  for (const char* query :
       {"limit=0", "limit=1001", "limit=x", "updatedSince=-1", "updatedSince=1.5",
        "updatedSince=abc", "deleted=maybe", "offset=not-a-cursor", "offset=e30.AAAA"}) {
    const Answer answer = list(query);
    EXPECT_EQ(answer.status, 400) << query;
    EXPECT_TRUE(answer.body["message"].is_string()) << query;
  }
}

TEST_F(DriveHistoryTest, ListingSinceATimeIncludesThatSecond) {
  const std::int64_t t = emulator.now();
  emulator.setClock(t);
  create("Before");
  emulator.setClock(t + 100);
  const std::string sameSecond = create("At");
  emulator.setClock(t + 101);
  const std::string later = create("After");
  std::set<std::string> ids;
  for (const auto& r : listAll(t + 100, 1000)) {
    ids.insert(r["historyId"]);
  }
  EXPECT_EQ(ids, (std::set<std::string>{sameSecond, later}));
}

// The client asks for later pages with updatedSince=0; the cursor must keep the original
// lower bound and position, or the second page would restart from the oldest record.
TEST_F(DriveHistoryTest, CursorsKeepTheQueryWhenLaterPagesSendUpdatedSinceZero) {
  const std::int64_t t = emulator.now();
  std::set<std::string> expected;
  for (int i = 0; i < 7; ++i) {
    emulator.setClock(t + i / 2);  // pairs of records share a second
    const std::string id = create("R" + std::to_string(i));
    if (i >= 2) {
      expected.insert(id);
    }
  }
  int pages = 0;
  const auto records = listAll(t + 1, 2, &pages);
  std::vector<std::string> ids;
  for (const auto& r : records) {
    ids.push_back(r["historyId"]);
    EXPECT_GE(r["lastModificationDate"].get<std::int64_t>(), t + 1);
  }
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), expected);
  EXPECT_EQ(pages, 3);
  for (std::size_t i = 1; i < records.size(); ++i) {
    EXPECT_LE(records[i - 1]["lastModificationDate"], records[i]["lastModificationDate"]);
  }
}

TEST_F(DriveHistoryTest, RecordChangedDuringPagingIsStillSeen) {
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    ids.push_back(create("P" + std::to_string(i)));
  }
  const Answer first = list("limit=2&updatedSince=0&deleted=true%3Afalse");
  ASSERT_EQ(first.status, 200);
  const std::string next = first.body["pagination"]["next"];
  ASSERT_FALSE(next.empty());
  emulator.advanceClock(5);
  for (const auto& id : ids) {
    ASSERT_EQ(client.call("DELETE", "/drive-history/drive-history/" + id, nullptr, user.accessToken)
                  .status,
              200);
  }
  std::set<std::string> seen;
  for (const auto& r : first.body["data"]) {
    seen.insert(r["historyId"]);
  }
  std::string offset = next;
  for (int i = 0; i < 10 && !offset.empty(); ++i) {
    const Answer page =
        list("limit=2&updatedSince=0&offset=" + httplib::detail::encode_query_param(offset) +
             "&deleted=true%3Afalse");
    ASSERT_EQ(page.status, 200);
    for (const auto& r : page.body["data"]) {
      seen.insert(r["historyId"]);
    }
    offset = page.body["pagination"]["next"];
  }
  EXPECT_EQ(seen, std::set<std::string>(ids.begin(), ids.end()));
}

TEST_F(DriveHistoryTest, EmptyListingEndsWithAnEmptyNext) {
  const Answer page = list("limit=1000&updatedSince=0&deleted=true%3Afalse");
  ASSERT_EQ(page.status, 200);
  EXPECT_TRUE(page.body["data"].empty());
  EXPECT_EQ(page.body["pagination"]["next"], "");
  EXPECT_EQ(page.body["pagination"]["limit"], 1000);
}

}  // namespace

namespace {

// A create repeated with the same client-made id (its first answer was lost) answers the record
// the first one stored and stores nothing; the id is the account's own and listed back.
TEST_F(DriveHistoryTest, ACreateRepeatedWithItsClientRecordIdAnswersTheFirstRecord) {
  auto createWith = [&](const std::string& name, const json& clientRecordId,
                        const std::string& token) {
    json body = recordBody(name);
    body["clientRecordId"] = clientRecordId;
    return client.call("POST", "/drive-history/drive-history", body, token);
  };
  const Answer first = createWith("First", "1765862400123456", user.accessToken);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  const std::string id = first.body["historyId"];
  EXPECT_EQ(first.body["updatedDate"], emulator.now());
  EXPECT_EQ(first.body.value("repeated", json()), false);

  emulator.advanceClock(10);
  const Answer repeat = createWith("Second attempt", "1765862400123456", user.accessToken);
  ASSERT_EQ(repeat.status, 200) << repeat.body.dump();
  EXPECT_EQ(repeat.body["historyId"], id);
  EXPECT_EQ(repeat.body["updatedDate"], first.body["updatedDate"]) << "nothing was changed";
  EXPECT_EQ(repeat.body.value("createdDate", json()), first.body.value("createdDate", json()));
  EXPECT_EQ(repeat.body.value("repeated", json()), true) << "a repeat says so";
  const Answer otherId = createWith("Other", "1765862400123457", user.accessToken);
  EXPECT_NE(otherId.body["historyId"], id);
  // Another account's project with the same client-made id is a project of its own.
  const SignedInUser other = client.signedInUser("history.twin@example.com");
  const Answer twin = createWith("Twin", "1765862400123456", other.accessToken);
  ASSERT_EQ(twin.status, 200);
  EXPECT_NE(twin.body["historyId"], id);
  // Without one, every create stores a project.
  create("Plain");
  create("Plain");

  const auto records = listAll(0, 100);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0]["historyId"], id);
  EXPECT_EQ(records[0]["name"], "First");
  EXPECT_EQ(records[0]["clientRecordId"], "1765862400123456");
  for (const auto& r : records) {
    EXPECT_EQ(r.contains("clientRecordId"), r["name"] != "Plain") << r.dump();
  }
  // A repeat after the record was deleted still answers it rather than bringing it back.
  ASSERT_EQ(
      client.call("DELETE", "/drive-history/drive-history/" + id, nullptr, user.accessToken).status,
      200);
  const Answer afterDeletion = createWith("Again", "1765862400123456", user.accessToken);
  EXPECT_EQ(afterDeletion.body["historyId"], id);
  EXPECT_EQ(afterDeletion.body.value("repeated", json()), true);
  EXPECT_EQ(listAll(0, 100).size(), 4u);
  // Recognised before the body is checked: a refusal of the body would say that nothing was
  // ever stored under this id.
  const Answer badBodyRepeat = createWith("   ", "1765862400123456", user.accessToken);
  EXPECT_EQ(badBodyRepeat.status, 200);
  EXPECT_EQ(badBodyRepeat.body["historyId"], id);
  EXPECT_EQ(createWith("   ", "1765862400123999", user.accessToken).status, 400);

  // Counted in characters, as the message says, not in bytes.
  std::string twoHundred;
  for (int i = 0; i < 200; ++i) twoHundred += "\u00e9";
  EXPECT_EQ(createWith("Accented", twoHundred, user.accessToken).status, 200);
  for (const json& bad :
       {json(42), json(""), json(std::string(201, 'x')), json(twoHundred + "x")}) {
    const Answer refused = createWith("Bad", bad, user.accessToken);
    EXPECT_EQ(refused.status, 400) << bad.dump();
    EXPECT_EQ(refused.body["message"], "clientRecordId must be a text of 1 to 200 characters");
  }
}

// A body past the bound is refused with 413 before it is taken into memory; the service goes
// on answering.
TEST_F(DriveHistoryTest, OversizedBodiesAreRefusedWith413) {
  json body = recordBody("Huge");
  body["description"] = std::string(17 * 1024 * 1024, 'x');
  const Answer refused =
      client.call("POST", "/drive-history/drive-history", body, user.accessToken);
  EXPECT_EQ(refused.status, 413) << refused.text.substr(0, 200);
  EXPECT_FALSE(create("Small").empty());
  EXPECT_EQ(listAll(0, 100).size(), 1u);
}

// "dropAnswerOnCall": the call takes effect and its caller gets no answer.
TEST_F(DriveHistoryTest, ADroppedAnswerComesAfterTheServiceStoredTheChange) {
  emulator.setFaults({{"dropAnswerOnCall", 2}, {"pathContains", "/drive-history"}});
  const std::string kept = create("Answered");
  json body = recordBody("Stored, answer lost");
  body["clientRecordId"] = "c-lost";
  auto cli = emulator.client();
  const httplib::Headers headers{{"appClientId", kAppClientId}, {"userToken", user.accessToken}};
  const auto lost =
      cli->Post("/drive-history/drive-history", headers, body.dump(), "application/json");
  EXPECT_FALSE(lost && lost->body.size() > 0 && json::accept(lost->body)) << "an answer arrived";

  std::string stored;
  const auto records = listAll(0, 100);
  ASSERT_EQ(records.size(), 2u);
  for (const auto& r : records) {
    if (r["historyId"] != kept) stored = r["historyId"];
  }
  ASSERT_NE(stored, "");
  const Answer retry = client.call("POST", "/drive-history/drive-history", body, user.accessToken);
  EXPECT_EQ(retry.body["historyId"], stored);
  EXPECT_EQ(listAll(0, 100).size(), 2u);
}

}  // namespace
