// The design-inputs layouts (keys, order, value forms) and the reading of service records.
#include <gtest/gtest.h>

#include <limits>

#include "core/drive_history/design_input_keys.h"
#include "quorvel/drive_history/providers/drive_history_provider.h"
#include "quorvel/shared/number_text.h"
#include "zelq/errors.h"
#include "zelq/record_numbers.h"

namespace quorvel {
namespace {

// Lists the keys as the map iterates them. The comparison with the expected order relies on
// zelq::Json keeping insertion order, since the expected lists are not alphabetical.
std::vector<std::string> keysOf(const zelq::Json& map) {
  std::vector<std::string> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Builds fresh data on each call, so a test may change the result freely. A copy of the entity,
// though, shares the same data object through the shared_ptr. beltWidthUnit is left unset for the
// check that a missing unit goes out as null.
DriveHistoryEntity existingRecord() {
  DriveHistoryEntity r;
  r.historyId = "h1";
  r.name = "Press";
  r.solutionType = "EXISTING_DRIVE_DESIGN";
  r.driveType = "TWO_PULLEY";
  auto d = std::make_shared<ExistingDriveDesignData>();
  d->isVBelt = true;
  d->isClockWise = true;
  d->serviceFactorSynchronousBelt = 1.4;
  d->serviceFactorVBelt = 1.3;
  d->serviceFactorOperatingCondition = "normal";
  d->driveRDiameter = 5.5;
  d->adjustablePulleyIndex = 2;
  d->beltGrooves = "3";
  d->centerDistance = 800;
  d->stockBeltLength = 62.5;
  d->actualBeltLength = 0.1;
  d->powerLoad = 7.5;
  d->powerLoadUnit = "kW";
  d->driveDiameterUnit = "mm";
  d->distanceOrBeltLengthCalculationTypeUnit = "mm";
  r.existingDriveDesignData = d;
  return r;
}

// Fills newDriveDesignData only, so that reading it back can also check that no existing-drive
// data appears. driveNShaftSize is a text, unlike the other sizes set here.
DriveHistoryEntity newRecord() {
  DriveHistoryEntity r;
  r.historyId = "h2";
  r.solutionType = "NEW_DRIVE_DESIGN";
  auto d = std::make_shared<NewDriveDesignData>();
  d->isElectricMotorStandard = true;
  d->driveRSpeed = 1750;
  d->centerDistance = 800;
  d->driveNShaftSize = "1.25";
  d->driveNSpeedPositiveTolerance = 2;
  d->powerLoadUnit = "Hp";
  r.newDriveDesignData = d;
  return r;
}

// The same centre distance takes two forms: the number 800 for a new drive and the text "800.0"
// for an existing one. Within the existing layout the service factors and the pulley index still
// go out as numbers, so the text form must not spread to them.
TEST(DesignInputsLayout, KeysInTheirOrderAndValueForms) {
  const auto created = driveDesignInputs(newRecord());
  const std::vector<std::string>& newKeys = quorvel_test::kNewDriveInputKeys;
  EXPECT_EQ(keysOf(created), newKeys);
  EXPECT_TRUE(created["centerDistance"].is_number());
  EXPECT_EQ(created["centerDistance"].get<double>(), 800);

  const auto existing = driveDesignInputs(existingRecord());
  const std::vector<std::string>& existingKeys = quorvel_test::kExistingDriveInputKeys;
  EXPECT_EQ(keysOf(existing), existingKeys);
  EXPECT_EQ(existing["centerDistance"], "800.0");
  EXPECT_EQ(existing["stockBeltLength"], "62.5");
  EXPECT_EQ(existing["actualBeltLength"], "0.1");
  EXPECT_EQ(existing["serviceFactorSynchronousBelt"], 1.4);
  EXPECT_EQ(existing["serviceFactorVBelt"], 1.3);
  EXPECT_TRUE(existing["beltWidthUnit"].is_null());
  EXPECT_EQ(existing["adjustablePulleyIndex"], 2);

  // A record without any design data still gives the full set of keys, each with null. The
  // solution type alone picks the layout: 27 keys for a new drive, while an empty type falls to
  // the existing drive's 25.
  DriveHistoryEntity bare;
  bare.solutionType = "NEW_DRIVE_DESIGN";
  const auto empty = driveDesignInputs(bare);
  EXPECT_EQ(empty.size(), 27u);
  for (const auto& value : empty) EXPECT_TRUE(value.is_null());
  bare.solutionType = "";
  EXPECT_EQ(driveDesignInputs(bare).size(), 25u);
}

TEST(DesignInputsLayout, DecimalTexts) {
  // A whole number gains ".0" so that it still reads as a decimal, but the exponent form "1e+21"
  // does not.
  const std::pair<double, const char*> cases[] = {{800, "800.0"}, {0, "0.0"},      {62.5, "62.5"},
                                                  {0.1, "0.1"},   {1e21, "1e+21"}, {-3, "-3.0"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(decimalText(value), text);
}

// The three lengths of an existing drive go out as plain decimal text, as the library and the
// drive form write numbers: a whole length with ".0", exponent form only from 1e21 up and below
// 1e-6 (100000 mm went out as "1e+05", 0.0001 as "1e-04"). Each reads back as the same number.
TEST(DesignInputsLayout, LengthsGoOutAsPlainDecimalTextsThatReadBackExactly) {
  // The rows sit on both sides of each switch of form: 0.000001 is plain and 1e-7 is not;
  // 123456789012345680000.0 is plain and 1e21 is not. 100000 and 2540000 are round numbers that a
  // shortest-form writer might give an exponent.
  const std::pair<double, const char*> cases[] = {
      {800, "800.0"},
      {100000, "100000.0"},
      {2540000, "2540000.0"},
      {1234567.25, "1234567.25"},
      {62.5, "62.5"},
      {0.0001, "0.0001"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {-3, "-3.0"},
      {0, "0.0"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {1e21, "1e+21"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    auto record = existingRecord();
    // All three lengths get the value, so one that was written by another route would fail under
    // its own key.
    record.existingDriveDesignData->centerDistance = value;
    record.existingDriveDesignData->stockBeltLength = value;
    record.existingDriveDesignData->actualBeltLength = value;
    const zelq::Json inputs = driveDesignInputs(record);
    for (const char* key : {"centerDistance", "stockBeltLength", "actualBeltLength"}) {
      ASSERT_TRUE(inputs[key].is_string()) << key;
      EXPECT_EQ(inputs[key].get<std::string>(), text) << key;
      // Compared exactly, without a tolerance: the text must carry enough digits to give back the
      // very same double.
      EXPECT_EQ(zelq::recordNumberText(inputs[key].get<std::string>(), key), value) << key;
    }
  }
}

// A length that is not finite went out as the text "nan"; it stays a number, which the request's
// check refuses, so it is never sent.
TEST(DesignInputsLayout, LengthsThatAreNotFiniteAreNeverSentAsText) {
  for (const double length :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    auto record = existingRecord();
    // Just one length is made non-finite. The centre distance must still go out as "800.0", which
    // shows that the choice between text and number is made for each value and not for the whole
    // record.
    record.existingDriveDesignData->stockBeltLength = length;
    const zelq::Json inputs = driveDesignInputs(record);
    // Checks the kind and not the value, because NaN compares unequal even to itself.
    EXPECT_TRUE(inputs["stockBeltLength"].is_number_float()) << inputs["stockBeltLength"].dump();
    EXPECT_EQ(inputs["centerDistance"], "800.0");
    zelq::DriveHistoryCreateRequest request;
    // The other parts of the request are filled in so that the non-finite length is what remains
    // to be refused.
    request.name = record.name;
    request.driveType = record.driveType;
    request.solutionType = record.solutionType;
    request.selectedBelt = {101};
    request.driveDesignInputs = inputs;
    EXPECT_THROW(request.isValid(), zelq::InvalidRequestException);
  }
}

// Plays the service's answer for a local record. The two dates differ so that the reading test can
// tell which one lastSyncedAt was taken from; the energy input keeps its defaults.
zelq::DriveHistory serviceRecord(const DriveHistoryEntity& local) {
  zelq::DriveHistory r;
  r.historyId = local.historyId;
  r.name = local.name;
  r.solutionType = local.solutionType;
  r.driveType = local.driveType;
  r.lastModificationDate = 1700000000;
  r.dateOfCreation = 1600000000;
  r.selectedBelt = {101};
  // Writing the inputs out and parsing them again puts them through JSON text, so values arrive in
  // the form a parser gives them rather than as the writer left them in memory.
  r.driveDesignInputs = zelq::Json::parse(driveDesignInputs(local).dump());
  return r;
}

TEST(ServiceRecordReading, BothLayoutsRoundTrip) {
  for (const auto& local : {existingRecord(), newRecord()}) {
    auto read = entityFromService(serviceRecord(local));
    EXPECT_EQ(read->syncStatus, "synced");
    EXPECT_TRUE(read->isSynced);
    // This is the record's lastModificationDate, not its dateOfCreation.
    EXPECT_EQ(read->lastSyncedAt, 1700000000);
    EXPECT_EQ(read->description, "");
    EXPECT_EQ(*read->selectedBelt, std::vector<int>{101});
    EXPECT_EQ(*read->energySavingsData, (EnergySavingsData{0, 0, 0}));
    if (local.newDriveDesignData) {
      ASSERT_TRUE(read->newDriveDesignData);
      EXPECT_FALSE(read->existingDriveDesignData);
      // Compares the data behind the pointers, so each field set by the builders must survive the
      // trip, including the lengths that travelled as text.
      EXPECT_EQ(*read->newDriveDesignData, *local.newDriveDesignData);
    } else {
      ASSERT_TRUE(read->existingDriveDesignData);
      EXPECT_EQ(*read->existingDriveDesignData, *local.existingDriveDesignData);
    }
  }
}

TEST(ServiceRecordReading, ReadingRulesPerKind) {
  zelq::DriveHistory r;
  // With no solution type the inputs are read by the existing drive's layout. "812.5" becomes a
  // number and "abc" becomes 0. A missing number also reads as 0 and a null flag as false. A
  // missing driveDiameterUnit stays unset, whereas powerLoadUnit reads as an empty text.
  r.driveDesignInputs = zelq::Json::parse(
      R"({"centerDistance":"812.5","driveRDiameter":"abc","isVBelt":null,"beltWidth":null})");
  auto read = entityFromService(r);
  EXPECT_EQ(read->solutionType, "");
  ASSERT_TRUE(read->existingDriveDesignData);
  const auto& d = *read->existingDriveDesignData;
  EXPECT_EQ(d.centerDistance, 812.5);
  EXPECT_EQ(d.driveRDiameter, 0);
  EXPECT_EQ(d.driveNDiameter, 0);
  EXPECT_FALSE(d.isVBelt);
  EXPECT_FALSE(d.driveDiameterUnit);
  EXPECT_EQ(d.powerLoadUnit, "");

  // A value of the wrong JSON kind is refused, not converted: a text for a flag, a number or a
  // flag for a text, a fraction for a whole number. One such value makes the whole record
  // unreadable.
  const char* wrongKinds[] = {R"({"isVBelt":"true"})", R"({"beltWidth":3})",
                              R"({"adjustablePulleyIndex":1.5})", R"({"beltWidthUnit":false})"};
  for (const char* map : wrongKinds) {
    r.driveDesignInputs = zelq::Json::parse(map);
    EXPECT_THROW(entityFromService(r), zelq::MalformedAnswerError) << map;
  }
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Numbers are read strictly: a plain decimal (as JSON number or text) is taken, a text that is
// no number at all reads as 0, and anything that a looser reading would turn into another value
// (hexadecimal, "inf", "nan", padding, overflow, a whole number past 32 bits, a belt code past
// 32 bits, a non-finite energy value) makes the record unreadable.
TEST(ServiceRecordReading, NumbersAreReadStrictly) {
  // centerDistance counts only in readable rows. The rows that test adjustablePulleyIndex give no
  // centre distance, so there it must read as 0.
  struct Case {
    const char* inputs;
    bool readable;
    double centerDistance;
  };
  // The whole text is judged: "information" starts like "inf" but is simply no number and reads as
  // 0, while "12abc" starts with a number and is refused. 1e308 fits a double and 1e400 does not.
  // For the index, 2147483647 is the largest 32-bit value; cut to 32 bits, 4294967297 would turn
  // into 1 and 18446744073709551615 into -1.
  const Case cases[] = {
      {R"({"centerDistance":"812.5"})", true, 812.5},
      {R"({"centerDistance":812.5})", true, 812.5},
      {R"({"centerDistance":"-5"})", true, -5},
      {R"({"centerDistance":"+2.5e2"})", true, 250},
      {R"({"centerDistance":"1e308"})", true, 1e308},
      {R"({"centerDistance":"abc"})", true, 0},
      {R"({"centerDistance":""})", true, 0},
      {R"({"centerDistance":"0x10"})", false, 0},
      {R"({"centerDistance":"inf"})", false, 0},
      {R"({"centerDistance":"-Infinity"})", false, 0},
      {R"({"centerDistance":"nan"})", false, 0},
      {R"({"centerDistance":" 12"})", false, 0},
      {R"({"centerDistance":"875 "})", false, 0},
      {R"({"centerDistance":"12abc"})", false, 0},
      {R"({"centerDistance":"information"})", true, 0},
      {R"({"centerDistance":"1e400"})", false, 0},
      {R"({"centerDistance":true})", false, 0},
      {R"({"adjustablePulleyIndex":2147483647})", true, 0},
      {R"({"adjustablePulleyIndex":-1})", true, 0},
      {R"({"adjustablePulleyIndex":2147483648})", false, 0},
      {R"({"adjustablePulleyIndex":4294967297})", false, 0},
      {R"({"adjustablePulleyIndex":18446744073709551615})", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inputs);
    zelq::DriveHistory r;
    r.historyId = "h";
    r.driveDesignInputs = zelq::Json::parse(c.inputs);
    if (!c.readable) {
      EXPECT_THROW(entityFromService(r), zelq::MalformedAnswerError);
      // Where entityFromService throws, listedEntity must still return an entry: it keeps the id
      // and gives a reason, but holds no design data. One unreadable record thus need not cost the
      // user the rest of the list.
      const auto listed = listedEntity(r);
      EXPECT_FALSE(listed->unreadableReason.empty());
      EXPECT_EQ(listed->historyId, "h");
      EXPECT_FALSE(listed->existingDriveDesignData);
      // The value check below would dereference design data that an unreadable record does not
      // have.
      continue;
    }
    const auto read = entityFromService(r);
    EXPECT_EQ(read->existingDriveDesignData->centerDistance, c.centerDistance);
    EXPECT_TRUE(listedEntity(r)->unreadableReason.empty());
  }

  zelq::DriveHistory belts;
  // 4294967303 is 2^32 + 7, so cutting it to 32 bits would quietly select belt 7. The valid code 3
  // beside it does not save the record.
  belts.selectedBelt = {3, 4294967303LL};
  EXPECT_THROW(entityFromService(belts), zelq::MalformedAnswerError);
  zelq::DriveHistory energy;
  // Set directly on the struct, because JSON has no way to write NaN.
  energy.energySavingsInput.energyCost = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(entityFromService(energy), zelq::MalformedAnswerError);
}

}  // namespace
}  // namespace quorvel
