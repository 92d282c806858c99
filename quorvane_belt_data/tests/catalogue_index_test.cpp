#include "models/catalogue_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "models/belt_drive_type.h"
#include "models/v_belt_data.h"

namespace quorvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const VBeltData& catalogue() {
  static const VBeltData data = vBeltDataFromJson(R"json({
    "STANDARDSTOCKSIZES": [
      {"Section": "B", "Standard belt datum length [mm]": "1500", "BName": ["first"]},
      {"Section": "B", "Standard belt datum length [mm]": "1400"},
      {"Section": "B", "Standard belt datum length [mm]": "1500.05", "BName": ["second"]},
      {"Section": "B", "Standard belt datum length [mm]": "NaN"},
      {"Section": "A", "Standard belt datum length [mm]": "1500"},
      {"Standard belt datum length [mm]": "1500"}
    ],
    "CENTREDISTANCEALLOWANCES": [
      {"Section": "B", "Up to datum length [mm]": "2000"},
      {"Section": "B", "Up to datum length [mm]": "NaN"},
      {"Section": "B", "Up to datum length [mm]": "1000"},
      {"Section": "B", "Up to datum length [mm]": "3000"}
    ]
  })json");
  return data;
}

// The linear reading the index replaces: every entry strictly closer than the tolerance.
std::vector<std::size_t> linearWithin(const std::vector<double>& values, double value,
                                      double tolerance) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::fabs(values[i] - value) < tolerance) rows.push_back(i);
  }
  return rows;
}

TEST(CatalogueIndex, SectionsHoldTheirOwnRowsSortedWithFileOrderKeptForEqualLengths) {
  const CatalogueIndex& index = catalogue().index();
  const CatalogueIndex::Section* b = index.section("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->stockRows, (std::vector<std::size_t>{0, 1, 2, 3}));
  // The NaN cell is left out of the sorted lengths.
  ASSERT_EQ(b->byDatumLength.size(), 3u);
  EXPECT_EQ(b->byDatumLength[0].row, 1u);
  EXPECT_EQ(b->byDatumLength[1].row, 0u);
  EXPECT_EQ(b->byDatumLength[2].row, 2u);
  EXPECT_EQ(index.section("A")->stockRows, (std::vector<std::size_t>{4}));
  EXPECT_EQ(index.section("C"), nullptr);
}

TEST(CatalogueIndex, WithinIsStrictAndNaNMatchesNothing) {
  const auto& lengths = catalogue().index().section("B")->byDatumLength;
  std::vector<std::size_t> rows;
  CatalogueIndex::forEachWithin(lengths, 1500.04, 0.1,
                                [&](const CatalogueIndex::Entry& e) { rows.push_back(e.row); });
  EXPECT_EQ(rows, (std::vector<std::size_t>{0, 2}));
  // Exact binary distances: at the tolerance is not within it.
  EXPECT_FALSE(CatalogueIndex::anyWithin(lengths, 1399.875, 0.125));
  EXPECT_TRUE(CatalogueIndex::anyWithin(lengths, 1399.9375, 0.125));
  EXPECT_FALSE(CatalogueIndex::anyWithin(lengths, kNaN, 0.1));
  EXPECT_FALSE(CatalogueIndex::anyWithin(lengths, kInf, 0.1));
}

TEST(CatalogueIndex, FirstReachingIsTheFirstRowInFileOrder) {
  const CatalogueIndex::Section* b = catalogue().index().section("B");
  const auto first = [&](double length) {
    return CatalogueIndex::firstReaching(b->upToDatumReach, b->upToDatumLengths, length);
  };
  EXPECT_EQ(first(500), 0u);   // 2000 comes before the smaller 1000
  EXPECT_EQ(first(2000), 0u);  // at the limit
  EXPECT_EQ(first(2000.5), 3u);
  EXPECT_EQ(first(3001), 4u);  // none
  EXPECT_EQ(first(kNaN), 4u);
  EXPECT_EQ(first(-kInf), 0u);
}

TEST(CatalogueIndex, SearchesEqualTheLinearReadingOverRandomTables) {
  std::mt19937_64 random(25);
  std::uniform_int_distribution<int> tenths(0, 2000);
  for (int table = 0; table < 20; ++table) {
    std::vector<double> values;
    std::vector<CatalogueIndex::Entry> sorted;
    for (std::size_t row = 0; row < 200; ++row) {
      values.push_back(tenths(random) / 10.0);  // many equal and neighbouring lengths
      sorted.push_back({values.back(), row});
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
      return a.value < b.value || (a.value == b.value && a.row < b.row);
    });
    for (int q = 0; q < 400; ++q) {
      const double length = tenths(random) / 10.0 + (q % 3 - 1) * 0.1;
      for (const double tolerance : {0.05, 0.1, 1.0}) {
        std::vector<std::size_t> rows;
        CatalogueIndex::forEachWithin(
            sorted, length, tolerance,
            [&](const CatalogueIndex::Entry& e) { rows.push_back(e.row); });
        std::sort(rows.begin(), rows.end());
        ASSERT_EQ(rows, linearWithin(values, length, tolerance)) << length << " " << tolerance;
      }
    }
  }
}

TEST(CatalogueIndex, ACopyIsIndexedAsEdited) {
  VBeltData copy = catalogue();
  (void)catalogue().index();
  copy.standardStockSizes[1].datumLength = "1600";
  EXPECT_TRUE(CatalogueIndex::anyWithin(copy.index().section("B")->byDatumLength, 1600, 0.1));
  EXPECT_FALSE(
      CatalogueIndex::anyWithin(catalogue().index().section("B")->byDatumLength, 1600, 0.1));
}

TEST(CatalogueIndex, ATypeFindsTheSectionOfItsName) {
  const CatalogueIndex& index = catalogue().index();
  int found = 0;
  for (const BeltDriveType& type : BeltDriveType::values()) {
    ASSERT_EQ(index.section(type), index.section(type.shortName)) << type.name();
    if (index.section(type)) ++found;
  }
  // "A" of two lines and "B": three types reach the two sections.
  EXPECT_EQ(found, 3);
  EXPECT_NE(index.section("A"), index.section("B"));

  // A copy of a type whose name was changed goes by the changed name, not by its code.
  BeltDriveType renamed = BeltDriveType::stNaClassicalA;
  renamed.shortName = "B";
  EXPECT_EQ(index.section(renamed), index.section("B"));
  renamed.shortName = "no such section";
  EXPECT_EQ(index.section(renamed), nullptr);
}

TEST(CatalogueIndex, AMovedIndexFindsItsOwnSectionsByType) {
  CatalogueIndex built = CatalogueIndex::build(catalogue());
  const CatalogueIndex moved = std::move(built);
  const CatalogueIndex::Section* b = moved.section(BeltDriveType::stNaClassicalB);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b, moved.section("B"));
  EXPECT_EQ(b->stockRows, (std::vector<std::size_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace quorvane
