// One rule for the numbers of a record read back from the service, and no number that is not
// finite in a request.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zelq/drive_history_models.h"
#include "zelq/errors.h"
#include "zelq/http.h"
#include "zelq/record_numbers.h"

namespace zelq {
namespace {

TEST(RecordNumbers, PlainDecimalsAreTakenNumberLikeTextsRefusedOtherTextsAreNoNumber) {
  struct Case {
    const char* text;
    bool refused;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"875", false, 875},
      {"-5", false, -5},
      {"+2.5e2", false, 250},
      {".5", false, 0.5},
      {"1e308", false, 1e308},
      {"abc", false, std::nullopt},
      {"", false, std::nullopt},
      {"   ", false, std::nullopt},
      {"information", false, std::nullopt},
      {"-", false, std::nullopt},
      {"875 ", true, std::nullopt},
      {" 40", true, std::nullopt},
      {"\t40\n", true, std::nullopt},
      {"0x1A", true, std::nullopt},
      {"12abc", true, std::nullopt},
      {"inf", true, std::nullopt},
      {"-Infinity", true, std::nullopt},
      {"nan", true, std::nullopt},
      {"NaN(1)", true, std::nullopt},
      {"1e999", true, std::nullopt},
      {"-1e999", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.refused) {
      try {
        (void)recordNumberText(c.text, "value");
        ADD_FAILURE() << "taken";
      } catch (const MalformedAnswerError& e) {
        EXPECT_EQ(std::string(e.what()), "value is no number this application can hold");
      }
      EXPECT_THROW((void)recordNumber(Json(c.text), "value"), MalformedAnswerError);
      continue;
    }
    EXPECT_EQ(recordNumberText(c.text, "value"), c.value);
    EXPECT_EQ(recordNumber(Json(c.text), "value"), c.value);
  }
  EXPECT_EQ(recordNumber(Json(40), "value"), 40);
  EXPECT_EQ(recordNumber(Json(0.12), "value"), 0.12);
  EXPECT_EQ(recordNumber(Json(true), "value"), std::nullopt);
  EXPECT_THROW((void)recordNumber(Json(std::numeric_limits<double>::infinity()), "value"),
               MalformedAnswerError);
}

// A number nearer zero than the smallest double read as 0 when it came as a JSON number and made
// its record unreadable when it came as text: one rule now, the nearest double (zero of the
// number's sign below the smallest), in either form; only a number beyond the largest double is
// refused, in either form.
TEST(RecordNumbers, AJsonNumberAndItsTextReadAlike) {
  struct Case {
    const char* number;
    std::optional<double> value;  // none: refused
  };
  const Case cases[] = {
      {"1e-400", 0.0},        {"-1e-400", -0.0},  {"2.4e-324", 0.0},       {"1e-310", 1e-310},
      {"4.9e-324", 4.9e-324}, {"1.5e-7", 1.5e-7}, {"1e400", std::nullopt}, {"-1e400", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // As the service's answer carries it: a JSON number (one too large for a double as its
    // text, as answers are read) and the same digits as text.
    const Json asNumber = parseAnswerJson(std::string(R"({"v":)") + c.number + "}").at("v");
    const Json asText = Json(c.number);
    for (const Json& value : {asNumber, asText}) {
      SCOPED_TRACE(value.dump());
      if (!c.value) {
        EXPECT_THROW((void)recordNumber(value, "value"), MalformedAnswerError);
        continue;
      }
      const std::optional<double> read = recordNumber(value, "value");
      ASSERT_TRUE(read);
      EXPECT_EQ(*read, *c.value);
      EXPECT_EQ(std::signbit(*read), std::signbit(*c.value));
    }
  }
}

// Belt codes and dates past 64 signed bits wrapped round (18446744073709551615 read as -1); the
// energy block read "0x1A" as 26 and " 40" as 40, and turned "1e999" into no value.
TEST(RecordNumbers, ARecordWithANumberThatCannotBeTakenCannotBeRead) {
  struct Case {
    const char* record;
    bool readable;
  };
  const Case cases[] = {
      {R"({"selectedBelt":[101,9223372036854775807]})", true},
      {R"({"selectedBelt":[101,18446744073709551615]})", false},
      {R"({"selectedBelt":[9223372036854775808]})", false},
      {R"({"dateOfCreation":9223372036854775807})", true},
      {R"({"dateOfCreation":18446744073709551615})", false},
      {R"({"lastModificationDate":9223372036854775808})", false},
      {R"({"energySavingsInput":{"hoursPerWeek":"40","EneryCost":"abc"}})", true},
      {R"({"energySavingsInput":{"hoursPerWeek":" 40"}})", false},
      {R"({"energySavingsInput":{"weeksPerYear":"50 "}})", false},
      {R"({"energySavingsInput":{"EneryCost":"0x1A"}})", false},
      {R"({"energySavingsInput":{"EneryCost":"1e999"}})", false},
      {R"({"energySavingsInput":{"hoursPerWeek":"inf"}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const Json json = Json::parse(c.record);
    if (c.readable) {
      EXPECT_NO_THROW((void)DriveHistory::fromJson(json));
    } else {
      EXPECT_THROW((void)DriveHistory::fromJson(json), MalformedAnswerError);
    }
  }
  const auto read = DriveHistory::fromJson(Json::parse(
      R"({"selectedBelt":[9223372036854775807],"dateOfCreation":9223372036854775807,)"
      R"("energySavingsInput":{"hoursPerWeek":"40","weeksPerYear":50,"EneryCost":"abc"}})"));
  EXPECT_EQ(read.selectedBelt, (std::vector<std::int64_t>{9223372036854775807}));
  EXPECT_EQ(read.dateOfCreation, 9223372036854775807);
  EXPECT_EQ(read.energySavingsInput.hoursPerWeek, 40);
  EXPECT_EQ(read.energySavingsInput.weeksPerYear, 50);
  EXPECT_EQ(read.energySavingsInput.energyCost, std::nullopt);
}

// A number that is not finite went out as null (a JSON number) or as the text "nan": both
// requests refuse it before anything is sent.
TEST(RecordNumbers, RequestsWithANumberThatIsNotFiniteAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    EnergySavingsInput energy;
    Json inputs;
    const char* named;
  };
  const Case cases[] = {
      {{nan, 50.0, 0.12}, Json{{"a", 1.0}}, "energySavingsInput.\"hoursPerWeek\""},
      {{40.0, 50.0, -inf}, Json{{"a", 1.0}}, "energySavingsInput.\"EneryCost\""},
      {{40.0, 50.0, 0.12},
       Json{{"a", 1.0}, {"centerDistance", inf}},
       "driveDesignInputs.\"centerDistance\""},
      {{}, Json{{"powerLoad", nan}}, "driveDesignInputs.\"powerLoad\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    DriveHistoryCreateRequest create;
    create.name = "Fan";
    create.driveType = "TWO_PULLEY";
    create.solutionType = "NEW_DRIVE_DESIGN";
    create.selectedBelt = {101};
    create.energySavingsInput = c.energy;
    create.driveDesignInputs = c.inputs;
    try {
      create.isValid();
      ADD_FAILURE() << "a create request passed its check";
    } catch (const InvalidRequestException& e) {
      EXPECT_EQ(e.thrower, "DriveHistoryCreateRequest");
      EXPECT_EQ(e.message, std::string(c.named) + " is not a finite number");
    }
    DriveHistoryUpdateRequest update;
    update.name = create.name;
    update.driveType = create.driveType;
    update.solutionType = create.solutionType;
    update.selectedBelt = create.selectedBelt;
    update.energySavingsInput = {c.energy.hoursPerWeek, c.energy.weeksPerYear, c.energy.energyCost};
    update.driveDesignInputs = c.inputs;
    EXPECT_THROW(update.isValid(), InvalidRequestException);
  }
}

}  // namespace
}  // namespace zelq
