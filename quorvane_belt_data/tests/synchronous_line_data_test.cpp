/*
 * Pins down what the static lookups of six synchronous belt line classes answer for a given type,
 * length, width or tooth count. The tests share one small read-only catalogue whose blank cells,
 * zero pitch, short lists and overlapping sections drive the edge cases; a test that needs other
 * content edits a copy or parses its own. Three outcomes are kept apart: a neutral value such as
 * 0, -1 or "-", a CatalogueLookupError when a needed row or list entry is absent, and a
 * NonFiniteValueError when a number cannot become a whole count. Changing one shared row can
 * therefore shift results in several tests.
 */
#include "quorvane_belt_data/calculation/data/synchronous_line_data.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "quorvane_belt_data/calculation/data/brenzo_data.h"
#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/calculation/data/lumeth_data.h"
#include "quorvane_belt_data/calculation/data/morvath_data.h"
#include "quorvane_belt_data/calculation/data/quessar_data.h"
#include "quorvane_belt_data/calculation/data/talvyn_data.h"
#include "quorvane_belt_data/calculation/data/zentor_data.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"
#include "support/float_values.h"

namespace quorvane {
namespace {

using test_values::kPi;

// Section "8M" is read by the Talvyn, Morvath and Quessar tests alike; each line class only
// answers for its own types.
const SyncBeltData& syncLineCatalogue() {
  // Parsed once, on the first call, and then shared as const, so no test can alter the rows
  // another one reads. The "json" delimiter is needed because keys such as "List Price (USD)"
  // contain a parenthesis followed by a quote, which would end a plain raw string early. Section
  // 5M has a stock row but no pitch, pulley or length correction row; several tests rely on that
  // gap to provoke a failed lookup.
  static const SyncBeltData data = syncBeltDataFromJson(R"json({
    "BASICSECTIONDATA": [
      {"Section": "8M", "Pitch [mm]": "8"},
      {"Section": "14M", "Pitch [mm]": ""},
      {"Section": "20M", "Pitch [mm]": "0"}
    ],
    "STANDARDSTOCKSIZES": [
      {"Section": "5M", "Standard belt pitch length [mm]": "900", "Extra Column Name 1": ["20"],
       "List Price (USD)": [1], "SAP": ["S5M"]},
      {"Section": "8M", "Standard belt pitch length [mm]": "800",
       "Extra Column Name 1": ["20", "30"], "Belt Width[mm]": ["21"], "Belt width [mm]": ["22"],
       "List Price (USD)": [10, 11], "SAP": ["A20", "A30"]},
      {"Section": "8M", "Standard belt pitch length [mm]": "800", "Extra Column Name 1": ["50"],
       "List Price (USD)": [15], "SAP": ["B50"]},
      {"Section": "8M", "Standard belt pitch length [mm]": "1200",
       "Extra Column Name 1": ["20", "85"], "List Price (USD)": [12], "SAP": ["C20"]}
    ],
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "8M", "Pitch diameter [mm]": "76.3"},
      {"Section": "8M", "Pitch diameter [mm]": "81.49"}
    ],
    "STANDARDPULLEYDIMENSIONS": [
      {"Section": "8M", "Belt width [mm]": ["20.0", "12.5", "30.0", "85.0"],
       "Sprocket face width [mm]": ["26.0", "17.5", "x"]}
    ],
    "BELTLENGTHCORRECTION": [
      {"Section": "8M", "Up to pitch length [mm]": "600", "Length correction factor": "0.8"},
      {"Section": "8M", "Up to pitch length [mm]": "1000.5", "Length correction factor": "0.95"},
      {"Section": "8M", "Up to pitch length [mm]": "2000", "Length correction factor": "1.0"},
      {"Section": "8XVP", "Up to pitch length [mm]": "600", "Length correction factor": "0.7"},
      {"Section": "8XVP", "Up to pitch length [mm]": "1000.5", "Length correction factor": "0.9"},
      {"Section": "8XVP", "Up to pitch length [mm]": "2000", "Length correction factor": "1.1"}
    ],
    "TEETHCORRECTION": [
      {"Teeth in mesh": "6", "Teeth correction factor": "1.0"},
      {"Teeth in mesh": "5", "Teeth correction factor": "0.8"},
      {"Teeth in mesh": "3", "Teeth correction factor": "0.4"}
    ],
    "CENTREDISTANCEALLOWANCES": [
      {"Section": "8M", "Up to pitch length [mm]": "1000", "Minimum take-up allowance [mm]": "5",
       "Minimum slack-off allowance [mm]": "1",
       "Minimum slack-off allowance (all not flanged) [mm]": "2",
       "Minimum slack-off allowance (at least one not flanged) [mm]": "3",
       "Minimum slack-off allowance (all flanged) [mm]": "4"},
      {"Section": "8M", "Up to pitch length [mm]": "2000", "Minimum take-up allowance [mm]": "7"}
    ]
})json");
  return data;
}

const BeltDriveType& t8M = BeltDriveType::stNaTalvyn8M;

TEST(SynchronousLineData, AnotherLinesTypeGetsNeutralAnswers) {
  // stNaMorvath8M shares the section text "8M" with the Talvyn rows: only `belts` keeps it out.
  for (const BeltDriveType* type :
       {&BeltDriveType::stNaMorvath8M, &BeltDriveType::stDravikA, &BeltDriveType::stNaClassicalB}) {
    SCOPED_TRACE(type->toString());
    EXPECT_FALSE(TalvynData::isStandardLength(*type, syncLineCatalogue(), 800));
    EXPECT_FALSE(TalvynData::isStandardDiameter(*type, syncLineCatalogue(), 30));
    // The same length and width give 10 and "A20" for t8M, so the neutral answers here come from
    // the type check and not from a failed search.
    EXPECT_EQ(TalvynData::getCosts(*type, syncLineCatalogue(), 800, 20), 0);
    EXPECT_EQ(TalvynData::getBeltSAPNumber(*type, syncLineCatalogue(), 800, 20), "-");
    EXPECT_EQ(TalvynData::diameterToNt(*type, syncLineCatalogue(), 76.3), -1);
    EXPECT_EQ(TalvynData::ntToDiameter(*type, syncLineCatalogue(), 30), -1);
    // A foreign type gets 0, unlike a width that is not listed for the line's own type, which
    // comes back unchanged.
    EXPECT_EQ(TalvynData::getSPDim(*type, syncLineCatalogue(), 20), 0);
    EXPECT_EQ(TalvynData::getCDALim(*type, syncLineCatalogue(), 900, 900),
              CentreDistanceAllowance{});
    EXPECT_EQ(TalvynData::getShortName(*type, 20), "");
  }
  // The reverse direction: a Talvyn type put to the other classes. The arguments of the Quessar
  // call, 800 and 22, are a stock size for that line's own 8M type, so its refusal can rest only
  // on the type.
  EXPECT_FALSE(MorvathData::isStandardLength(t8M, syncLineCatalogue(), 800));
  EXPECT_FALSE(QuessarData::isStandardWidth(t8M, syncLineCatalogue(), "8M", 800, 22));
  EXPECT_EQ(ZentorData::getCosts(t8M, syncLineCatalogue(), 800, 21), 0);
  EXPECT_EQ(BrenzoData::diameterToNt(t8M, syncLineCatalogue(), 76.3), -1);
  EXPECT_EQ(LumethData::getBeltSAPNumber(t8M, syncLineCatalogue(), 800, 21), "-");
}

TEST(SynchronousLineData, StockLengthWithinATenthOfTheSection) {
  struct Case {
    const BeltDriveType* type;
    double length;
    bool expected;
  };
  // The limit is 0.1 to either side of the stock length, so 800.05 and 799.95 match 800 while a
  // value just above 800.1 no longer does. Section 14M has no stock row at all, which gives false
  // and not an exception.
  const Case cases[] = {
      {&t8M, 800, true},
      {&t8M, 800.05, true},
      {&t8M, 799.95, true},
      {&t8M, 800.2, false},
      {&t8M, 800.1 + 1e-9, false},
      {&t8M, 900, false},  // a stock length of section 5M only
      {&BeltDriveType::stNaTalvyn5M, 900, true},
      {&BeltDriveType::stNaTalvyn14M, 800, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TalvynData::isStandardLength(*c.type, syncLineCatalogue(), c.length), c.expected)
        << c.type->toString() << " " << c.length;
  }
}

TEST(SynchronousLineData, PriceAndSapNumberOfTheFirstRowListingTheWidth) {
  struct Case {
    double length;
    double width;
    double price;
    const char* sap;
  };
  // The position of the width in a row's list picks the price and the SAP number: 30 is the second
  // width of the first 800 row, hence 11 and "A30". Widths are matched more tightly than lengths,
  // as 29.95 misses 30 although a length that is off by 0.05 still matches.
  const Case cases[] = {
      {800, 20, 10, "A20"},  {800, 30.04, 11, "A30"}, {800, 29.95, 0, "-"},
      {800, 50, 15, "B50"},  // the first row of that length does not list the width
      {800, 40, 0, "-"},     {800.05, 20, 10, "A20"}, {800.2, 20, 0, "-"},
      {1200, 20, 12, "C20"}, {900, 20, 0, "-"},  // 900 is a stock length of 5M only
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TalvynData::getCosts(t8M, syncLineCatalogue(), c.length, c.width), c.price)
        << c.length << " x " << c.width;
    EXPECT_EQ(TalvynData::getBeltSAPNumber(t8M, syncLineCatalogue(), c.length, c.width), c.sap)
        << c.length << " x " << c.width;
  }
  // Each line searches its own width column of the stock rows.
  EXPECT_EQ(MorvathData::getCosts(BeltDriveType::stNaMorvath8M, syncLineCatalogue(), 800, 21), 10);
  EXPECT_EQ(MorvathData::getCosts(BeltDriveType::stNaMorvath8M, syncLineCatalogue(), 800, 20), 0);
  EXPECT_EQ(
      QuessarData::getBeltSAPNumber(BeltDriveType::stNaQuessar8M, syncLineCatalogue(), 800, 22),
      "A20");
  EXPECT_EQ(TalvynData::getCosts(t8M, syncLineCatalogue(), 800, 21), 0);
}

TEST(SynchronousLineData, ShortParallelListIsACatalogueFault) {
  // The 1200 row lists the widths 20 and 85 but one price and one SAP number. Width 85 is found at
  // position 1, where both other lists have already ended, so the lookup throws instead of giving
  // the 0 or "-" that means not stocked.
  EXPECT_THROW(TalvynData::getCosts(t8M, syncLineCatalogue(), 1200, 85), CatalogueLookupError);
  EXPECT_THROW(TalvynData::getBeltSAPNumber(t8M, syncLineCatalogue(), 1200, 85),
               CatalogueLookupError);
}

TEST(SynchronousLineData, ShortNames) {
  struct Case {
    std::string name;
    double width;
    std::string expected;
  };
  const Case cases[] = {
      {"talvyn 8M", 20, "8M"},         {"talvyn 20M", 85, "20M"},   {"morvath 14M", 40, "14M ZQF"},
      {"zentor XXH", 2, "XXH"},        {"brenzo 8XVP", 10, "8XVP"}, {"lumeth C14M", 10, "NWK14M"},
      {"quessar 14M 52.5", 52.5, "G"}, {"quessar 14M 50", 50, ""},  {"quessar 8M 64", 64, "P"},
  };
  // Matched to the table above by position alone; the name there serves just to label a failure.
  // Both arrays must keep the same length and order, since the loop below runs to the size of the
  // first and would read past a shorter second one.
  const std::string got[] = {
      TalvynData::getShortName(t8M, 20),
      TalvynData::getShortName(BeltDriveType::stNaTalvyn20M, 85),
      MorvathData::getShortName(BeltDriveType::stNaMorvath14M, 40),
      ZentorData::getShortName(BeltDriveType::stNaZentorXXH, 2),
      BrenzoData::getShortName(BeltDriveType::stNaBrenzo8XVP, 10),
      LumethData::getShortName(BeltDriveType::stNaLumethC14M, 10),
      QuessarData::getShortName(BeltDriveType::stNaQuessar14M, 52.5),
      QuessarData::getShortName(BeltDriveType::stNaQuessar14M, 50),
      QuessarData::getShortName(BeltDriveType::stNaQuessar8M, 64),
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(got[i], cases[i].expected) << cases[i].name;
  }
}

TEST(SynchronousLineData, ToothCountAndPitchDiameter) {
  // The circumference of 30 teeth at pitch 8 is 240 mm, so the pitch diameter is 240 / pi, about
  // 76.39 mm.
  EXPECT_DOUBLE_EQ(TalvynData::ntToDiameter(t8M, syncLineCatalogue(), 30), 240 / kPi);
  // The count is rounded to the nearest whole tooth: 0.03 mm of diameter is about 0.012 of a tooth
  // at pitch 8, so all three diameters give 30.
  for (double d : {240 / kPi, 240 / kPi + 0.03, 240 / kPi - 0.03}) {
    EXPECT_EQ(TalvynData::diameterToNt(t8M, syncLineCatalogue(), d), 30) << d;
  }
  // A missing or zero pitch cannot give a tooth count; the reverse conversion gives 0.
  for (const BeltDriveType* type : {&BeltDriveType::stNaTalvyn14M, &BeltDriveType::stNaTalvyn20M}) {
    EXPECT_THROW(TalvynData::diameterToNt(*type, syncLineCatalogue(), 100), NonFiniteValueError);
    EXPECT_EQ(TalvynData::ntToDiameter(*type, syncLineCatalogue(), 30), 0);
  }
  // Section 5M has no pitch row at all, which is a different failure from a row whose pitch is
  // blank or zero, and the exception type tells them apart.
  EXPECT_THROW(TalvynData::diameterToNt(BeltDriveType::stNaTalvyn5M, syncLineCatalogue(), 100),
               CatalogueLookupError);
}

TEST(SynchronousLineData, NonFiniteValuesNeverBecomeCounts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 1e300 is finite but far too large for an integer count, so it has to be refused in the same
  // way as NaN and infinity.
  for (double v : {nan, inf, 1e300}) {
    EXPECT_THROW(TalvynData::diameterToNt(t8M, syncLineCatalogue(), v), NonFiniteValueError) << v;
    EXPECT_THROW(TalvynData::getBeltLengthCorrectionFactor(syncLineCatalogue(), t8M, v),
                 NonFiniteValueError)
        << v;
  }
  // Without a search the length is never rounded.
  EXPECT_EQ(TalvynData::getBeltLengthCorrectionFactor(syncLineCatalogue(),
                                                      BeltDriveType::stNaMorvath8M, nan)
                .lengthCorrectionFactor,
            "0.8");
  // NaN compares false with every number, so it lies within no tolerance: a length or width of NaN
  // counts as not stocked and does not throw.
  EXPECT_FALSE(TalvynData::isStandardLength(t8M, syncLineCatalogue(), nan));
  EXPECT_EQ(TalvynData::getCosts(t8M, syncLineCatalogue(), 800, nan), 0);
}

TEST(SynchronousLineData, RecommendedSprocketsCompareToothCounts) {
  // 76.3 mm is 29.96 teeth and 81.49 mm 32.0 teeth at pitch 8.
  EXPECT_TRUE(TalvynData::isStandardDiameter(t8M, syncLineCatalogue(), 30));
  EXPECT_TRUE(TalvynData::isStandardDiameter(t8M, syncLineCatalogue(), 32));
  EXPECT_FALSE(TalvynData::isStandardDiameter(t8M, syncLineCatalogue(), 31));
  // Section 5M has no recommended diameter to compare, so the answer is false, even though
  // diameterToNt throws for this type because its pitch row is absent.
  EXPECT_FALSE(
      TalvynData::isStandardDiameter(BeltDriveType::stNaTalvyn5M, syncLineCatalogue(), 30));
}

TEST(SynchronousLineData, SprocketFaceWidthByTheWidthText) {
  // Held in a lambda so that the same expectations can be repeated with and without a run. The
  // width is turned into text and sought in the list, so 20.01 finds no entry and comes back as it
  // is, where a numeric tolerance might have taken it for 20.
  const auto check = [] {
    EXPECT_EQ(TalvynData::getSPDim(t8M, syncLineCatalogue(), 20), 26);  // sought as "20.0"
    EXPECT_EQ(TalvynData::getSPDim(t8M, syncLineCatalogue(), 12.5), 17.5);
    EXPECT_EQ(TalvynData::getSPDim(t8M, syncLineCatalogue(), 30), 0);  // face width not a number
    EXPECT_EQ(TalvynData::getSPDim(t8M, syncLineCatalogue(), 40),
              40);  // not listed: the width itself
    EXPECT_EQ(TalvynData::getSPDim(t8M, syncLineCatalogue(), 20.01), 20.01);
    // Width 85 is the fourth in its list, but there are three face widths, so the lookup throws.
    // That differs from 30, whose face width exists but cannot be read and counts as 0.
    EXPECT_THROW(TalvynData::getSPDim(t8M, syncLineCatalogue(), 85), CatalogueLookupError);
    EXPECT_THROW(TalvynData::getSPDim(BeltDriveType::stNaTalvyn5M, syncLineCatalogue(), 20),
                 CatalogueLookupError);
  };
  check();
  // Inside a run of the section each width is looked up once: asked again, every width still
  // gets its own face width (and the failing one fails again).
  const SectionFigures run(syncLineCatalogue(), t8M);
  check();
  check();
}

TEST(SynchronousLineData, LengthCorrectionRow) {
  struct Case {
    const char* name;
    double length;
    const char* talvyn;  // decimal reading of "Up to pitch length [mm]"
    const char* brenzo;  // whole-number reading: "1000.5" counts as 0
  };
  // The length is rounded to a whole number and the row whose limit is not below it is taken;
  // beyond the last limit the first row is used again. For Talvyn 1000.4 becomes 1000 and fits
  // under 1000.5, while 1000.5 becomes 1001 and moves on to 2000. For Brenzo the middle limit
  // counts as 0 and is passed over, so 900 already lands on the 2000 row.
  const Case cases[] = {
      {"below the first row", 500, "0.8", "0.7"},     {"between", 900, "0.95", "1.1"},
      {"rounds down to 1000", 1000.4, "0.95", "1.1"}, {"rounds up to 1001", 1000.5, "1.0", "1.1"},
      {"equal to the last row", 2000, "1.0", "1.1"},  {"beyond every row", 2500, "0.8", "0.7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TalvynData::getBeltLengthCorrectionFactor(syncLineCatalogue(), t8M, c.length)
                  .lengthCorrectionFactor,
              c.talvyn)
        << c.name;
    EXPECT_EQ(BrenzoData::getBeltLengthCorrectionFactor(syncLineCatalogue(),
                                                        BeltDriveType::stNaBrenzo8XVP, c.length)
                  .lengthCorrectionFactor,
              c.brenzo)
        << c.name;
  }
  // Another line's type takes the first row of the section without searching.
  EXPECT_EQ(TalvynData::getBeltLengthCorrectionFactor(syncLineCatalogue(),
                                                      BeltDriveType::stNaMorvath8M, 900)
                .lengthCorrectionFactor,
            "0.8");
  // Falling back to the first row needs a row of the section, and 5M has none.
  EXPECT_THROW(TalvynData::getBeltLengthCorrectionFactor(syncLineCatalogue(),
                                                         BeltDriveType::stNaTalvyn5M, 900),
               CatalogueLookupError);
}

// The factor read at load is the lenient reading of the row's own cell, for every length (odd
// ones among them), line reading and type.
TEST(SynchronousLineData, LengthCorrectionNumberIsTheReadingOfTheRowsCell) {
  // A copy, because the cells below are overwritten and the shared catalogue must stay as it is.
  // Entries 0 and 1 are the first two 8M rows, 3 and 4 the first two 8XVP rows. They are changed
  // after loading, so the test also requires the numeric factor to follow the edited text.
  SyncBeltData data = syncLineCatalogue();
  (*data.beltLengthCorrection)[0].lengthCorrectionFactor = " 0.85 ";
  (*data.beltLengthCorrection)[1].lengthCorrectionFactor = "x";
  (*data.beltLengthCorrection)[3].lengthCorrectionFactor = std::nullopt;
  (*data.beltLengthCorrection)[4].lengthCorrectionFactor = "1e-1";
  // The bits of the reading, or none when it throws (a length that cannot be rounded).
  const auto reading = [](auto&& read) -> std::optional<std::uint64_t> {
    try {
      // Comparing bits lets two equal NaN readings match and keeps 0 and -0 apart, neither of
      // which a comparison of doubles would do. Two empty results are equal as well, so a length
      // that throws on one side must throw on the other.
      return std::bit_cast<std::uint64_t>(read());
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The values lie around the row limits and their rounding points: 600.4 still rounds to 600
  // while 600.5 goes to 601, and 2000.5 becomes 2001, past the last row.
  const double lengths[] = {
      -inf,  -1,     0,      499.5,  600,  600.4,
      600.5, 1000,   1000.4, 1000.5, 1001, 1999.6,
      2000,  2000.4, 2000.5, 1e30,   inf,  std::numeric_limits<double>::quiet_NaN()};
  for (const double length : lengths) {
    for (const BeltDriveType& type :
         {BeltDriveType::stNaTalvyn8M, BeltDriveType::stNaMorvath8M, BeltDriveType::stNaBrenzo8XVP,
          BeltDriveType::stNaQuessar8M}) {
      // Both classes are asked about all four types, so each goes through the search for its own
      // type and the first-row answer for the types of other lines.
      EXPECT_EQ(reading([&] { return TalvynData::beltLengthCorrection(data, type, length); }),
                reading([&] {
                  return parseLenient(TalvynData::getBeltLengthCorrectionFactor(data, type, length)
                                          .lengthCorrectionFactor);
                }))
          << type.name() << " " << length;
      EXPECT_EQ(reading([&] { return BrenzoData::beltLengthCorrection(data, type, length); }),
                reading([&] {
                  return parseLenient(BrenzoData::getBeltLengthCorrectionFactor(data, type, length)
                                          .lengthCorrectionFactor);
                }))
          << type.name() << " " << length;
    }
  }
  // Asserted directly, because the helper above would turn the exception into an empty result and
  // lose its type.
  EXPECT_THROW(TalvynData::beltLengthCorrection(data, BeltDriveType::stNaTalvyn5M, 900),
               CatalogueLookupError);
}

TEST(SynchronousLineData, TeethCorrectionRow) {
  struct Case {
    int teeth;
    const char* factor;
  };
  // The tooth count must equal a row's value exactly; anything else gets the first row. So 4 gives
  // "1.0", the factor for 6 teeth, and not that of the neighbouring rows 5 or 3.
  const Case cases[] = {{6, "1.0"}, {9, "1.0"}, {5, "0.8"}, {3, "0.4"}, {4, "1.0"}, {-1, "1.0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(
        TalvynData::getTeethCorrectionFactor(c.teeth, syncLineCatalogue()).teethCorrectionFactor,
        c.factor)
        << c.teeth;
  }
  // With no rows there is no first row to fall back on, so even a valid tooth count throws.
  const SyncBeltData empty = syncBeltDataFromJson("{}");
  EXPECT_THROW(TalvynData::getTeethCorrectionFactor(6, empty), CatalogueLookupError);
}

TEST(SynchronousLineData, CentreDistanceAllowanceRow) {
  struct Case {
    double length;
    double current;
    std::optional<std::string> takeUp;
  };
  // Here the length is compared unrounded: 1000.01 already passes the 1000 row and takes 7 from
  // the next one, whereas the length correction would first round it to 1000. A length other than
  // 0 wins over the current one, as the pair 1000 and 5000 shows.
  const Case cases[] = {
      {0, 1500, "7"},                                 // 0 looks up the current length
      {1000, 5000, "5"},                              // equal to a row's up-to length
      {1000.01, 0, "7"}, {2500, 2500, std::nullopt},  // beyond every row: an empty allowance
      {1500, 0, "7"},                                 // the empty answer left the rows untouched
  };
  for (const auto& c : cases) {
    const CentreDistanceAllowance row =
        TalvynData::getCDALim(t8M, syncLineCatalogue(), c.length, c.current);
    EXPECT_EQ(row.minTakeUp, c.takeUp) << c.length;
  }
  const CentreDistanceAllowance none = TalvynData::getCDALim(t8M, syncLineCatalogue(), 2500, 0);
  // An empty allowance is safe to evaluate: its absent cells read as 0, for the take-up as well as
  // for the slack-off.
  EXPECT_EQ(parseLenient(none.minTakeUp), 0);
  EXPECT_EQ(MorvathData::getMSOA(none, 2), 0);
}

TEST(SynchronousLineData, SlackOffByFlangeCase) {
  const CentreDistanceAllowance row = TalvynData::getCDALim(t8M, syncLineCatalogue(), 900, 0);
  struct Case {
    int flangeCase;
    double expected;
  };
  // Cases 0, 1 and 2 pick the columns for no pulley flanged, at least one not flanged and all
  // flanged. Any other number tried here, above or below that range, takes the plain slack-off
  // column, which holds 1.
  const Case cases[] = {{0, 2}, {1, 3}, {2, 4}, {3, 1}, {-1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(MorvathData::getMSOA(row, c.flangeCase), c.expected) << c.flangeCase;
    EXPECT_EQ(MorvathData::getMSOA(std::optional<CentreDistanceAllowance>(row), c.flangeCase),
              c.expected);
    // A missing row gives 0 whatever the flange case, including 3 and -1, which would otherwise
    // read the plain column.
    EXPECT_EQ(MorvathData::getMSOA(std::optional<CentreDistanceAllowance>(), c.flangeCase), 0);
  }
}

TEST(SynchronousLineData, QuessarStandardWidth) {
  struct Case {
    std::string section;
    double length;
    double width;
    bool expected;
  };
  // The section is passed as text beside the type, so "14M" finds no stock row although the type
  // is an 8M one. The length may differ by less than 1, so 799.01 passes and 801 fails, but a
  // width of 22.01 is already too far from 22. The 1200 row has no list in Quessar's width column,
  // which counts as not standard and does not throw.
  const Case cases[] = {
      {"8M", 800.5, 22, true},   {"8M", 799.01, 22, true},
      {"8M", 800, 22.01, false}, {"8M", 801, 22, false},  // within 1 is strict
      {"14M", 800, 22, false},   {"8M", 1200, 22, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuessarData::isStandardWidth(BeltDriveType::stNaQuessar8M, syncLineCatalogue(),
                                           c.section, c.length, c.width),
              c.expected)
        << c.section << " " << c.length << " " << c.width;
  }
}

TEST(SynchronousLineData, FixedLists) {
  EXPECT_EQ(TalvynData::belts.size(), 4u);
  EXPECT_EQ(ZentorData::belts.size(), 5u);
  for (const auto* belts :
       {&MorvathData::belts, &QuessarData::belts, &BrenzoData::belts, &LumethData::belts}) {
    EXPECT_EQ(belts->size(), 2u);
  }
  // The order matters as well as the size: the first Zentor type and the last Lumeth type are
  // fixed here, so adding or moving a belt means updating these expectations.
  EXPECT_EQ(ZentorData::belts.front(), BeltDriveType::stNaZentorXL);
  EXPECT_EQ(LumethData::belts.back(), BeltDriveType::stNaLumethC14M);
  EXPECT_EQ(QuessarData::beltAppendixList.size(), 8u);
  // Position 5 is the sixth entry, and its fractional width is the same 52.5 that gives the short
  // name "G" for Quessar 14M above.
  EXPECT_EQ(QuessarData::beltAppendixList[5].width, 52.5);
}

}  // namespace
}  // namespace quorvane
