// Checks the sample catalogue sources for the shape the lookups rely on, so that an edit of a
// source that breaks a section or a parallel list is caught here rather than in an engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <type_traits>
#include <variant>

#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

template <class Rows>
std::set<std::string> sectionsOf(const Rows& rows) {
  std::set<std::string> sections;
  for (const auto& row : rows) sections.insert(row.section.value_or("(none)"));
  return sections;
}

void expectCompleteSections(const BaseBeltData& data, bool synchronous) {
  const std::set<std::string> sections = sectionsOf(data.basicSectionData);
  ASSERT_FALSE(sections.empty());
  EXPECT_EQ(sectionsOf(data.multiPulleyData), sections);
  EXPECT_EQ(sectionsOf(data.outsideDiameterDifferentials), sections);
  EXPECT_EQ(sectionsOf(data.backsideDiameterDifferentials), sections);
  EXPECT_EQ(sectionsOf(data.standardPulleyDimensions), sections);
  EXPECT_EQ(sectionsOf(data.centreDistanceAllowances), sections);
  EXPECT_EQ(sectionsOf(data.powerRatingConstants), sections);
  EXPECT_EQ(sectionsOf(data.standardStockSizes), sections);
  EXPECT_EQ(sectionsOf(data.recommendedPulleyDiameters), sections);
  EXPECT_EQ(sectionsOf(data.sectionSelectionGraphs), sections);
  EXPECT_EQ(sectionsOf(data.maximumBeltSpeed), sections);
  EXPECT_EQ(sectionsOf(data.overallBeltSpeed), sections);
  if (synchronous) {
    EXPECT_EQ(sectionsOf(*data.beltLengthCorrection), sections);
    EXPECT_FALSE(data.teethCorrection->empty());
  } else {
    EXPECT_EQ(sectionsOf(*data.datumDiameterDifferentials), sections);
    EXPECT_EQ(sectionsOf(*data.baseBeltLength), sections);
  }
  for (const RecommendedPulleyDiameter& row : data.recommendedPulleyDiameters) {
    SCOPED_TRACE(row.section.value_or("") + " pulley " + row.pitchDiameter.value_or("") +
                 row.datumDiameter.value_or(""));
    // Every list column of a pulley row runs parallel to its variants.
    const std::size_t variants = synchronous ? row.beltWidth.size() : row.numberOfGrooves.size();
    ASSERT_GT(variants, 0u);
    EXPECT_EQ(row.nominalTaperLockBushFit.size(), variants);
    EXPECT_EQ(row.dWidth.size(), variants);
    EXPECT_EQ(row.weightB.size(), variants);
    EXPECT_EQ(row.minHoleMetric.size(), variants);
    EXPECT_EQ(row.maxHoleMetric.size(), variants);
    EXPECT_EQ(row.minHoleSAE.size(), variants);
    EXPECT_EQ(row.maxHoleSAE.size(), variants);
    EXPECT_EQ(row.listPrice.size(), variants);
    EXPECT_EQ(row.sap.size(), variants);
  }
  for (const StandardStockSize& row : data.standardStockSizes) {
    SCOPED_TRACE(row.section.value_or("") + " stock " + row.pitchLength + " " + row.datumLength);
    std::size_t variants = row.industryStandard.size();
    if (synchronous) {
      variants =
          std::max({row.extraColumnName1.size(), row.beltWidthA.size(), row.beltWidthB.size()});
    }
    ASSERT_GT(variants, 0u);
    EXPECT_EQ(row.listPrice.size(), variants);
    EXPECT_EQ(row.sap.size(), variants);
  }
}

TEST(SampleCatalogues, EverySectionHasEveryTableAndParallelListsMatch) {
  BeltDataProvider::instance().resetForTests();
  test_support::loadSampleCatalogues();
  const BeltDataProvider& provider = BeltDataProvider::instance();
  for (const auto& [type, entry] : provider.beltData()) {
    SCOPED_TRACE(toString(type));
    std::visit(
        [](const auto& catalogue) {
          using T = std::decay_t<decltype(*catalogue)>;
          if constexpr (std::is_same_v<T, ShaftData>) {
            EXPECT_FALSE(catalogue->taperLocksFit.empty());
            EXPECT_FALSE(catalogue->shaftDiametersSAE.empty());
            EXPECT_FALSE(catalogue->shaftDiametersMetric.empty());
          } else {
            expectCompleteSections(*catalogue, std::is_same_v<T, SyncBeltData>);
          }
        },
        entry);
  }
  BeltDataProvider::instance().resetForTests();
}

}  // namespace
}  // namespace quorvane
