#include "quorvane_belt_data/calculation/data/friction_line_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/calculation/data/dravik_data.h"
#include "quorvane_belt_data/calculation/data/ostrel_data.h"
#include "quorvane_belt_data/calculation/data/talvyn_data.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {
namespace {

// Rows of section "A" would answer for the fallback type stDravikA if `belts` did not keep it
// out. Section "PJ" holds the ribbed belt rows.
const VBeltData& frictionCatalogue() {
  static const VBeltData data = vBeltDataFromJson(R"json({
    "DATUMDIAMETERDIFFERENTIALS": [
      {"Section": "A", "Datum diameter differential [mm]": "3"},
      {"Section": "B", "Datum diameter differential [mm]": "5",
       "Effective diameter differential [mm]": "7"},
      {"Section": "PJ", "Datum diameter differential [mm]": "1.2",
       "Effective diameter differential [mm]": "2.5"}
    ],
    "STANDARDSTOCKSIZES": [
      {"Section": "A", "Standard belt datum length [mm]": "1270", "BName": ["A48"],
       "List Price (USD)": [9], "SAP": ["VA"]},
      {"Section": "B", "Standard belt datum length [mm]": "1270",
       "Standard belt effective length [mm]": "1300", "BName": ["B48"],
       "Industry Standard": ["B48"], "List Price (USD)": [20], "SAP": ["V1"]},
      {"Section": "B", "Standard belt datum length [mm]": "1500", "BName": ["B58"],
       "Industry Standard": ["1/B58", "3/B58"], "List Price (USD)": [30, 85],
       "SAP": ["V2a", "V2b"]},
      {"Section": "B", "Standard belt datum length [mm]": "1500", "BName": ["B58X"],
       "Industry Standard": ["5/B58"], "List Price (USD)": [140], "SAP": ["V3"]},
      {"Section": "B", "Standard belt datum length [mm]": "1600", "BName": ["B63"],
       "Industry Standard": ["1/B63", "3/B63", "x/B63", "/B63"], "List Price (USD)": [31, 86],
       "SAP": ["V4a", "V4b"]},
      {"Section": "B", "Standard belt datum length [mm]": "1700", "BName": ["B67"],
       "Industry Standard": ["1/B67", "2/B67"], "List Price (USD)": [32], "SAP": ["V5a"]},
      {"Section": "B", "Standard belt datum length [mm]": "1800"},
      {"Section": "PJ", "Standard belt datum length [mm]": "1900",
       "Standard belt effective length [mm]": "1905",
       "Industry Standard": ["1905PJ6", "1905PJ8", "1905PJ", "1905PJ10"],
       "SAP": ["R6", "R8", "RX", "R10"]},
      {"Section": "PK", "Standard belt effective length [mm]": "1000",
       "Industry Standard": ["PK"]}
    ],
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "A", "Datum diameter [mm]": "100"},
      {"Section": "B", "Datum diameter [mm]": "125"},
      {"Section": "PJ", "Effective diameter [mm]": ["50.8", "51"]},
      {"Section": "PJ", "Effective diameter [mm]": []},
      {"Section": "PK", "Effective diameter [mm]": "63.5"}
    ],
    "CENTREDISTANCEALLOWANCES": [
      {"Section": "B", "Up to datum length [mm]": "1500", "Up to pitch length [mm]": "9999",
       "Minimum take-up allowance [mm]": "25", "Minimum slack-off allowance [mm]": "15"},
      {"Section": "PJ", "Up to datum length [mm]": "2000",
       "Minimum take-up allowance [mm]": "12"}
    ]
  })json");
  return data;
}

const BeltDriveType& tB = BeltDriveType::stNaClassicalB;
const BeltDriveType& tPJ = BeltDriveType::stNaOstrelPJ;

TEST(FrictionLineData, AnotherLinesTypeGetsNeutralAnswers) {
  for (const BeltDriveType* type :
       {&BeltDriveType::stDravikA, &tPJ, &BeltDriveType::stNaTalvyn8M}) {
    SCOPED_TRACE(type->toString());
    EXPECT_FALSE(DravikData::isStandardLength(*type, frictionCatalogue(), 1270));
    EXPECT_FALSE(DravikData::isStandardDiameter(*type, frictionCatalogue(), 100));
    EXPECT_EQ(DravikData::getCosts(*type, 1, frictionCatalogue(), 1270), 0);
    EXPECT_EQ(DravikData::getBeltSAPNumber(*type, 1, frictionCatalogue(), 1270), "-");
    EXPECT_EQ(DravikData::getName(*type, frictionCatalogue(), 1270), "N/A");
    EXPECT_EQ(DravikData::getDDDiff(*type, frictionCatalogue()), 0);
    EXPECT_EQ(DravikData::getCDALim(*type, frictionCatalogue(), 1500, 0),
              CentreDistanceAllowance{});
  }
  for (const BeltDriveType* type : {&BeltDriveType::stDravikA, &tB}) {
    SCOPED_TRACE(type->toString());
    EXPECT_FALSE(OstrelData::isStandardLength(*type, frictionCatalogue(), 1300));
    EXPECT_FALSE(OstrelData::isStandardDiameter(*type, frictionCatalogue(), 50.8));
    EXPECT_EQ(OstrelData::getBeltSAPNumber(*type, 1, frictionCatalogue(), 1300), "-");
    EXPECT_EQ(OstrelData::getDDDiff(*type, frictionCatalogue()), 0);
    EXPECT_EQ(OstrelData::getCDALim(*type, frictionCatalogue(), 1500, 0),
              CentreDistanceAllowance{});
    EXPECT_EQ(OstrelData::getShortName(*type, 6), "");
  }
}

TEST(FrictionLineData, StockLengthsCompareTheLinesOwnColumn) {
  struct Case {
    const BeltDriveType* type;
    double length;
    bool expected;
  };
  const Case cases[] = {
      {&tB, 1270.05, true}, {&tB, 1269.95, true},  {&tB, 1270.2, false},
      {&tB, 1300, false},  // the effective length of that row
      {&tPJ, 1905, true},   {&tPJ, 1904.95, true}, {&tPJ, 1900, false},  // datum length
  };
  for (const auto& c : cases) {
    const bool got = c.type == &tB
                         ? DravikData::isStandardLength(*c.type, frictionCatalogue(), c.length)
                         : OstrelData::isStandardLength(*c.type, frictionCatalogue(), c.length);
    EXPECT_EQ(got, c.expected) << c.type->toString() << " " << c.length;
  }
}

TEST(FrictionLineData, PriceAndSapNumberByBeltCount) {
  struct Case {
    const char* name;
    int count;
    double length;
    double price;
    const char* sap;
  };
  const Case cases[] = {
      {"single entry, any count", 2, 1270, 40, "V1"},
      {"single entry, count 0", 0, 1270.05, 0, "V1"},
      {"second entry names 3", 3, 1500, 255, "V2b"},
      {"first entry names 1", 1, 1500, 30, "V2a"},
      {"next row of that length", 5, 1500, 700, "V3"},
      {"no entry for the count", 5, 1600, 0, "-"},
      {"entries without a count", 4, 1600, 0, "-"},
      {"not a stock length", 1, 1270.2, 0, "-"},
      {"stock row without entries or prices", 2, 1800, 0, "-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DravikData::getCosts(tB, c.count, frictionCatalogue(), c.length), c.price) << c.name;
    EXPECT_EQ(DravikData::getBeltSAPNumber(tB, c.count, frictionCatalogue(), c.length), c.sap)
        << c.name;
  }
  // The price and SAP lists run parallel to the Industry Standard entries.
  EXPECT_THROW(DravikData::getCosts(tB, 2, frictionCatalogue(), 1700), CatalogueLookupError);
  EXPECT_THROW(DravikData::getBeltSAPNumber(tB, 2, frictionCatalogue(), 1700),
               CatalogueLookupError);
}

// The row's SAP number is read from the stock belt found for its price: for every type, count
// and length, that belt gives what the two lookups give on their own, faults included.
TEST(FrictionLineData, OneStockBeltGivesPriceAndSapNumber) {
  const double lengths[] = {1270, 1500, 1600, 1700, 1800, 1905, 1270.2, 0};
  for (const BeltDriveType* type : {&tB, &tPJ, &BeltDriveType::stDravikA}) {
    for (const int count : {0, 1, 2, 3, 5, 6}) {
      for (const double length : lengths) {
        SCOPED_TRACE(type->toString() + " " + std::to_string(count) + " " + std::to_string(length));
        const auto belt = DravikData::stockBelt(*type, count, frictionCatalogue(), length);
        const auto cost = [&] {
          return DravikData::getCosts(*type, count, frictionCatalogue(), length);
        };
        const auto sap = [&] {
          return DravikData::getBeltSAPNumber(*type, count, frictionCatalogue(), length);
        };
        try {
          const double expected = cost();
          EXPECT_EQ(DravikData::costOf(belt, count), expected);
        } catch (const CatalogueLookupError&) {
          EXPECT_THROW(DravikData::costOf(belt, count), CatalogueLookupError);
        }
        try {
          const std::string expected = sap();
          EXPECT_EQ(DravikData::sapOf(belt), expected);
        } catch (const CatalogueLookupError&) {
          EXPECT_THROW(DravikData::sapOf(belt), CatalogueLookupError);
        }
      }
    }
  }
}

TEST(FrictionLineData, RibbedSapNumberByTheCountAfterTheLastLetter) {
  struct Case {
    int ribs;
    const char* sap;
  };
  // "1905PJ" ends in a letter and stands for no count.
  const Case cases[] = {{6, "R6"}, {8, "R8"}, {10, "R10"}, {0, "-"}, {1, "-"}};
  for (const auto& c : cases) {
    EXPECT_EQ(OstrelData::getBeltSAPNumber(tPJ, c.ribs, frictionCatalogue(), 1905), c.sap)
        << c.ribs;
  }
  EXPECT_EQ(OstrelData::getBeltSAPNumber(tPJ, 6, frictionCatalogue(), 1900), "-");
  // A single entry answers for every count, here without a SAP number.
  EXPECT_EQ(OstrelData::getBeltSAPNumber(BeltDriveType::stNaOstrelPK, 4, frictionCatalogue(), 1000),
            "-");
}

TEST(FrictionLineData, CountRules) {
  using FrictionLookup::countOf;
  using FrictionLookup::Line;
  EXPECT_EQ(countOf(Line::dravik, "3/B58"), 3);
  EXPECT_EQ(countOf(Line::dravik, "12"), 12);
  EXPECT_EQ(countOf(Line::dravik, "/B58"), std::nullopt);
  EXPECT_EQ(countOf(Line::dravik, "B58"), std::nullopt);
  EXPECT_EQ(countOf(Line::ostrel, "1905PJ6"), 6);
  EXPECT_EQ(countOf(Line::ostrel, "J-6"), -6);
  EXPECT_EQ(countOf(Line::ostrel, "16"), 16);
  EXPECT_EQ(countOf(Line::ostrel, "1905PJ"), std::nullopt);
  EXPECT_EQ(countOf(Line::ostrel, ""), std::nullopt);
}

TEST(FrictionLineData, CatalogueNameOfTheStockBelt) {
  EXPECT_EQ(DravikData::getName(tB, frictionCatalogue(), 1270), "B48");
  EXPECT_EQ(DravikData::getName(tB, frictionCatalogue(), 1500.09), "B58");
  EXPECT_EQ(DravikData::getName(tB, frictionCatalogue(), 1270.2), "N/A");
  EXPECT_THROW(DravikData::getName(tB, frictionCatalogue(), 1800), CatalogueLookupError);
}

TEST(FrictionLineData, DiameterDifferentials) {
  EXPECT_EQ(DravikData::getDDDiff(tB, frictionCatalogue()), 5);
  EXPECT_EQ(OstrelData::getDDDiff(tPJ, frictionCatalogue()), 2.5);  // the effective column
  EXPECT_THROW(DravikData::getDDDiff(BeltDriveType::stNaClassicalC, frictionCatalogue()),
               CatalogueLookupError);
  // A synchronous catalogue has no differential table at all.
  const SyncBeltData sync = syncBeltDataFromJson("{}");
  EXPECT_THROW(OstrelData::getDDDiff(tPJ, sync), CatalogueLookupError);
}

TEST(FrictionLineData, RecommendedDiameters) {
  EXPECT_TRUE(DravikData::isStandardDiameter(tB, frictionCatalogue(), 125.09));
  EXPECT_FALSE(DravikData::isStandardDiameter(tB, frictionCatalogue(), 125.11));
  EXPECT_FALSE(DravikData::isStandardDiameter(tB, frictionCatalogue(), 100));  // section A
  EXPECT_TRUE(OstrelData::isStandardDiameter(tPJ, frictionCatalogue(), 50.8));
  EXPECT_TRUE(
      OstrelData::isStandardDiameter(BeltDriveType::stNaOstrelPK, frictionCatalogue(), 63.5));
  // The search reaches a row without effective diameters.
  EXPECT_THROW(OstrelData::isStandardDiameter(tPJ, frictionCatalogue(), 51), CatalogueLookupError);
}

TEST(FrictionLineData, AllowanceByDatumLength) {
  EXPECT_EQ(parseLenient(DravikData::getCDALim(tB, frictionCatalogue(), 0, 1400).minTakeUp), 25);
  EXPECT_EQ(parseLenient(DravikData::getCDALim(tB, frictionCatalogue(), 1500, 0).minSlackOff), 15);
  EXPECT_EQ(DravikData::getCDALim(tB, frictionCatalogue(), 1600, 0), CentreDistanceAllowance{});
  EXPECT_EQ(parseLenient(OstrelData::getCDALim(tPJ, frictionCatalogue(), 1905, 0).minTakeUp), 12);
  EXPECT_EQ(OstrelData::getShortName(tPJ, 6), "J");
  EXPECT_EQ(OstrelData::getShortName(BeltDriveType::stNaOstrelPM, 8), "M");
}

TEST(FrictionLineData, LineTypesAnswerAsASearchOfTheList) {
  const std::vector<BeltDriveType> some{BeltDriveType::stNaClassicalB, BeltDriveType::stNaTalvyn8M};
  const std::vector<BeltDriveType> none;
  for (const std::vector<BeltDriveType>* list :
       {&DravikData::belts, &OstrelData::belts, &some, &none}) {
    const FrictionLookup::LineTypes types(*list);
    for (const BeltDriveType& type : BeltDriveType::values()) {
      EXPECT_EQ(types.contains(type), std::find(list->begin(), list->end(), type) != list->end())
          << type.toString() << " in a list of " << list->size();
    }
  }
}

// The stock lengths' allowances looked up together are those looked up one by one, also for
// lengths between, on and beyond the rows' limits, not numbers, and a type of another line
// whose section has allowance rows (PJ for the V-belt line).
TEST(FrictionLineData, AllowancesOfManyLengthsAreThoseOfEach) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> lengths{
      0,      1499.99, 1500, 1500.01, 1905, 2000,
      2000.5, -1,      1e12, inf,     -inf, std::numeric_limits<double>::quiet_NaN()};
  for (const BeltDriveType* type : {&tB, &tPJ, &BeltDriveType::stDravikA}) {
    const auto dravik = DravikData::getCDALims(*type, frictionCatalogue(), lengths);
    const auto ostrel = OstrelData::getCDALims(*type, frictionCatalogue(), lengths);
    ASSERT_EQ(dravik.size(), lengths.size());
    ASSERT_EQ(ostrel.size(), lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      SCOPED_TRACE(type->toString() + " " + std::to_string(lengths[i]));
      EXPECT_EQ(dravik[i], &DravikData::getCDALim(*type, frictionCatalogue(), lengths[i], 0));
      EXPECT_EQ(ostrel[i], &OstrelData::getCDALim(*type, frictionCatalogue(), lengths[i], 0));
    }
  }
}

TEST(BeltDriveUtilsDispatch, ByCodeRange) {
  const SyncBeltData talvyn = syncBeltDataFromJson(R"json({
    "BASICSECTIONDATA": [{"Section": "8M", "Pitch [mm]": "8"}],
    "STANDARDSTOCKSIZES": [{"Section": "8M", "Standard belt pitch length [mm]": "800"}],
    "RECOMMENDEDPULLEYDIAMETERS": [{"Section": "8M", "Pitch diameter [mm]": "76.3"}]
  })json");
  const BeltDriveType& t8M = BeltDriveType::stNaTalvyn8M;
  EXPECT_TRUE(BeltDriveUtils::isStandardLength(t8M, talvyn, 800.05));
  // Any diameter that converts to the tooth count of a recommended sprocket (30 teeth).
  EXPECT_TRUE(BeltDriveUtils::isStandardDiameter(t8M, talvyn, 76.0));
  EXPECT_TRUE(BeltDriveUtils::isStandardDiameter(t8M, talvyn, 240 / 3.141592653589793));
  EXPECT_FALSE(BeltDriveUtils::isStandardDiameter(t8M, talvyn, 73));
  EXPECT_EQ(BeltDriveUtils::diameterToNT(t8M, talvyn, 76.3), 30);
  EXPECT_DOUBLE_EQ(BeltDriveUtils::ntToDiameter(t8M, talvyn, 30), 240 / 3.141592653589793);
  // Morvath shares the section text but dispatches to its own class by code.
  EXPECT_FALSE(BeltDriveUtils::isStandardLength(BeltDriveType::stNaZentorXL, talvyn, 800));

  EXPECT_TRUE(BeltDriveUtils::isStandardLength(tB, frictionCatalogue(), 1270));
  EXPECT_TRUE(BeltDriveUtils::isStandardDiameter(tB, frictionCatalogue(), 125));
  EXPECT_TRUE(BeltDriveUtils::isStandardLength(tPJ, frictionCatalogue(), 1905));
  EXPECT_TRUE(BeltDriveUtils::isStandardDiameter(tPJ, frictionCatalogue(), 50.8));
  EXPECT_FALSE(
      BeltDriveUtils::isStandardLength(BeltDriveType::stDravikA, frictionCatalogue(), 1270));
  EXPECT_FALSE(
      BeltDriveUtils::isStandardDiameter(BeltDriveType::stDravikA, frictionCatalogue(), 100));
  for (const BeltDriveType& type : BeltDriveType::values()) {
    if (!BeltDriveUtils::isFriction(type)) continue;
    EXPECT_EQ(BeltDriveUtils::diameterToNT(type, frictionCatalogue(), 125), 0) << type.toString();
    EXPECT_EQ(BeltDriveUtils::ntToDiameter(type, frictionCatalogue(), 30), 0) << type.toString();
  }
}

TEST(BeltDriveUtilsDispatch, PulleyIndexOfAWidthOrGrooveCount) {
  const SyncBeltData talvyn = syncBeltDataFromJson(R"json({
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "5M", "Belt width [mm]": ["20"]},
      {"Section": "8M", "Belt width [mm]": ["20", "30", "20", "x"]},
      {"Section": "8M", "Belt width [mm]": ["50"], "Number of grooves": ["20"]}
    ]
  })json");
  const VBeltData vbelt = vBeltDataFromJson(R"json({
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "B", "Belt width [mm]": ["3"], "Number of grooves": ["1", "2", "3", "3"]}
    ]
  })json");
  const BeltDriveType& t8M = BeltDriveType::stNaTalvyn8M;
  struct Case {
    const char* name;
    const BeltDriveType* type;
    const std::vector<BeltDriveType>* belts;
    const BaseBeltData* data;
    int row;
    double value;
    PulleyIndexResult expected;
  };
  const Case cases[] = {
      {"two matches", &t8M, &TalvynData::belts, &talvyn, 0, 20, {2, 2}},
      {"text that is not a number is 0", &t8M, &TalvynData::belts, &talvyn, 0, 0, {3, 1}},
      {"no match", &t8M, &TalvynData::belts, &talvyn, 0, 40, {-1, 0}},
      {"row within the section", &t8M, &TalvynData::belts, &talvyn, 1, 50, {0, 1}},
      {"type not admissible", &t8M, &DravikData::belts, &talvyn, 0, 20, {-1, 0}},
      {"section without rows",
       &BeltDriveType::stNaTalvyn14M,
       &TalvynData::belts,
       &talvyn,
       0,
       20,
       {-1, 0}},
      {"friction reads grooves", &tB, &DravikData::belts, &vbelt, 0, 3, {3, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BeltDriveUtils::getPulleyIndex(*c.belts, *c.type, c.row, *c.data, c.value),
              c.expected)
        << c.name;
  }
  EXPECT_THROW(BeltDriveUtils::getPulleyIndex(TalvynData::belts, t8M, 2, talvyn, 20),
               std::out_of_range);
  EXPECT_THROW(BeltDriveUtils::getPulleyIndex(TalvynData::belts, t8M, -1, talvyn, 20),
               std::out_of_range);
}

}  // namespace
}  // namespace quorvane
