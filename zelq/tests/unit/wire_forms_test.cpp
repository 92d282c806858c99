// Request checks, the list query, bodies and the reading of records and answers.
#include <gtest/gtest.h>

#include <limits>

#include "zelq/configuration.h"
#include "zelq/drive_history_models.h"
#include "zelq/errors.h"

namespace zelq {
namespace {

// Passes the checks as it stands, so a test can spoil one field and know which fault it made. The
// description is filled so that the body test can show it is not sent, and the design inputs put
// "b" before "a" so that a body with sorted keys would be noticed.
DriveHistoryCreateRequest validCreate() {
  DriveHistoryCreateRequest r;
  r.name = "Fan";
  r.description = "private note";
  r.driveType = "TWO_PULLEY";
  r.solutionType = "NEW_DRIVE_DESIGN";
  r.selectedBelt = {101, 140};
  r.energySavingsInput = {40.0, 50.0, 0.12};
  r.driveDesignInputs = Json{{"b", "1.0"}, {"a", "2.0"}};
  return r;
}

// Each case spoils one valid create request and copies the checked fields into an update request;
// both must fail with the same message and differ only in the thrower they name.
TEST(RequestChecks, FirstFailingCheckIsReportedAndBothRequestsShareThem) {
  struct Case {
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(DriveHistoryCreateRequest&);
    const char* message;
  };
  const Case cases[] = {
      {[](DriveHistoryCreateRequest& r) { r.name = " \t "; }, "name is missing"},
      {[](DriveHistoryCreateRequest& r) {
         // Two faults at once: the drive type "x" is bad too, but the name is checked first and
         // only its message comes out.
         r.name = "";
         r.driveType = "x";
       },
       "name is missing"},
      {[](DriveHistoryCreateRequest& r) { r.driveType = "two_pulley"; }, "invalid drive type"},
      {[](DriveHistoryCreateRequest& r) { r.solutionType = ""; }, "invalid solution type"},
      {[](DriveHistoryCreateRequest& r) { r.selectedBelt.clear(); }, "belt list missing"},
      {[](DriveHistoryCreateRequest& r) { r.driveDesignInputs = Json::object(); },
       "drive design input values missing"},
  };
  for (const auto& c : cases) {
    auto create = validCreate();
    c.change(create);
    // Filled by position, so the values must follow the order in which the struct declares its
    // members. The first member and the energy block stay empty, and neither is what the checks
    // report in these cases.
    DriveHistoryUpdateRequest update{{},
                                     create.name,
                                     create.driveType,
                                     create.solutionType,
                                     create.selectedBelt,
                                     {},
                                     create.driveDesignInputs};
    try {
      create.isValid();
      // A failed check is reported by throwing, so getting here means the spoiled request passed.
      // The failure is recorded without ending the test, and the remaining cases still run.
      ADD_FAILURE() << c.message;
    } catch (const InvalidRequestException& e) {
      EXPECT_EQ(e.message, c.message);
      EXPECT_EQ(e.thrower, "DriveHistoryCreateRequest");
    }
    try {
      update.isValid();
      ADD_FAILURE() << c.message;
    } catch (const InvalidRequestException& e) {
      EXPECT_EQ(e.message, c.message);
      EXPECT_EQ(e.thrower, "DriveHistoryUpdateRequest");
    }
  }
  // Without this, the cases above could be failing for a fault in the shared starting request and
  // not for the change they make.
  EXPECT_TRUE(validCreate().isValid());
}

TEST(ListQuery, PairsInOrderWithEncodedValues) {
  DriveHistoryListRequest first;
  first.limit = 1000;
  // Zero is written out like any other time, not treated as unset. The filter's key becomes a
  // parameter name of its own, and the colon in its value becomes %3A.
  first.updatedSince = 0;
  first.filter = {{"deleted", "true:false"}};
  EXPECT_EQ(first.query(), "?limit=1000&updatedSince=0&deleted=true%3Afalse");

  DriveHistoryListRequest later;
  later.limit = 5;
  later.updatedSince = 1700000000;
  // Values are encoded as in a form: a space becomes a plus sign, not %20.
  later.offset = "a b";
  EXPECT_EQ(later.query(), "?limit=5&updatedSince=1700000000&offset=a+b");
  // Left raw, the & would end the offset and start a second limit parameter. The percent sign is
  // encoded as well, to %25, so that it cannot be taken for the start of an escape.
  later.offset = "x&limit=1/=?%";
  EXPECT_EQ(later.query(), "?limit=5&updatedSince=1700000000&offset=x%26limit%3D1%2F%3D%3F%25");
}

TEST(Bodies, CreateAndUpdateKeysInOrderWithoutDescription) {
  // The whole text is compared, so key order, key spelling and number form all count: 50.0 goes
  // out as 50.0, not 50. The cost travels under "EneryCost", the same key the record reader looks
  // for.
  const auto create = validCreate().toJson();
  EXPECT_EQ(create.dump(),
            R"({"name":"Fan","driveType":"TWO_PULLEY","solutionType":"NEW_DRIVE_DESIGN",)"
            R"("selectedBelt":[101,140],"energySavingsInput":{"weeksPerYear":50.0,)"
            R"("EneryCost":0.12,"hoursPerWeek":40.0},"driveDesignInputs":{"b":"1.0","a":"2.0"}})");
  EXPECT_EQ(create.dump().find("description"), std::string::npos);

  DriveHistoryUpdateRequest update;
  update.name = "N";
  // Only the cost is set; the two unset values are still sent, as null, and their keys are not
  // dropped.
  update.energySavingsInput.energyCost = 0.5;
  EXPECT_EQ(update.toJson()["energySavingsInput"].dump(),
            R"({"weeksPerYear":null,"EneryCost":0.5,"hoursPerWeek":null})");
}

// The client-made id goes last into a create body and only when there is one; records list it
// back, and the answers' service times are taken when they are integers.
TEST(Bodies, ClientRecordIdAndServiceTimes) {
  auto create = validCreate();
  EXPECT_FALSE(create.toJson().contains("clientRecordId"));
  create.clientRecordId = "1765862400123456";
  const auto body = create.toJson();
  // The last element is the client id only while the object keeps the order of insertion. Sorted
  // by name, "clientRecordId" would come before "driveDesignInputs" and both of these checks would
  // fail.
  EXPECT_EQ(body.back(), "1765862400123456");
  EXPECT_EQ(std::prev(body.end()).key(), "clientRecordId");

  EXPECT_EQ(DriveHistory::fromJson(Json::parse(R"({"clientRecordId":"c-1"})")).clientRecordId,
            "c-1");
  EXPECT_FALSE(DriveHistory::fromJson(Json::parse(R"({"name":"x"})")).clientRecordId);

  struct Case {
    const char* answer;
    std::optional<std::int64_t> time;
  };
  // Here a time that is not a fitting integer is left out and the answer still reads, whereas
  // DriveHistory::fromJson throws for a date of the same kind. 9223372036854775807 is the largest
  // signed 64-bit value and is kept; 18446744073709551615 is past it and gives no time. An answer
  // that is an array also reads, with no time.
  const Case cases[] = {
      {R"({"historyId":"h","updatedDate":1700000000,"lastModificationDate":1700000000})",
       1700000000},
      {R"({"historyId":"h","updatedDate":"1700000000","lastModificationDate":"x"})", std::nullopt},
      {R"({"historyId":"h"})", std::nullopt},
      {R"({"historyId":"h","updatedDate":18446744073709551615,)"
       R"("lastModificationDate":18446744073709551615})",
       std::nullopt},
      {R"({"historyId":"h","updatedDate":9223372036854775807,)"
       R"("lastModificationDate":9223372036854775807})",
       std::numeric_limits<std::int64_t>::max()},
      {"[]", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto json = nlohmann::json::parse(c.answer);
    EXPECT_EQ(DriveHistoryCreateResponse::fromJson(json).updatedDate, c.time) << c.answer;
    EXPECT_EQ(DriveHistoryUpdateResponse::fromJson(Json::parse(c.answer)).lastModificationDate,
              c.time)
        << c.answer;
  }
}

TEST(RecordReading, EnergyBlockValues) {
  struct Case {
    const char* block;
    std::optional<double> hours, weeks, cost;
  };
  // The text "40" counts as the number 40, while "abc" and null count as no value. In the third
  // case the cost is under "energyCost", which is not the key that is read, so it is empty too. A
  // block that is null as a whole reads like one with no values.
  const Case cases[] = {
      {R"({"hoursPerWeek":40,"weeksPerYear":50,"EneryCost":0.12})", 40, 50, 0.12},
      {R"({"hoursPerWeek":"40","weeksPerYear":50.5,"EneryCost":"abc"})", 40, 50.5, std::nullopt},
      {R"({"hoursPerWeek":null,"energyCost":1})", std::nullopt, std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto record =
        Json::parse(std::string(R"({"historyId":"h","energySavingsInput":)") + c.block + "}");
    auto read = DriveHistory::fromJson(record).energySavingsInput;
    EXPECT_EQ(read.hoursPerWeek, c.hours) << c.block;
    EXPECT_EQ(read.weeksPerYear, c.weeks) << c.block;
    EXPECT_EQ(read.energyCost, c.cost) << c.block;
  }
  // No field is required: a record with only a name reads, and what it lacks stays empty.
  auto none = DriveHistory::fromJson(Json::parse(R"({"name":"x"})"));
  EXPECT_FALSE(none.energySavingsInput.hoursPerWeek || none.energySavingsInput.energyCost);
  EXPECT_FALSE(none.historyId);
  EXPECT_TRUE(none.selectedBelt.empty());
  EXPECT_FALSE(none.driveDesignInputs);
}

TEST(RecordReading, FieldsAndKindChecks) {
  auto record = DriveHistory::fromJson(Json::parse(
      R"({"historyId":17,"name":"A","description":null,"selectedBelt":[3,4],"dateOfCreation":10,)"
      R"("lastModificationDate":20,"isDeleted":true,"driveDesignInputs":{"z":1,"a":2}})"));
  // An id that arrives as a number is kept as its text.
  EXPECT_EQ(record.historyId, "17");
  EXPECT_EQ(record.name, "A");
  // A null field reads like an absent one.
  EXPECT_FALSE(record.description);
  EXPECT_EQ(record.selectedBelt, (std::vector<std::int64_t>{3, 4}));
  EXPECT_EQ(record.dateOfCreation, 10);
  EXPECT_EQ(record.lastModificationDate, 20);
  EXPECT_EQ(record.isDeleted, true);
  // The design inputs keep the order they arrived in, "z" before "a".
  EXPECT_EQ(record.driveDesignInputs->dump(), R"({"z":1,"a":2})");

  // Kinds are strict outside the energy block: a belt code or date given as text is refused though
  // its digits are good, and 1 does not stand for true. The last entry is a record that is no
  // object at all.
  for (const char* bad :
       {R"({"selectedBelt":[1,"2"]})", R"({"dateOfCreation":"10"})", R"({"isDeleted":1})",
        R"({"energySavingsInput":[1]})", R"({"driveDesignInputs":"x"})", R"([])"}) {
    EXPECT_THROW(DriveHistory::fromJson(Json::parse(bad)), MalformedAnswerError) << bad;
  }
}

// A page is read record by record: one that cannot be read is listed as such, with those of its
// id, name, times, deletion mark and client id that are of their own kind, and the others of
// the page are read as ever.
TEST(AnswerReading, ARecordThatCannotBeReadCostsOnlyItself) {
  // The three optional values are what must survive from the broken item; an empty one means the
  // field was absent or itself of the wrong kind.
  const struct {
    const char* label;
    const char* item;
    std::optional<std::string> historyId;
    std::optional<bool> isDeleted;
    std::optional<std::int64_t> lastModificationDate;
  } cases[] = {
      {"design inputs an array",
       R"({"historyId":"x","name":"X","lastModificationDate":7,"isDeleted":true,)"
       R"("driveDesignInputs":[1]})",
       "x", true, 7},
      {"belt list of texts", R"({"historyId":"x","selectedBelt":["a"],"isDeleted":false})", "x",
       false, std::nullopt},
      {"belt list an object", R"({"historyId":9,"selectedBelt":{}})", "9", std::nullopt,
       std::nullopt},
      {"deletion mark a text", R"({"historyId":"x","isDeleted":"no","lastModificationDate":3})",
       "x", std::nullopt, 3},
      {"time a text", R"({"historyId":"x","lastModificationDate":"3","isDeleted":true})", "x", true,
       std::nullopt},
      {"no object", R"(17)", std::nullopt, std::nullopt, std::nullopt},
      {"id an object", R"({"historyId":{"a":1},"isDeleted":true})", std::nullopt, true,
       std::nullopt},
      {"time past 64 bits, left out rather than wrapped round",
       R"({"historyId":"x","lastModificationDate":18446744073709551615,"selectedBelt":{}})", "x",
       std::nullopt, std::nullopt},
      {"time at 2^63",
       R"({"historyId":"x","lastModificationDate":9223372036854775808,)"
       R"("isDeleted":"no"})",
       "x", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The broken item sits between two good ones, so the test shows that reading goes on after it
    // and that positions in the page are kept.
    const std::string text = std::string(R"({"data":[{"historyId":"a","name":"A"},)") + c.item +
                             R"(,{"historyId":"b"}],"pagination":{"next":""}})";
    const auto page = DriveHistoryListResponse::fromJson(Json::parse(text));
    ASSERT_EQ(page.data.size(), 3u);
    EXPECT_FALSE(page.data[0].unreadable);
    EXPECT_EQ(page.data[0].name, "A");
    EXPECT_FALSE(page.data[2].unreadable);
    const DriveHistory& bad = page.data[1];
    // Must stop the test when it fails, since the next line looks inside the optional. It holds a
    // text that is never empty in these cases.
    ASSERT_TRUE(bad.unreadable);
    EXPECT_FALSE(bad.unreadable->empty());
    EXPECT_EQ(bad.historyId, c.historyId);
    EXPECT_EQ(bad.isDeleted, c.isDeleted);
    EXPECT_EQ(bad.lastModificationDate, c.lastModificationDate);
    EXPECT_TRUE(bad.selectedBelt.empty());
    EXPECT_FALSE(bad.driveDesignInputs);
  }
  // The same for the creation date, which the table above does not cover: 18446744073709551615
  // forced into 64 signed bits would be -1.
  const auto created = DriveHistoryListResponse::fromJson(Json::parse(
      R"({"data":[{"historyId":"x","dateOfCreation":18446744073709551615,"isDeleted":"no"}],)"
      R"("pagination":{}})"));
  ASSERT_TRUE(created.data.at(0).unreadable);
  EXPECT_FALSE(created.data[0].dateOfCreation) << "left out, not wrapped round to -1";
  // One record alone still fails when asked for.
  EXPECT_THROW(DriveHistory::fromJson(Json::parse(R"({"driveDesignInputs":[1]})")),
               MalformedAnswerError);
}

TEST(AnswerReading, ListPageAndOtherAnswers) {
  auto page = DriveHistoryListResponse::fromJson(Json::parse(
      R"({"data":[{"historyId":"a"},{"historyId":"b"}],"pagination":{"next":"c2","limit":2,"count":null}})"));
  ASSERT_EQ(page.data.size(), 2u);
  EXPECT_EQ(page.data[1].historyId, "b");
  EXPECT_EQ(page.pagination.next, "c2");
  // Faults of the page itself are not tolerated as those of a single record are: both "data" and
  // "pagination" must be there, "data" must be an array, and a limit given as text is refused. The
  // null count above is accepted.
  for (const char* bad :
       {R"({"pagination":{}})", R"({"data":[]})", R"({"data":{},"pagination":{}})",
        R"({"data":[],"pagination":{"limit":"2"}})"}) {
    EXPECT_THROW(DriveHistoryListResponse::fromJson(Json::parse(bad)), MalformedAnswerError) << bad;
  }
  EXPECT_EQ(DriveHistoryUpdateResponse::fromJson(Json::parse(R"({"driveSolutionId":"s"})"))
                .driveSolutionId,
            "s");
  EXPECT_FALSE(DriveHistoryUpdateResponse::fromJson(Json::object()).driveSolutionId);
  EXPECT_EQ(
      DriveHistoryCreateResponse::fromJson(nlohmann::json::parse(R"({"historyId":5})")).historyId,
      "5");

  // A repeat of an earlier create says so; anything but true is a create that stored this one.
  struct Repeat {
    const char* answer;
    bool repeated;
    std::optional<std::int64_t> created;
  };
  // Only the JSON value true marks a repeat; the text "true" and a missing key both read as false.
  // A creation time given as text is left out without failing the answer.
  const Repeat repeats[] = {
      {R"({"historyId":"h","createdDate":1700000000,"repeated":true})", true, 1700000000},
      {R"({"historyId":"h","createdDate":1700000000,"repeated":false})", false, 1700000000},
      {R"({"historyId":"h","createdDate":"1700000000","repeated":"true"})", false, std::nullopt},
      {R"({"historyId":"h"})", false, std::nullopt},
  };
  for (const auto& r : repeats) {
    const auto response = DriveHistoryCreateResponse::fromJson(nlohmann::json::parse(r.answer));
    EXPECT_EQ(response.repeated, r.repeated) << r.answer;
    EXPECT_EQ(response.createdDate, r.created) << r.answer;
  }
}

TEST(ErrorsAndConfiguration, TextFormsAndEnvironments) {
  EXPECT_STREQ(UnauthorizedException("DriveHistoryManager", "m").what(),
               "DriveHistoryManager threw a UnauthorizedException: \nm");
  EXPECT_EQ(InvalidRequestException("T", "m").toString(),
            "InvalidRequestException { \n\t thrower: T \n\t message: m } \n");
  EXPECT_EQ(HttpRequestError("HTTP", "u", "GET", 404, "gone", "null", "null").toString(),
            "HttpRequestError:\n\t thrower: HTTP\n\t url: u\n\t method: GET\n\t statusCode: "
            "404\n\t serviceMessage: gone\n\t errorCode: null\n\t errorMessage: null\n");

  // The first address ends in a slash and the others do not, so the checks below show that a
  // trailing slash is removed.
  const std::map<std::string, std::string> urls = {
      {"prod", "https://p/dh/"}, {"dev", "https://d/dh"}, {"stage", "https://s/dh"}};
  // "sandbox" has no entry of its own in the map and takes the "prod" address.
  EXPECT_EQ(Configuration::load("sandbox", "id", urls, "").applicationManagementServiceUrl,
            "https://p/dh");
  EXPECT_EQ(Configuration::load("prod", "id", urls, "").applicationManagementServiceUrl,
            "https://p/dh");
  EXPECT_EQ(
      Configuration::load("dev", "id", urls, "").toString(),
      "Configuration {\n\tappClientId: id\n\tapplicationManagementServiceUrl: https://d/dh\n}");
  // Environment names are matched with their case, so "Prod" is refused just like an unknown or
  // empty name.
  for (const char* env : {"Prod", "test", ""}) {
    try {
      Configuration::load(env, "id", urls, "");
      ADD_FAILURE() << env;
    } catch (const InvalidParameterException& e) {
      EXPECT_EQ(e.message(), "Incorrect environment passed.");
    }
  }
  try {
    // The constructor itself throws, so no HTTP object comes to exist without a client id.
    HTTP http("", "");
    ADD_FAILURE();
  } catch (const InvalidParameterException& e) {
    EXPECT_EQ(e.thrower(), "HTTP");
    EXPECT_EQ(e.message(), "appClientId cannot be empty.");
  }
}

}  // namespace
}  // namespace zelq
