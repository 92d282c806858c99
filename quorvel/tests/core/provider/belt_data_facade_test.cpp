#include "quorvel/provider/belt_data_facade.h"

#include <gtest/gtest.h>

#include "support/test_assets.h"

namespace quorvel {
namespace {

using quorvane::BeltDataProvider;
using quorvane::test_support::sampleAssetDir;
using quorvane::test_support::sampleCatalogueKey;

// Every new main frame asks for the catalogues; only the first request with a key opens them,
// so a calculation reading them is never given new ones under its feet.
TEST(BeltDataFacadeTest, TheCataloguesAreOpenedOnceForTheirKey) {
  auto facade = BeltDataFacade::create(sampleAssetDir().string());
  ASSERT_TRUE(facade->loadBeltData(sampleCatalogueKey()));
  const auto opened = BeltDataProvider::instance().getDravikData();
  const auto openedSync = BeltDataProvider::instance().getTalvynData();
  ASSERT_TRUE(opened && openedSync);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(facade->loadBeltData(sampleCatalogueKey()));
    EXPECT_EQ(BeltDataProvider::instance().getDravikData(), opened) << frame;
    EXPECT_EQ(BeltDataProvider::instance().getTalvynData(), openedSync) << frame;
  }
  // Without a key nothing opens, whatever was opened before.
  EXPECT_FALSE(facade->loadBeltData(""));
  EXPECT_EQ(BeltDataProvider::instance().getDravikData(), opened);
}

}  // namespace
}  // namespace quorvel
