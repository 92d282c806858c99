#include "quorvane_belt_data/models/catalogue_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "quorvane_belt_data/calculation/data/dravik_data.h"
#include "quorvane_belt_data/calculation/data/morvath_data.h"
#include "quorvane_belt_data/calculation/data/ostrel_data.h"
#include "quorvane_belt_data/calculation/data/zentor_data.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/line_cards.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"
#include "support/float_values.h"

namespace quorvane {
namespace {

using test_values::kInf;
using test_values::kNaN;

const VBeltData& indexedCatalogue() {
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
  const CatalogueIndex& index = indexedCatalogue().index();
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
  const auto& lengths = indexedCatalogue().index().section("B")->byDatumLength;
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
  const CatalogueIndex::Section* b = indexedCatalogue().index().section("B");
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

// Cells read once at load must give the very numbers the text reading gives, blanks, empty and
// unreadable cells included (they read as 0), and the first row of a section wins.
TEST(CatalogueIndex, NumbersReadAtLoadEqualTheTextReadingBitForBit) {
  const VBeltData data = vBeltDataFromJson(R"json({
    "STANDARDSTOCKSIZES": [
      {"Section": "A", "Belt Width[mm]": ["10", " 15 ", ""], "Belt width [mm]": ["x", "-0"]},
      {"Belt Width[mm]": ["99"], "Extra Column Name 1": ["98"]},
      {"Section": "B", "Extra Column Name 1": ["1e1", "NaN", "2,5"]},
      {"Section": "A", "Belt Width[mm]": ["20"], "Belt width [mm]": ["25.0"],
       "Extra Column Name 1": ["30 mm"]}
    ],
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "A", "Number of grooves": ["1", " 2 ", "", "x", "-0", "1e1", "NaN", "2.50"]},
      {"Section": "B", "Number of grooves": []},
      {"Section": "A"},
      {"Number of grooves": ["7"]},
      {"Section": "A", "Number of grooves": ["3 4", "+6", "Infinity"]}
    ],
    "DATUMDIAMETERDIFFERENTIALS": [
      {"Datum diameter differential [mm]": "9"},
      {"Section": "A", "Datum diameter differential [mm]": " 2.5 "},
      {"Section": "A", "Datum diameter differential [mm]": "3"},
      {"Section": "B", "Datum diameter differential [mm]": "n/a"},
      {"Section": "Z", "Datum diameter differential [mm]": "-0"}
    ],
    "OUTSIDEDIAMETERDIFFERENTIALS": [
      {"Section": "B"},
      {"Section": "B", "Outside diameter differential [mm]": "4"},
      {"Section": "A", "Outside diameter differential [mm]": "-1.25"},
      {"Section": "A", "Outside diameter differential [mm]": "8"},
      {"Section": "Z", "Outside diameter differential [mm]": "-0"}
    ]
  })json");
  const CatalogueIndex& index = data.index();
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };

  for (const char* name : {"A", "B"}) {
    const CatalogueIndex::Section* section = index.section(name);
    ASSERT_NE(section, nullptr) << name;
    std::vector<std::vector<std::uint64_t>> byText;
    std::vector<std::vector<std::uint64_t>> atLoad;
    for (const RecommendedPulleyDiameter& row : data.recommendedPulleyDiameters) {
      if (!row.section || *row.section != name) continue;
      auto& counts = byText.emplace_back();
      for (const std::string& entry : row.numberOfGrooves)
        counts.push_back(bits(parseLenient(entry)));
    }
    for (const std::vector<double>& counts : section->recommendedGrooves) {
      auto& read = atLoad.emplace_back();
      for (const double count : counts) read.push_back(bits(count));
    }
    EXPECT_EQ(atLoad, byText) << name;
  }
  for (std::size_t r = 0; r < data.standardStockSizes.size(); ++r) {
    const StandardStockSize& row = data.standardStockSizes[r];
    int column = 0;
    for (const TextList* widths : {&row.extraColumnName1, &row.beltWidthA, &row.beltWidthB}) {
      std::vector<std::uint64_t> byText;
      // Rows without a section are never searched.
      if (row.section) {
        for (const std::string& entry : *widths) byText.push_back(bits(parseLenient(entry)));
      }
      std::vector<std::uint64_t> atLoad;
      for (const double width : index.stockWidths(r, column)) atLoad.push_back(bits(width));
      EXPECT_EQ(atLoad, byText) << "row " << r << " column " << column;
      ++column;
    }
  }
  EXPECT_EQ(index.stockWidths(3, 0).size(), 1u);
  EXPECT_EQ(index.stockWidths(3, 0)[0], 0.0);  // "30 mm"

  EXPECT_EQ(index.section("A")->recommendedGrooves[0][3], 0.0);  // "x"
  EXPECT_EQ(index.section("A")->recommendedGrooves[2][0], 0.0);  // "3 4"

  for (const char* name : {"A", "B", "Z", "C"}) {
    double datum = 0;
    for (const DatumDiameterDifferential& row : *data.datumDiameterDifferentials) {
      if (row.section == std::string(name)) {
        datum = parseLenient(row.datumDiameterDifferential);
        break;
      }
    }
    double outside = 0;
    for (const OutsideDiameterDifferential& row : data.outsideDiameterDifferentials) {
      if (row.section == std::string(name)) {
        outside = parseLenient(row.outsideDiameterDifferential);
        break;
      }
    }
    BeltDriveType type = BeltDriveType::stNaClassicalA;
    type.shortName = name;
    EXPECT_EQ(bits(index.datumDifferential(type)), bits(datum)) << name;
    EXPECT_EQ(bits(index.outsideDifferential(name)), bits(outside)) << name;
  }
  EXPECT_EQ(index.datumDifferential(BeltDriveType::stNaClassicalA), 2.5);
  EXPECT_EQ(index.datumDifferential(BeltDriveType::stNaClassicalB), 0.0);
  EXPECT_EQ(index.outsideDifferential("B"), 0.0);  // its first row has no cell
  // Sections of the differential tables alone are not searched sections.
  EXPECT_EQ(index.section("Z"), nullptr);
}

// A recommended row's width list read at load is the strict reading of every entry, or none
// when an entry does not read (the engine then reads the row itself and fails); its flange
// diameter is the lenient reading of its cell.
TEST(CatalogueIndex, RecommendedWidthsAndFlangesAreTheTextReadings) {
  const VBeltData data = vBeltDataFromJson(R"json({
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "A", "Belt width [mm]": ["10", " 15 ", "1e1", "-0", "2.50", "+6"],
       "Flange diameter [mm]": " 92.5 "},
      {"Section": "A", "Belt width [mm]": ["20", "x"], "Flange diameter [mm]": "x"},
      {"Section": "A", "Flange diameter [mm]": ""},
      {"Belt width [mm]": ["7"], "Flange diameter [mm]": "7"},
      {"Section": "B", "Belt width [mm]": ["NaN", "Infinity", "0x10"],
       "Flange diameter [mm]": "NaN"},
      {"Section": "B", "Belt width [mm]": ["30 mm"], "Flange diameter [mm]": "1e2"},
      {"Section": "B", "Belt width [mm]": [""], "Flange diameter [mm]": "80 mm"},
      {"Section": "A", "Belt width [mm]": ["3 4", "25"], "Flange diameter [mm]": "-0"}
    ]
  })json");
  const CatalogueIndex& index = data.index();
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const char* name : {"A", "B"}) {
    const CatalogueIndex::Section* section = index.section(name);
    ASSERT_NE(section, nullptr) << name;
    std::vector<std::optional<std::vector<std::uint64_t>>> byText;
    for (const RecommendedPulleyDiameter& row : data.recommendedPulleyDiameters) {
      if (!row.section || *row.section != name) continue;
      auto& widths = byText.emplace_back(std::in_place);
      try {
        for (const std::string& entry : row.beltWidth) widths->push_back(bits(parseStrict(entry)));
      } catch (const NumberFormatError&) {
        widths.reset();
      }
    }
    std::vector<std::optional<std::vector<std::uint64_t>>> atLoad;
    for (const auto& widths : section->recommendedWidths) {
      auto& read = atLoad.emplace_back();
      if (!widths) continue;
      read.emplace();
      for (const double width : *widths) read->push_back(bits(width));
    }
    EXPECT_EQ(atLoad, byText) << name;
    // The flange diameters, read leniently, by row.
    std::vector<std::uint64_t> flangesByText;
    for (const RecommendedPulleyDiameter& row : data.recommendedPulleyDiameters) {
      if (row.section && *row.section == name) {
        flangesByText.push_back(bits(parseLenient(row.flangeDiameter)));
      }
    }
    std::vector<std::uint64_t> flangesAtLoad;
    for (const double d : section->recommendedFlangeDiameters) flangesAtLoad.push_back(bits(d));
    EXPECT_EQ(flangesAtLoad, flangesByText) << name;
  }
  // Every row of a section has its entry, readable or not.
  ASSERT_EQ(index.section("A")->recommendedWidths.size(), 4u);
  EXPECT_FALSE(index.section("A")->recommendedWidths[1]);
  EXPECT_TRUE(index.section("A")->recommendedWidths[2]);
  EXPECT_TRUE(index.section("A")->recommendedWidths[2]->empty());
  EXPECT_FALSE(index.section("A")->recommendedWidths[3]);
  EXPECT_FALSE(index.section("B")->recommendedWidths[1]);
}

// The pulley columns the engines read as numbers are read once at load: each entry must be the
// lenient reading of its text bit for bit, with as many entries as the list has, so that an
// engine's entry look-up (a column past the list's end reads 0) gives what the text gave. Lists
// equal to the row before's or to the first weight column share their numbers; lists of the same
// length with other texts must not.
TEST(CatalogueIndex, PulleyColumnsReadAtLoadAreTheLenientReadingsOfTheirTexts) {
  using Column = CatalogueIndex::PulleyColumn;
  const VBeltData data = vBeltDataFromJson(R"json({
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "A",
       "Weight[Kg]": ["0.2", " 0.35 ", "", "2,5", "x", "1e3", "-1.5E-2"],
       "Weight [Kg]": ["0.2", " 0.35 ", "", "2,5", "x", "1e3", "-1.5E-2"],
       "MinHoleMetric [mm]": ["10", "10", "12", "12", "10", "x", "x"],
       "MaxHoleMetric[mm]": ["25", "25 ", "25", "NaN", "-Infinity", "+6", "-0"],
       "MinHoleSAE [mm]": ["12.7"], "MaxHoleSAE[mm]": [],
       "Dwidth [mm]": 42, "G-Factor": "7.5", "Costs [$]": ["3 4", "0x10", ".5", "5."]},
      {"Section": "A", "Weight[Kg]": ["1", "2"], "Weight [Kg]": ["1", "3"],
       "Flange Dia [mm]": ["92.5", "  "], "Dwidth [mm]": ["1234567890123456", "0.1000000000000000055"]},
      {"Weight[Kg]": ["9"], "Dwidth [mm]": ["9"]},
      {"Section": "B", "Weight [Kg]": ["4", "4"], "MinHoleSAE [mm]": ["5", "6", "6", "5"]},
      {"Section": "B", "Weight[Kg]": ["1", "2"], "Weight [Kg]": ["1"],
       "MinHoleSAE [mm]": ["5", "6", "6", "5"]},
      {"Section": "A", "Weight[Kg]": ["1", "2"], "Weight [Kg]": ["1", "2"], "Dwidth [mm]": ["9"]}
    ]
  })json");
  struct Listed {
    Column column;
    TextList RecommendedPulleyDiameter::*list;
  };
  const Listed columns[] = {{Column::flangeDia, &RecommendedPulleyDiameter::flangeDia},
                            {Column::weightA, &RecommendedPulleyDiameter::weightA},
                            {Column::weightB, &RecommendedPulleyDiameter::weightB},
                            {Column::minHoleMetric, &RecommendedPulleyDiameter::minHoleMetric},
                            {Column::maxHoleMetric, &RecommendedPulleyDiameter::maxHoleMetric},
                            {Column::minHoleSAE, &RecommendedPulleyDiameter::minHoleSAE},
                            {Column::maxHoleSAE, &RecommendedPulleyDiameter::maxHoleSAE},
                            {Column::dWidth, &RecommendedPulleyDiameter::dWidth},
                            {Column::gFactor, &RecommendedPulleyDiameter::gFactor},
                            {Column::costs, &RecommendedPulleyDiameter::costs}};
  static_assert(std::size(columns) == CatalogueIndex::kPulleyColumns);
  const CatalogueIndex& index = data.index();
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (std::size_t r = 0; r < data.recommendedPulleyDiameters.size(); ++r) {
    const RecommendedPulleyDiameter& row = data.recommendedPulleyDiameters[r];
    for (const Listed& c : columns) {
      const TextList& texts = row.*c.list;
      std::vector<std::uint64_t> byText;
      // Rows without a section are never read.
      if (row.section) {
        for (std::size_t e = 0; e < texts.size(); ++e)
          byText.push_back(bits(parseLenient(texts.view(e))));
      }
      std::vector<std::uint64_t> atLoad;
      for (const double v : index.pulleyNumbers(r, c.column)) atLoad.push_back(bits(v));
      EXPECT_EQ(atLoad, byText) << "row " << r << " column " << static_cast<int>(c.column);
      if (!row.section) continue;
      const std::span<const double> numbers = EngineSupport::PulleyNumbers(data, row)[c.column];
      for (int entry = -1; entry <= 8; ++entry) {
        EXPECT_EQ(bits(EngineSupport::numberAt(numbers, entry)),
                  bits(EngineSupport::numberAt(texts, entry)))
            << "row " << r << " column " << static_cast<int>(c.column) << " entry " << entry;
      }
    }
  }
  // A few readings spelt out: blank, comma and word cells read 0, single cells are one entry.
  EXPECT_EQ(index.pulleyNumbers(0, Column::weightA)[2], 0.0);
  EXPECT_EQ(index.pulleyNumbers(0, Column::weightA)[3], 0.0);
  EXPECT_EQ(index.pulleyNumbers(0, Column::weightA)[6], -0.015);
  EXPECT_TRUE(std::isnan(index.pulleyNumbers(0, Column::maxHoleMetric)[3]));
  EXPECT_EQ(index.pulleyNumbers(0, Column::dWidth).size(), 1u);
  EXPECT_EQ(index.pulleyNumbers(1, Column::weightB)[1], 3.0);
  EXPECT_TRUE(index.pulleyNumbers(1, Column::minHoleMetric).empty());
  EXPECT_EQ(index.pulleyNumbers(4, Column::weightB).size(), 1u);

  // Only the catalogue's own rows have numbers read at load.
  const RecommendedPulleyDiameter copy = data.recommendedPulleyDiameters[0];
  EXPECT_THROW(EngineSupport::PulleyNumbers(data, copy), std::logic_error);
  // A copy of a catalogue edited before its first search is read as edited.
  VBeltData edited = data;
  edited.recommendedPulleyDiameters[0].weightA = {"8", "9"};
  EXPECT_EQ(edited.index().pulleyNumbers(0, Column::weightA).size(), 2u);
  EXPECT_EQ(edited.index().pulleyNumbers(0, Column::weightA)[1], 9.0);
  EXPECT_EQ(edited.index().pulleyNumbers(0, Column::weightB)[1], 0.35);
}

// The per-row columns read at load stand in for the lines' own readings of a row: each must
// give the very number the line reads from the row's text, by row in file order.
TEST(CatalogueIndex, RowColumnsReadAtLoadEqualTheLinesReadingsBitForBit) {
  const VBeltData data = vBeltDataFromJson(R"json({
    "STANDARDSTOCKSIZES": [
      {"Section": "A", "Standard belt pitch length [mm]": "1000",
       "Standard belt datum length [mm]": " 1010 ", "Standard belt effective length [mm]": ""},
      {"Standard belt datum length [mm]": "77"},
      {"Section": "A", "Standard belt pitch length [mm]": "x",
       "Standard belt datum length [mm]": "-0", "Standard belt effective length [mm]": "NaN"},
      {"Section": "B", "Standard belt effective length [mm]": "1e3"},
      {"Section": "A", "Standard belt pitch length [mm]": "-0",
       "Standard belt datum length [mm]": "12 mm", "Standard belt effective length [mm]": "+5"}
    ],
    "RECOMMENDEDPULLEYDIAMETERS": [
      {"Section": "A", "Pitch diameter [mm]": "100", "Datum diameter [mm]": " 101.5 ",
       "Effective diameter [mm]": ["103", "104"]},
      {"Section": "A", "Pitch diameter [mm]": "", "Datum diameter [mm]": "-0",
       "Effective diameter [mm]": []},
      {"Datum diameter [mm]": "55", "Effective diameter [mm]": ["56"]},
      {"Section": "B", "Pitch diameter [mm]": "-0", "Datum diameter [mm]": "NaN",
       "Effective diameter [mm]": ["x", "9"]},
      {"Section": "A", "Pitch diameter [mm]": "NaN", "Datum diameter [mm]": "1,5",
       "Effective diameter [mm]": [" -0 "]},
      {"Section": "A", "Pitch diameter [mm]": "Infinity", "Effective diameter [mm]": ["NaN"]}
    ],
    "CENTREDISTANCEALLOWANCES": [
      {"Section": "A", "Minimum slack-off allowance [mm]": "1",
       "Minimum slack-off allowance (all not flanged) [mm]": " 2 ",
       "Minimum slack-off allowance (at least one not flanged) [mm]": "3",
       "Minimum slack-off allowance (all flanged) [mm]": "4",
       "Minimum take-up allowance [mm]": "5"},
      {"Minimum slack-off allowance [mm]": "-0", "Minimum take-up allowance [mm]": "NaN"},
      {"Section": "B", "Minimum slack-off allowance [mm]": "",
       "Minimum slack-off allowance (all not flanged) [mm]": "x",
       "Minimum slack-off allowance (at least one not flanged) [mm]": "-0",
       "Minimum slack-off allowance (all flanged) [mm]": "NaN",
       "Minimum take-up allowance [mm]": "1e1"},
      {"Section": "A"}
    ]
  })json");
  const CatalogueIndex& index = data.index();
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  const auto bitsOf = [&](const std::vector<double>& values) {
    std::vector<std::uint64_t> out;
    for (const double v : values) out.push_back(bits(v));
    return out;
  };

  for (const char* name : {"A", "B"}) {
    const CatalogueIndex::Section* section = index.section(name);
    ASSERT_NE(section, nullptr) << name;
    std::vector<double> dravik, ostrel, synchronous, datumStock, effectiveStock, pitchStock;
    for (const RecommendedPulleyDiameter& row : data.recommendedPulleyDiameters) {
      if (!row.section || *row.section != name) continue;
      dravik.push_back(DravikData::standardDiameter(row));
      ostrel.push_back(OstrelData::standardDiameter(row));
      synchronous.push_back(ZentorData::standardDiameter(row));
    }
    EXPECT_EQ(bitsOf(DravikData::standardDiameters(*section)), bitsOf(dravik)) << name;
    EXPECT_EQ(bitsOf(OstrelData::standardDiameters(*section)), bitsOf(ostrel)) << name;
    EXPECT_EQ(bitsOf(ZentorData::standardDiameters(*section)), bitsOf(synchronous)) << name;
    EXPECT_EQ(bitsOf(MorvathData::standardDiameters(*section)), bitsOf(synchronous)) << name;
    for (const StandardStockSize& row : data.standardStockSizes) {
      if (!row.section || *row.section != name) continue;
      datumStock.push_back(LineCards::dravik.stockLength(row));
      effectiveStock.push_back(LineCards::ostrel.stockLength(row));
      pitchStock.push_back(parseLenient(row.pitchLength));
    }
    EXPECT_EQ(bitsOf(LineCards::dravik.stockLengths(*section)), bitsOf(datumStock)) << name;
    EXPECT_EQ(bitsOf(LineCards::ostrel.stockLengths(*section)), bitsOf(effectiveStock)) << name;
    EXPECT_EQ(bitsOf(section->stockPitchLengths), bitsOf(pitchStock)) << name;
  }
  // A row without an effective diameter reads 0 in its place; "-0" keeps its sign.
  EXPECT_EQ(bits(index.section("A")->recommendedEffectiveDiameters[1]), bits(0.0));
  EXPECT_EQ(bits(index.section("A")->recommendedEffectiveDiameters[2]), bits(-0.0));
  EXPECT_TRUE(std::isnan(index.section("A")->recommendedEffectiveDiameters[3]));

  ASSERT_EQ(data.centreDistanceAllowances.size(), 4u);
  for (std::size_t r = 0; r < data.centreDistanceAllowances.size(); ++r) {
    const CentreDistanceAllowance& row = data.centreDistanceAllowances[r];
    const CatalogueIndex::AllowanceLimits& limits = index.allowanceLimits(r);
    EXPECT_EQ(bits(limits.minTakeUp), bits(parseLenient(row.minTakeUp))) << r;
    for (int flangeCase = -1; flangeCase <= 2; ++flangeCase) {
      EXPECT_EQ(bits(MorvathData::getMSOA(limits, flangeCase)),
                bits(MorvathData::getMSOA(row, flangeCase)))
          << r << " " << flangeCase;
    }
  }
  EXPECT_EQ(index.allowanceLimits(0).minSlackOffOneNotFlanged, 3.0);
  EXPECT_EQ(bits(index.allowanceLimits(2).minSlackOffOneNotFlanged), bits(-0.0));
  EXPECT_EQ(bits(CatalogueIndex::readLimits(CentreDistanceAllowance::empty()).minSlackOff),
            bits(0.0));

  // A row of the table is answered from load by its own place; any other row (a lookup's empty
  // row, a copy of a table row with another limit) is read as it stands.
  const auto& table = data.centreDistanceAllowances;
  for (std::size_t r = 0; r < table.size(); ++r) {
    EXPECT_EQ(bits(index.limitsOf(table[r], table).minSlackOffOneNotFlanged),
              bits(index.allowanceLimits(r).minSlackOffOneNotFlanged))
        << r;
    EXPECT_EQ(bits(index.limitsOf(table[r], table).minTakeUp),
              bits(parseLenient(table[r].minTakeUp)))
        << r;
  }
  CentreDistanceAllowance copy = table[0];
  copy.minTakeUp = "123.5";
  EXPECT_EQ(index.limitsOf(copy, table).minTakeUp, 123.5);
  EXPECT_EQ(bits(index.limitsOf(CentreDistanceAllowance::empty(), table).minTakeUp), bits(0.0));
  EXPECT_EQ(bits(index.limitsOf(table[1], {}).minTakeUp), bits(parseLenient(table[1].minTakeUp)));
}

TEST(CatalogueIndex, LengthCorrectionLimitsEqualTheTextReadingsInFileOrder) {
  VBeltData data;
  // The factor cell takes the odd texts of the limit cell, one row on.
  const std::optional<std::string> factors[] = {
      "0.8", " 1.2 ", "5", std::nullopt, "x", "", "+5", "1e-1", "-0", "NaN", "1,1", "0.95 mm"};
  std::size_t made = 0;
  const auto row = [&](std::optional<std::string> section, std::optional<std::string> upTo) {
    BeltLengthCorrection r;
    r.section = std::move(section);
    r.upToPitchLength = std::move(upTo);
    r.lengthCorrectionFactor = factors[made++ % std::size(factors)];
    return r;
  };
  data.beltLengthCorrection =
      std::vector<BeltLengthCorrection>{row("A", "1000"),       row("B", " 1200 "),
                                        row(std::nullopt, "5"), row("A", "1200.0"),
                                        row("A", ""),           row("B", std::nullopt),
                                        row("A", "x"),          row("B", "+5"),
                                        row("A", "-0"),         row("A", "99999999999999999999"),
                                        row("B", "1e3"),        row("A", "NaN")};
  const CatalogueIndex& index = data.index();
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const char* name : {"A", "B"}) {
    const CatalogueIndex::LengthCorrections* c = index.lengthCorrections(name);
    ASSERT_NE(c, nullptr) << name;
    std::vector<std::size_t> rows;
    std::vector<std::uint64_t> decimals;
    std::vector<std::int64_t> wholes;
    std::vector<std::uint64_t> factorReadings;
    for (std::size_t i = 0; i < data.beltLengthCorrection->size(); ++i) {
      const BeltLengthCorrection& r = (*data.beltLengthCorrection)[i];
      if (!r.section || *r.section != name) continue;
      rows.push_back(i);
      decimals.push_back(bits(parseLenient(r.upToPitchLength)));
      wholes.push_back(r.upToPitchLength ? tryParseWhole(*r.upToPitchLength).value_or(0) : 0);
      factorReadings.push_back(bits(parseLenient(r.lengthCorrectionFactor)));
    }
    EXPECT_EQ(c->rows, rows) << name;
    std::vector<std::uint64_t> readDecimals;
    for (const double v : c->upToPitchLengths) readDecimals.push_back(bits(v));
    EXPECT_EQ(readDecimals, decimals) << name;
    std::vector<std::uint64_t> readFactors;
    for (const double v : c->factors) readFactors.push_back(bits(v));
    EXPECT_EQ(readFactors, factorReadings) << name;
    EXPECT_EQ(c->upToWholePitchLengths, wholes) << name;
  }
  // "1200.0" is no whole number, and a whole number beyond 64 bits reads as 0.
  EXPECT_EQ(index.lengthCorrections("A")->upToWholePitchLengths[1], 0);
  EXPECT_EQ(index.lengthCorrections("A")->upToPitchLengths[1], 1200.0);
  EXPECT_EQ(index.lengthCorrections("A")->upToWholePitchLengths[5], 0);
  EXPECT_EQ(index.lengthCorrections("C"), nullptr);
  // A section of this table alone is not a searched section.
  EXPECT_EQ(index.section("A"), nullptr);
}

TEST(CatalogueIndex, ACopyIsIndexedAsEdited) {
  VBeltData copy = indexedCatalogue();
  (void)indexedCatalogue().index();
  copy.standardStockSizes[1].datumLength = "1600";
  EXPECT_TRUE(CatalogueIndex::anyWithin(copy.index().section("B")->byDatumLength, 1600, 0.1));
  EXPECT_FALSE(
      CatalogueIndex::anyWithin(indexedCatalogue().index().section("B")->byDatumLength, 1600, 0.1));
}

TEST(CatalogueIndex, ATypeFindsTheSectionOfItsName) {
  const CatalogueIndex& index = indexedCatalogue().index();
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
  CatalogueIndex built = CatalogueIndex::build(indexedCatalogue());
  const CatalogueIndex moved = std::move(built);
  const CatalogueIndex::Section* b = moved.section(BeltDriveType::stNaClassicalB);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b, moved.section("B"));
  EXPECT_EQ(b->stockRows, (std::vector<std::size_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace quorvane
