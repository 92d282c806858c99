/*
 * Runs the built emulator as a child process and checks its /_emulator/ controls, what it records
 * and how it starts, stops and restarts. The ControlsTest cases mostly follow one path: sign a
 * user in through ServiceClient, change faults, clock or records through EmulatorProcess, then
 * read the effect back through the service's own endpoints. Faults and clock belong to the
 * emulator and not to a client, so within a test they stay in force for later calls until they run
 * out, are cleared or are reset. The EmulatorProcessTest cases build their own process, since they
 * vary its options, restart it or stop it.
 */
#include "service_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace emulator_test;
namespace fs = std::filesystem;

// GoogleTest constructs a new fixture object for each TEST_F, so every test here has its own
// emulator with in-memory state, and no fault, clock setting or record carries over to the next
// test.
class ControlsTest : public ::testing::Test {
 protected:
  // Must stay declared before client: members are built in declaration order and destroyed in
  // reverse, and client is constructed from this object.
  qv_testing::EmulatorProcess emulator;
  ServiceClient client{emulator};
};

// Owns a uniquely named folder for one test and deletes it with its contents. Declare it before an
// emulator that keeps its state there, so that the process is destroyed first and the folder after
// it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp needs the name to end in six X characters and overwrites them in place, so the
    // pattern has to be a writable string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "service_emulator_XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

TEST_F(ControlsTest, ControlsRefuseANonLoopbackHost) {
  auto cli = emulator.client();
  // Only the Host header varies here. The connection itself goes to the loopback port each time,
  // so the 403 can come only from a check of the header.
  for (const char* host : {"evil.example", "evil.example:8443", "10.0.0.1"}) {
    const auto answer = cli->Get("/_emulator/outbox", {{"Host", host}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 403) << host;
    // The refusal must not carry the outbox listing along with its error status.
    EXPECT_EQ(answer->body.find("messages"), std::string::npos);
  }
  for (const std::string& host : {"127.0.0.1:" + std::to_string(emulator.port()),
                                  "localhost:" + std::to_string(emulator.port())}) {
    const auto answer = cli->Get("/_emulator/outbox", {{"Host", host}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << host;
  }
}

TEST_F(ControlsTest, UnauthorizedOnTheNthCallOnlyAndCountingFromTheSwitch) {
  const SignedInUser user = client.signedInUser("faults@example.com");
  // Set after the sign-in, whose own requests therefore cannot use up the count. Only paths
  // containing "/options" are counted from here on.
  emulator.setFaults({{"unauthorizedOnCall", 2}, {"pathContains", "/options"}});
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i) {
    statuses.push_back(client.call("GET", "/identity/options", nullptr, user.accessToken).status);
    // Calls outside the filter do not count.
    client.call("GET", "/identity/profiles/" + user.userId, nullptr, user.accessToken);
  }
  // The profile calls alternate with the options calls. Were they counted too, the second counted
  // call would be the first profile call, and the options statuses would read 200, 200, 200.
  EXPECT_EQ(statuses, (std::vector<int>{200, 401, 200}));
}

TEST_F(ControlsTest, ServerErrorsForTheNextCallsThenCleared) {
  const SignedInUser user = client.signedInUser("errors@example.com");
  // A count of 2 fails the next two calls and is then spent, so the third call below passes
  // without any clearing.
  emulator.setFaults({{"serverErrorStatus", 503}, {"serverErrorCount", 2}});
  EXPECT_EQ(client.call("GET", "/identity/options", nullptr, user.accessToken).status, 503);
  const Answer second = client.call("GET", "/identity/options", nullptr, user.accessToken);
  EXPECT_EQ(second.status, 503);
  // An injected failure still has a JSON body with a string code, so a client's error parsing can
  // be exercised with it.
  EXPECT_TRUE(second.body["code"].is_string());
  EXPECT_EQ(client.call("GET", "/identity/options", nullptr, user.accessToken).status, 200);

  // The count is cleared before any service call can use it, so the 200 that follows comes from
  // clearFaults and not from an exhausted count.
  emulator.setFaults({{"serverErrorCount", 5}});
  emulator.clearFaults();
  EXPECT_EQ(client.call("GET", "/identity/options", nullptr, user.accessToken).status, 200);
  // The controls themselves are never faulted.
  EXPECT_NO_THROW(emulator.outbox());
}

TEST_F(ControlsTest, BadFaultSwitchesAreRefusedWholesale) {
  // The cases cover an unknown name, a status outside the accepted set, a negative delay and wrong
  // value types. The last one pairs a valid repeatingNext with a bad unauthorizedOnCall, given as
  // a string.
  for (const json& bad : {json{{"unknownSwitch", true}}, json{{"serverErrorStatus", 404}},
                          json{{"slowMs", -1}}, json{{"malformedRecord", "yes"}},
                          json{{"repeatingNext", true}, {"unauthorizedOnCall", "2"}}}) {
    EXPECT_THROW(emulator.setFaults(bad), std::runtime_error) << bad.dump();
  }
  // The valid half of that last pair must not have been applied: a single bad switch rejects the
  // whole object.
  EXPECT_EQ(emulator.control("GET", "/_emulator/faults")["repeatingNext"], false);
}

TEST_F(ControlsTest, MalformedRecordAndRepeatingNextShapeTheListing) {
  const SignedInUser user = client.signedInUser("list.faults@example.com");
  const json body = {{"name", "A"},
                     {"driveType", "TWO_PULLEY"},
                     {"solutionType", "NEW_DRIVE_DESIGN"},
                     {"selectedBelt", {1}},
                     {"energySavingsInput", nullptr},
                     {"driveDesignInputs", {{"driveRSpeed", 1.0}}}};
  ASSERT_EQ(client.call("POST", "/drive-history/drive-history", body, user.accessToken).status,
            200);
  // The filter decodes to deleted=true:false. The raw record test below relies on the same query
  // to list a record after its deletion.
  const std::string query =
      "/drive-history/drive-history?limit=5&updatedSince=0&deleted=true%3Afalse";

  emulator.setFaults({{"malformedRecord", true}});
  const Answer malformed = client.call("GET", query, nullptr, user.accessToken);
  ASSERT_EQ(malformed.status, 200);
  // Only one record was posted, so the second entry exists because of the switch. Its selectedBelt
  // element and its isDeleted then have the wrong JSON types.
  ASSERT_EQ(malformed.body["data"].size(), 2u);
  EXPECT_FALSE(malformed.body["data"][1]["selectedBelt"][0].is_number_integer());
  EXPECT_FALSE(malformed.body["data"][1]["isDeleted"].is_boolean());

  // setFaults merges into the current switches, so without this call malformedRecord would still
  // be on while repeatingNext is tested.
  emulator.clearFaults();
  emulator.setFaults({{"repeatingNext", true}});
  const Answer first = client.call("GET", query, nullptr, user.accessToken);
  const std::string next = first.body["pagination"]["next"];
  ASSERT_FALSE(next.empty());
  // The cursor is percent-encoded because it travels as a query value. Following it gives the same
  // cursor and the same data again, so a client that pages until next runs out would never finish.
  const Answer again =
      client.call("GET", query + "&offset=" + httplib::detail::encode_query_param(next), nullptr,
                  user.accessToken);
  EXPECT_EQ(again.body["pagination"]["next"], next);
  EXPECT_EQ(again.body["data"], first.body["data"]);
}

// A record no client could have made, stored through the controls, is listed and fetched as it
// was stored (a number too large for a double included), with the service's own id and time
// after it, and with the deletion mark once deleted; an update makes it an ordinary record.
TEST_F(ControlsTest, ARawRecordIsServedAsStoredAndItsDeletionIsListed) {
  const SignedInUser user = client.signedInUser("raw.record@example.com");
  // isDeleted is a string here and load overflows a double, so the checks below compare response
  // text. Parsing and writing the record again could not reproduce it.
  const std::string stored =
      R"({"name":"Raw","isDeleted":"no","driveDesignInputs":{"load":1e400},"selectedBelt":{}})";
  // With the clock stopped, lastModificationDate is a known number and can be written into the
  // expected text.
  emulator.setClock(1'000'000'000);
  const std::string id = emulator.storeRawRecord(user.email, stored);
  const std::string query =
      "/drive-history/drive-history?limit=5&updatedSince=0&deleted=true%3Afalse";
  const std::string own = R"(,"historyId":")" + id + R"(","lastModificationDate":1000000000)";
  // Drops the closing brace of the stored text and appends the service's own fields, so
  // {"name":"Raw",...,"selectedBelt":{} is followed by ,"historyId":... and each check below adds
  // the final brace itself.
  const std::string served = stored.substr(0, stored.size() - 1) + own;
  Answer listed = client.call("GET", query, nullptr, user.accessToken);
  ASSERT_EQ(listed.status, 200) << listed.text;
  // The searched text runs from the opening of the data array to its closing bracket, so it also
  // proves that this is the only record listed.
  EXPECT_NE(listed.text.find(R"({"data":[)" + served + "}]"), std::string::npos) << listed.text;
  const Answer one =
      client.call("GET", "/drive-history/drive-history/" + id, nullptr, user.accessToken);
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(one.text, served + "}");

  // Not an object at all: served exactly as stored.
  const std::string other = emulator.storeRawRecord(user.email, "[1, 2]", "not-an-object");
  // An id given by the caller is kept and returned, where the first record had to be given a new
  // one.
  EXPECT_EQ(other, "not-an-object");
  listed = client.call("GET", query, nullptr, user.accessToken);
  // The comma before and the bracket after show that the array is the last entry and that nothing
  // was added to it.
  EXPECT_NE(listed.text.find(",[1, 2]]"), std::string::npos) << listed.text;

  // Moves the stopped clock between storing and deleting, so the 1000000005 expected below shows
  // that a deletion renews lastModificationDate.
  emulator.advanceClock(5);
  ASSERT_EQ(
      client.call("DELETE", "/drive-history/drive-history/" + id, nullptr, user.accessToken).status,
      200);
  listed = client.call("GET", query, nullptr, user.accessToken);
  // The stored "isDeleted":"no" stays where it was and the service's true is appended after the
  // time, so the key occurs twice in the served text.
  EXPECT_NE(listed.text.find(stored.substr(0, stored.size() - 1) + R"(,"historyId":")" + id +
                             R"(","lastModificationDate":1000000005,"isDeleted":true})"),
            std::string::npos)
      << listed.text;

  const json body = {{"name", "Mended"},
                     {"driveType", "TWO_PULLEY"},
                     {"solutionType", "NEW_DRIVE_DESIGN"},
                     {"selectedBelt", {1}},
                     {"energySavingsInput", nullptr},
                     {"driveDesignInputs", {{"driveRSpeed", 1.0}}}};
  ASSERT_EQ(client.call("PUT", "/drive-history/drive-history/not-an-object", body, user.accessToken)
                .status,
            200);
  const Answer mended =
      client.call("GET", "/drive-history/drive-history/not-an-object", nullptr, user.accessToken);
  // The stored value was an array; after the update the record is an object whose fields can be
  // read by name.
  EXPECT_EQ(mended.body["name"], "Mended");
  EXPECT_EQ(mended.body["selectedBelt"], json::array({1}));
  // A raw record has to belong to a registered user, so an unknown address is refused even with a
  // well-formed body.
  EXPECT_THROW(emulator.storeRawRecord("nobody@example.com", "{}"), std::runtime_error);
  emulator.resetClock();
}

// Asked for, a raw record is served exactly as given, with no id, time or deletion mark added:
// records with a missing or wrong-kind id or time, or that are no object, can be served. The
// control reads a body of any content type as it is: a form-encoded one past 8 KiB was refused
// with 413, and a short one read as form fields.
TEST_F(ControlsTest, AnExactRawRecordIsServedAsGivenWhateverTheBodysContentType) {
  const SignedInUser user = client.signedInUser("exact.record@example.com");
  // The limit of 50 is well above the five cases, so every stored record fits on one page.
  const std::string query =
      "/drive-history/drive-history?limit=50&updatedSince=0&deleted=true%3Afalse";
  // The 20000 filler characters take the second body past 8 KiB. The third reads as form fields
  // naming another address and id. The last holds an unpaired surrogate escape and a byte that is
  // never valid in UTF-8.
  const struct {
    const char* contentType;
    std::string body;
  } cases[] = {
      {"application/json", R"({"name":"No id or time"})"},
      {"application/x-www-form-urlencoded",
       R"({"historyId":{"a":1},"lastModificationDate":"yesterday","name":")" +
           std::string(20000, 'f') + R"("})"},
      {"application/x-www-form-urlencoded", "email=other%40example.com&historyId=form"},
      {"text/plain", "[1, 2]"},
      {"application/octet-stream", "{\"name\":\"\\ud83d \xff\"}"},
  };
  auto cli = emulator.client();
  std::vector<std::pair<std::string, std::string>> stored;  // id, body
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 60));
    // The address and the exact flag go in the query because the request body is the record
    // itself, byte for byte.
    const std::string path = "/_emulator/drive-history/raw?exact=true&email=" +
                             httplib::detail::encode_query_param(user.email);
    const auto answer = cli->Post(path.c_str(), c.body, c.contentType);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    const std::string id = json::parse(answer->body).at("historyId");
    // The third body contains historyId=form, so getting that id back would mean the body had been
    // parsed as form fields.
    EXPECT_NE(id, "form") << "the body is no form";
    stored.emplace_back(id, c.body);
    const Answer one =
        client.call("GET", "/drive-history/drive-history/" + id, nullptr, user.accessToken);
    EXPECT_EQ(one.text, c.body);
  }
  const Answer listed = client.call("GET", query, nullptr, user.accessToken);
  ASSERT_EQ(listed.status, 200);
  // Each body is searched for as text: one of them is not JSON, so the listing that embeds it
  // cannot be parsed as a whole.
  for (const auto& [id, body] : stored) {
    EXPECT_NE(listed.text.find(body), std::string::npos) << body.substr(0, 60);
  }
  // Deleted, it is listed as it was given; an update makes it an ordinary record again.
  const std::string& first = stored.front().first;
  // stored keeps the order of the cases, so this is the plain JSON object. Read by id after the
  // deletion, it still comes back without a deletion mark.
  ASSERT_EQ(
      client.call("DELETE", "/drive-history/drive-history/" + first, nullptr, user.accessToken)
          .status,
      200);
  EXPECT_EQ(
      client.call("GET", "/drive-history/drive-history/" + first, nullptr, user.accessToken).text,
      stored.front().second);
  // An unrecognised value for exact is an error and is not quietly taken as false.
  EXPECT_THROW(emulator.control("POST",
                                "/_emulator/drive-history/raw?exact=maybe&email=" +
                                    httplib::detail::encode_query_param(user.email),
                                "{}"),
               std::runtime_error);
}

// Every service answer tells the service's time, set back or not, in its Date header; refusals
// and fault answers too.
TEST_F(ControlsTest, EveryServiceAnswerTellsTheServicesTime) {
  const SignedInUser user = client.signedInUser("date.header@example.com");
  auto cli = emulator.client();
  const httplib::Headers withToken = {{"appClientId", kAppClientId},
                                      {"userToken", user.accessToken}};
  // One time lies in the past. The other is the last second of a leap day, where a wrong calendar
  // calculation would show up as a different day or month.
  const struct {
    std::int64_t now;
    const char* date;
  } clocks[] = {{784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
                {1835481599, "Tue, 29 Feb 2028 23:59:59 GMT"}};
  for (const auto& clock : clocks) {
    SCOPED_TRACE(clock.date);
    emulator.setClock(clock.now);
    // Drops the 503 switches set at the end of the previous round, so this round's first request
    // is answered without an injected failure.
    emulator.clearFaults();
    const auto listed = cli->Get("/drive-history/drive-history?limit=5", withToken);
    ASSERT_TRUE(listed);
    // Only the header is checked, not the status: the token was issued before the clock was moved,
    // so it need not be valid at this time.
    EXPECT_EQ(listed->get_header_value("Date"), clock.date);
    // Sent without the application id and token headers, which is what makes the service refuse
    // it.
    const auto refused = cli->Get("/drive-history/drive-history?limit=5");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(refused->get_header_value("Date"), clock.date);
    emulator.setFaults({{"serverErrorStatus", 503}, {"serverErrorCount", 1}});
    const auto failed = cli->Get("/drive-history/drive-history?limit=5", withToken);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 503);
    EXPECT_EQ(failed->get_header_value("Date"), clock.date);
  }
  emulator.clearFaults();
  emulator.resetClock();
}

// Passing refusals and refusals of the body can be asked for, as well as server errors.
TEST_F(ControlsTest, TheFaultStatusCanBeAPassingOrABodyRefusal) {
  const SignedInUser user = client.signedInUser("refusals@example.com");
  const std::string query = "/drive-history/drive-history?limit=5&updatedSince=0";
  for (const int status : {429, 408, 422, 503}) {
    SCOPED_TRACE(status);
    emulator.setFaults({{"serverErrorStatus", status}, {"serverErrorCount", 1}});
    const Answer refused = client.call("GET", query, nullptr, user.accessToken);
    EXPECT_EQ(refused.status, status);
    // The expected code is built from the status, so 429 gives SRV_10429.
    EXPECT_EQ(refused.body["code"], "SRV_10" + std::to_string(status));
    EXPECT_EQ(client.call("GET", query, nullptr, user.accessToken).status, 200);
  }
  // 401 has its own switch, unauthorizedOnCall. 404 and 418 are not among the accepted 4xx
  // statuses, and 399 and 600 fall on either side of the error range.
  for (const int status : {401, 404, 418, 399, 600}) {
    EXPECT_THROW(emulator.setFaults({{"serverErrorStatus", status}}), std::runtime_error) << status;
  }
  emulator.clearFaults();
}

TEST_F(ControlsTest, ClockControlStopsAndMovesServiceTime) {
  const std::int64_t before = emulator.now();
  emulator.advanceClock(86400);
  // Advancing does not stop a running clock, so real time may pass between the two readings and
  // only a lower bound holds. After setClock the values can be compared exactly.
  EXPECT_GE(emulator.now(), before + 86400);
  emulator.setClock(1'000'000'000);
  EXPECT_EQ(emulator.now(), 1'000'000'000);
  emulator.advanceClock(5);
  EXPECT_EQ(emulator.now(), 1'000'000'005);
  // The services take their time from it.
  const Answer login = client.call("POST", "/identity/app-login",
                                   {{"clientId", kClientId}, {"clientSecret", kClientSecret}});
  // The issue time inside the token must equal the stopped clock to the second.
  EXPECT_EQ(claims(login.body["accessToken"])["iat"], 1'000'000'005);
  emulator.resetClock();
  // The two bounds rule out both leftovers: the stopped time lies far below before, and a
  // remaining one-day advance would exceed before + 3600.
  EXPECT_GE(emulator.now(), before);
  EXPECT_LT(emulator.now(), before + 3600);
  EXPECT_THROW(emulator.control("POST", "/_emulator/clock", {{"now", "soon"}}), std::runtime_error);
}

TEST_F(ControlsTest, AnalyticsPostsAreRecordedWithoutTheApiSecret) {
  auto cli = emulator.client();
  const json event = {{"client_id", "windows"},
                      {"user_id", "6f1c7a4e-0000-4000-8000-000000000001"},
                      {"events",
                       {{{"name", "app_launch"},
                         {"params", {{"platform", "windows"}, {"engagement_time_msec", 5}}}}}}};
  // Three posts follow: one accepted, one with a wrong api_secret, and one with good credentials
  // but an unparsable body. All three must be recorded, in this order.
  const auto ok = cli->Post(
      "/analytics/mp/collect?measurement_id=G-LOCALDEV01&api_secret=local-development-secret",
      {{"Accept-Language", "en-US"}}, event.dump(), "application/json");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 204);
  const auto wrong = cli->Post("/analytics/mp/collect?measurement_id=G-LOCALDEV01&api_secret=nope",
                               event.dump(), "application/json");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 403);
  const auto notJson = cli->Post(
      "/analytics/mp/collect?measurement_id=G-LOCALDEV01&api_secret=local-development-secret",
      "not json", "application/json");
  ASSERT_TRUE(notJson);
  EXPECT_EQ(notJson->status, 400);

  const json posts = emulator.analyticsPosts();
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0]["accepted"], true);
  EXPECT_EQ(posts[0]["query"]["measurement_id"], "G-LOCALDEV01");
  EXPECT_FALSE(posts[0]["query"].contains("api_secret"));
  EXPECT_EQ(posts[0]["headers"]["Accept-Language"], "en-US");
  EXPECT_EQ(posts[0]["body"], event);
  EXPECT_EQ(posts[1]["accepted"], false);
  // With good credentials, a body that is not JSON is kept as a plain string, even though the post
  // was answered with 400.
  EXPECT_EQ(posts[2]["body"], "not json");
  const auto events = emulator.analyticsEvents();
  // Three posts were recorded but only the accepted one contributes events, so the flattened list
  // holds a single entry.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["name"], "app_launch");
  emulator.clearAnalytics();
  EXPECT_TRUE(emulator.analyticsPosts().empty());
}

// A post whose credentials are refused keeps nothing of its body, however large.
TEST_F(ControlsTest, RefusedAnalyticsPostsAreRecordedWithoutTheirBody) {
  auto cli = emulator.client();
  // 4 << 20 is 4194304, so the padding alone is 4 MiB.
  const std::string large = R"({"events":[],"padding":")" + std::string(4 << 20, 'x') + R"("})";
  // Each query gets one of the two credentials wrong, first the api_secret and then the
  // measurement id; either is enough for a refusal.
  for (const char* query : {"measurement_id=G-LOCALDEV01&api_secret=nope",
                            "measurement_id=G-OTHER&api_secret=local-development-secret"}) {
    SCOPED_TRACE(query);
    const auto refused =
        cli->Post(std::string("/analytics/mp/collect?") + query, large, "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
  }
  const json posts = emulator.analyticsPosts();
  ASSERT_EQ(posts.size(), 2u);
  for (const auto& post : posts) {
    EXPECT_EQ(post["accepted"], false);
    // Compared inside EXPECT_TRUE so that a failure prints just the size; EXPECT_EQ would print
    // the whole kept body.
    EXPECT_TRUE(post["body"] == "") << "kept " << post["body"].dump().size() << " bytes";
  }
}

TEST(EmulatorProcessTest, SigtermStopsCleanlyAndStateSurvivesARestart) {
  // Declared before the emulator, so the folder outlives the process that writes to it.
  TempDir dir;
  qv_testing::EmulatorProcess emulator({dir.path.string(), false, {}});
  ServiceClient client(emulator);
  const SignedInUser user = client.signedInUser("persist@example.com");
  // Taken before the restart to check that the same port is used again, which existing clients and
  // base URLs depend on.
  const int port = emulator.port();

  emulator.restart();
  EXPECT_EQ(emulator.port(), port);
  // Same signing key and users: the old token still works, the password still signs in.
  EXPECT_EQ(client.call("GET", "/identity/options", nullptr, user.accessToken).status, 200);
  EXPECT_EQ(
      client.call("POST", "/identity/user-login", {{"email", user.email}, {"password", kPassword}})
          .status,
      200);
  EXPECT_EQ(emulator.stop(), 0);
  EXPECT_FALSE(emulator.running());
}

// The server binds 127.0.0.1 only. Read from the kernel's socket table rather than by
// connecting to another address: a firewall that drops packets would make that hang.
TEST(EmulatorProcessTest, ListensOnLoopbackOnly) {
  qv_testing::EmulatorProcess emulator;
  // Returns the local addresses, as the hex words printed in the table, of the sockets listening
  // on the emulator's port. A table that cannot be opened gives an empty list.
  auto listeners = [&](const char* table) {
    std::vector<std::string> addresses;
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const auto colon = local.rfind(':');
      // The kernel writes the socket state in hex, and 0A is the listening state.
      if (state != "0A" || colon == std::string::npos) {
        continue;  // not listening
      }
      // The port is in hex as well: "0100007F:1F90" splits into the address 0100007F and port
      // 8080.
      if (std::stoi(local.substr(colon + 1), nullptr, 16) == emulator.port()) {
        addresses.push_back(local.substr(0, colon));
      }
    }
    return addresses;
  };
  in_addr loopback{};
  loopback.s_addr = htonl(INADDR_LOOPBACK);
  char hex[9];
  // On a little-endian machine the network-order bytes 7F 00 00 01 print as 0100007F. The buffer
  // holds those eight digits and the terminator.
  std::snprintf(hex, sizeof hex, "%08X", loopback.s_addr);  // the table prints the raw word
  // Comparing the whole list requires exactly one listener; a socket bound to all addresses would
  // appear as 00000000 and fail.
  EXPECT_EQ(listeners("/proc/net/tcp"), std::vector<std::string>{hex});
  EXPECT_TRUE(listeners("/proc/net/tcp6").empty());
}

TEST(EmulatorProcessTest, InMemoryStateIsGoneAfterARestart) {
  qv_testing::EmulatorProcess emulator;
  ServiceClient client(emulator);
  const SignedInUser user = client.signedInUser("gone@example.com");
  emulator.restart();
  // The credentials are the ones that were just registered, so the 401 means the user is gone
  // along with the old process.
  EXPECT_EQ(
      client.call("POST", "/identity/user-login", {{"email", user.email}, {"password", kPassword}})
          .status,
      401);
}

TEST(EmulatorProcessTest, PasswordsAreStoredOnlyAsSaltedHashesInAPrivateFolder) {
  TempDir parent;
  // This folder does not exist yet, so its permissions are the emulator's doing. The parent comes
  // from mkdtemp, which already makes it private to the owner, and would prove nothing.
  const fs::path state = parent.path / "state";
  {
    qv_testing::EmulatorProcess emulator({state.string(), false, {}});
    ServiceClient client(emulator);
    ASSERT_EQ(client.registerUser("hash.one@example.com").status, 200);
    ASSERT_EQ(client.registerUser("hash.two@example.com").status, 200);
    // Stopping first means the files are read only after the process that writes them has ended.
    ASSERT_EQ(emulator.stop(), 0);
  }
  // The mask removes the set-id and sticky bits, leaving just the owner, group and other
  // permissions to compare.
  EXPECT_EQ(fs::status(state).permissions() & fs::perms::all, fs::perms::owner_all);
  std::string bytes;
  for (const auto& entry : fs::directory_iterator(state)) {
    std::ifstream in(entry.path(), std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_NE(bytes.find("hash.one@example.com"), std::string::npos);  // the file was read
  EXPECT_EQ(bytes.find(kPassword), std::string::npos);
  // Two users with one password get different hashes (salted).
  std::vector<std::string> hashes;
  for (std::size_t pos = bytes.find("scrypt$"); pos != std::string::npos;
       pos = bytes.find("scrypt$", pos + 1)) {
    // Sixty characters reach well past the scheme and cost fields, which are equal for both users,
    // into the part that must differ.
    hashes.push_back(bytes.substr(pos, 60));
  }
  ASSERT_GE(hashes.size(), 2u);
  EXPECT_NE(hashes[0], hashes[1]);
}

TEST(EmulatorProcessTest, UnpinnedCertificateIsNotTrustedByTheLocalRoot) {
  qv_testing::EmulatorProcess emulator({"", true, {}});
  auto trustingLocal = emulator.client();
  // The result is false when no HTTP answer arrived at all, here because the certificate does not
  // chain to the root this client trusts.
  EXPECT_FALSE(trustingLocal->Get("/_emulator/health"));
  // The same request succeeds once the other root is trusted, which shows that the server was up
  // and that only trust was lacking above.
  httplib::SSLClient trustingUnpinned("127.0.0.1", emulator.port());
  trustingUnpinned.set_ca_cert_path(qv_testing::EmulatorProcess::unpinnedRootPemPath().c_str());
  trustingUnpinned.enable_server_certificate_verification(true);
  const auto answer = trustingUnpinned.Get("/_emulator/health");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
}

TEST(EmulatorProcessTest, TokenLifetimesFollowTheFlags) {
  qv_testing::EmulatorProcess emulator({"", false, {"--access-token-seconds", "60"}});
  ServiceClient client(emulator);
  const SignedInUser user = client.signedInUser("short@example.com");
  const json c = claims(user.accessToken);
  // Both times come from the token itself, so the difference is exactly the flag's value however
  // long the sign-in took.
  EXPECT_EQ(c["exp"].get<std::int64_t>() - c["iat"].get<std::int64_t>(), 60);
}

}  // namespace
