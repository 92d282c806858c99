// One table over every belt type: the product line the code table names, the line whose
// catalogue accessor lists the type, the catalogue the session reads, the engine whose rows
// come back and the card that engine reads must all be the same line.
#include "quorvane_belt_data/models/product_line.h"
#include "support/belt_type_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/calculation/dravik.h"
#include "quorvane_belt_data/calculation/formula_line_engines.h"
#include "quorvane_belt_data/calculation/line_cards.h"
#include "quorvane_belt_data/calculation/ostrel.h"
#include "quorvane_belt_data/calculation/product_line_visitor.h"
#include "quorvane_belt_data/calculation/quessar.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

// The line whose accessor class lists the type among its `belts`.
std::vector<ProductLine> linesListing(const BeltDriveType& type) {
  std::vector<ProductLine> lines;
  auto lists = [&](const TypeList& belts, ProductLine line) {
    if (std::find(belts.begin(), belts.end(), type) != belts.end()) lines.push_back(line);
  };
  lists(DravikData::belts, ProductLine::dravik);
  lists(OstrelData::belts, ProductLine::ostrel);
  lists(ZentorData::belts, ProductLine::zentor);
  lists(TalvynData::belts, ProductLine::talvyn);
  lists(MorvathData::belts, ProductLine::morvath);
  lists(QuessarData::belts, ProductLine::quessar);
  lists(BrenzoData::belts, ProductLine::brenzo);
  lists(LumethData::belts, ProductLine::lumeth);
  return lines;
}

TEST(ProductLineTable, EveryTypeBelongsToTheLineWhoseCatalogueListsIt) {
  std::map<ProductLine, int> typesPerLine;
  for (const BeltDriveType& type : BeltDriveType::values()) {
    SCOPED_TRACE(type.name());
    const ProductLine line = ProductLines::of(type);
    ++typesPerLine[line];
    if (type == BeltDriveType::stDravikA) {
      // The fallback belongs to no line, yet counts as a V-belt where friction is asked.
      EXPECT_EQ(line, ProductLine::none);
      EXPECT_TRUE(linesListing(type).empty());
      EXPECT_FALSE(ProductLines::isFrictionLine(type));
      EXPECT_TRUE(ProductLines::isFrictionOrFallback(type));
      EXPECT_FALSE(ProductLines::isSynchronousLine(type));
      continue;
    }
    EXPECT_EQ(linesListing(type), std::vector<ProductLine>{line});
    // The visitor hands over that same line's accessor.
    const bool listed = visitProductLine(type, false, [&](auto accessor) {
      const TypeList& belts = decltype(accessor)::belts;
      return std::find(belts.begin(), belts.end(), type) != belts.end();
    });
    EXPECT_TRUE(listed);
    const bool friction = line == ProductLine::dravik || line == ProductLine::ostrel;
    EXPECT_EQ(ProductLines::isFrictionLine(type), friction);
    EXPECT_EQ(ProductLines::isFrictionOrFallback(type), friction);
    EXPECT_EQ(ProductLines::isSynchronousLine(type), !friction);
    EXPECT_EQ(visitSynchronousLine(type, false, [](auto) { return true; }), !friction);
    EXPECT_FALSE(ProductLines::name(line).empty());
  }
  EXPECT_EQ(typesPerLine, (std::map<ProductLine, int>{{ProductLine::none, 1},
                                                      {ProductLine::dravik, 36},
                                                      {ProductLine::ostrel, 4},
                                                      {ProductLine::zentor, 5},
                                                      {ProductLine::talvyn, 4},
                                                      {ProductLine::morvath, 2},
                                                      {ProductLine::quessar, 2},
                                                      {ProductLine::brenzo, 2},
                                                      {ProductLine::lumeth, 2}}));
  // Ranges do not overlap and cover only known codes.
  std::set<int> codes;
  for (const ProductLineCodes& range : ProductLines::table()) {
    for (int code = range.first; code <= range.last; ++code) {
      EXPECT_TRUE(codes.insert(code).second) << code;
      EXPECT_TRUE(BeltDriveType::tryFromCode(code).has_value()) << code;
    }
  }
}

// The card the line's engine reads; null for none.
const void* engineCard(ProductLine line) {
  switch (line) {
    case ProductLine::dravik:
      return &Dravik::_instance().card();
    case ProductLine::ostrel:
      return &Ostrel::_instance().card();
    case ProductLine::zentor:
      return &Zentor::instance().card();
    case ProductLine::talvyn:
      return &Talvyn::instance().card();
    case ProductLine::morvath:
      return &Morvath::instance().card();
    case ProductLine::quessar:
      return &Quessar::instance().card();
    case ProductLine::brenzo:
      return &Brenzo::instance().card();
    case ProductLine::lumeth:
      return &Lumeth::instance().card();
    case ProductLine::none:
      break;
  }
  return nullptr;
}

// Every type's engine reads the card of the type's own line, a card of its frame's kind, and the
// card names the rows as the drive report names the category: the V-belt sections by their
// group (where the two names differ only for the groups the report lists apart), every other
// line by the line.
TEST(ProductLineTable, EveryTypesEngineReadsItsLinesCard) {
  std::set<const void*> cards;
  for (const BeltDriveType& type : BeltDriveType::values()) {
    SCOPED_TRACE(type.name());
    const ProductLine line = ProductLines::of(type);
    const FrictionLineCard* friction = LineCards::friction(line);
    const SynchronousLineCard* synchronous = LineCards::synchronous(line);
    if (line == ProductLine::none) {
      EXPECT_EQ(friction, nullptr);
      EXPECT_EQ(synchronous, nullptr);
      EXPECT_EQ(BeltDriveUtils::getBeltDriveCategoryName(type), "Unknown");
      continue;
    }
    const std::string category = BeltDriveUtils::getBeltDriveCategoryName(type);
    if (ProductLines::isFrictionLine(type)) {
      ASSERT_NE(friction, nullptr);
      EXPECT_EQ(synchronous, nullptr);
      EXPECT_EQ(friction->line, line);
      EXPECT_EQ(engineCard(line), friction);
      cards.insert(friction);
      EXPECT_GT(friction->bandHigh, 0);
      if (line == ProductLine::dravik) {
        // The section's group names the rows.
        EXPECT_EQ(friction->rowName, "");
        const VBeltGroup group = ProductLines::vBeltGroup(type);
        EXPECT_EQ(Dravik::getBeltTypeName(type), ProductLines::groupRowName(group));
        EXPECT_EQ(category, ProductLines::groupCategoryName(group));
        const bool listedApart = group == VBeltGroup::bandedWedgeCogged ||
                                 group == VBeltGroup::wedgeZ || group == VBeltGroup::wedgeQzt;
        EXPECT_EQ(Dravik::getBeltTypeName(type) != category, listedApart);
      } else {
        EXPECT_EQ(friction->rowName, category);
      }
    } else {
      ASSERT_NE(synchronous, nullptr);
      EXPECT_EQ(friction, nullptr);
      EXPECT_EQ(synchronous->line, line);
      EXPECT_EQ(engineCard(line), synchronous);
      cards.insert(synchronous);
      EXPECT_EQ(synchronous->displayName, category);
      EXPECT_NE(synchronous->designation, nullptr);
      EXPECT_NE(synchronous->tensioning.modulusColumn, nullptr);
      // Lines without flange data bound the centre distance by the plain slack-off column.
      EXPECT_EQ(synchronous->shape.usesFlanges,
                synchronous->slackOff == SlackOffColumn::allFlanged);
    }
  }
  // One card per line.
  EXPECT_EQ(cards.size(), 8u);
}

// The name an engine writes into its rows: the V-belt engine its section's group, every other
// engine its card's.
std::string engineRowName(const BeltDriveType& type) {
  const ProductLine line = ProductLines::of(type);
  if (line == ProductLine::dravik) return Dravik::getBeltTypeName(type);
  if (const FrictionLineCard* card = LineCards::friction(line)) return std::string(card->rowName);
  return std::string(LineCards::synchronous(line)->displayName);
}

TEST(ProductLineTable, EveryTypeIsCalculatedByItsLinesEngineOnItsLinesCatalogue) {
  test_support::loadSampleCatalogues();
  std::set<ProductLine> linesWithRows;
  for (const BeltDriveType& type : BeltDriveType::values()) {
    if (type == BeltDriveType::stDravikA) continue;
    SCOPED_TRACE(type.name());
    const ProductLine line = ProductLines::of(type);
    // The catalogue the visitor names is the one the provider holds for the line.
    const std::shared_ptr<const BaseBeltData> catalogue = lineCatalogue(line);
    ASSERT_NE(catalogue, nullptr);

    BeltDataManager session(BeltDriveXY{}, InputConfig{});
    RunContext context;
    session.initBeltDrive({.beltDriveTypeList = std::make_shared<TypeList>(TypeList{type})});
    session.calculateDiameter(1000, 875, 1750);
    const std::vector<SolutionData> rows = session.calculateResult(
        NewDriveInputs{
            .drivenShaftSize = "-1",
            .driverShaftSize = "-1",
            .shaftUnit = "Mm",
            .motorStandard = false,
            .centreDistance = 1000,
            .drivenSpeed = 875,
            .driverSpeed = 1750,
            .energyCost = 0.1,
            .hoursPerWeek = 80,
            .takeUpTravel = 65,
            .drivenMaxDiameter = 0,
            .drivenMaxWidth = 0,
            .driverMaxDiameter = 0,
            .driverMaxWidth = 0,
            .drivenSpeedPlusTolerance = 3,
            .installationTravel = 65,
            .drivenSpeedMinusTolerance = 3,
            .power = 5.5,
            .syncServiceFactor = 1.5,
            .vBeltServiceFactor = 1.3,
            .weeksPerYear = 50,
        },
        context);
    if (!rows.empty()) linesWithRows.insert(line);
    for (const SolutionData& row : rows) {
      EXPECT_EQ(row.beltDriveType, type);
      EXPECT_EQ(row.beltTypeName, engineRowName(type));
      EXPECT_EQ(row.isFriction, ProductLines::isFrictionLine(type));
    }
  }
  // Every line's engine gave rows for at least one of its types.
  EXPECT_EQ(linesWithRows.size(), 8u);
}

// The section groups agree with what each section's own name says: "Kaldren" sections are
// banded, sections with an X are cogged, "Olvend" is metric, the classical letters (also when
// banded) are the classical profile, and every other V-belt is a narrow wedge.
TEST(ProductLineTable, VBeltGroupsAgreeWithTheSectionNames) {
  std::map<VBeltGroup, int> typesPerGroup;
  for (const BeltDriveType& type : BeltDriveType::values()) {
    SCOPED_TRACE(type.name());
    const VBeltGroup group = ProductLines::vBeltGroup(type);
    EXPECT_EQ(ProductLines::vBeltGroupOfCode(type.code), group);
    ++typesPerGroup[group];
    if (ProductLines::of(type) != ProductLine::dravik) {
      EXPECT_EQ(group, VBeltGroup::none);
      EXPECT_EQ(ProductLines::profile(group), VBeltProfile::none);
      EXPECT_EQ(ProductLines::classicalSize(type), ClassicalSize::none);
      EXPECT_FALSE(ProductLines::isClassicalVBelt(type));
      EXPECT_FALSE(ProductLines::isMetricVBelt(type));
      continue;
    }
    const std::string name(type.name());
    const std::string& section = type.shortName;
    const bool kaldren = name.find("Kaldren") != std::string::npos;
    const char letter = section.front();
    VBeltProfile expected = VBeltProfile::wedge;
    if (name.find("Olvend") != std::string::npos) {
      expected = VBeltProfile::metric;
    } else if (type == BeltDriveType::stNaWedgeZ) {
      expected = VBeltProfile::wedgeZ;
    } else if (name.find("Classical") != std::string::npos ||
               (kaldren && std::string("BCD").find(letter) != std::string::npos)) {
      expected = VBeltProfile::classical;
    }
    EXPECT_EQ(ProductLines::profile(group), expected);
    EXPECT_EQ(ProductLines::isBanded(group), kaldren);
    EXPECT_EQ(ProductLines::isCogged(group), section.find('X') != std::string::npos);
    EXPECT_EQ(group == VBeltGroup::wedgeQzt, name.find("Qzt") != std::string::npos);
    EXPECT_EQ(group == VBeltGroup::bandedWedgePlus, section.find("VF") != std::string::npos);
    EXPECT_EQ(ProductLines::isClassicalVBelt(type),
              expected == VBeltProfile::classical && !kaldren);
    EXPECT_EQ(ProductLines::isMetricVBelt(type), expected == VBeltProfile::metric);

    const std::map<char, ClassicalSize> sizes{{'Z', ClassicalSize::z},
                                              {'A', ClassicalSize::a},
                                              {'B', ClassicalSize::b},
                                              {'C', ClassicalSize::c},
                                              {'D', ClassicalSize::d}};
    EXPECT_EQ(ProductLines::classicalSize(type),
              expected == VBeltProfile::classical ? sizes.at(letter) : ClassicalSize::none);
  }
  // Every V-belt section is in exactly one group, and every group has sections.
  EXPECT_EQ(typesPerGroup.size(), 14u);
  EXPECT_EQ(typesPerGroup[VBeltGroup::none], 22);
}

}  // namespace
}  // namespace quorvane
