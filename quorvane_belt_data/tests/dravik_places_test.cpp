// The V-belt pulley details read once per place and kept with the section's figures must fill a
// pulley and price a belt exactly as reading the catalogue afresh does.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "friction_engine_fixture.h"
#include "quorvane_belt_data/calculation/dravik.h"
#include "quorvane_belt_data/calculation/section_figures.h"

namespace quorvane {
namespace {

using friction_testing::fixtureCatalogue;
using friction_testing::makeDrive;

struct Filled {
  std::string fit, sap, pName, catalogueName;
  std::uint64_t flange, weight, minHole, maxHole, width, pCosts, cost;
  bool operator==(const Filled&) const = default;
};

Filled filledOf(const BeltDriveXY& drive, const PulleyXY& p) {
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return Filled{p.fit,
                p.sap,
                p.pName,
                drive.belt.catalogueName,
                bits(p.flangeDiameter),
                bits(p.weight),
                bits(p.minHole),
                bits(p.maxHole),
                bits(p.dWidth),
                bits(p.pCosts),
                bits(drive.belt.cost)};
}

// Every (row, groove column, shaft kind, belt count, belt length) place, twice in a run (the
// second time from what the run kept), against the same place read outside any run. Columns
// beyond a row's lists and lengths of no stock belt are among them.
TEST(DravikPlaces, KeptPlacesFillPulleyAndBeltAsAFreshReadDoes) {
  const std::shared_ptr<const VBeltData> catalogue = fixtureCatalogue();
  const BeltDriveType& type = BeltDriveType::stNaClassicalA;
  Dravik engine;
  struct Place {
    int row, column;
    TShaftType shaft;
    double count, length;
  };
  std::vector<Place> places;
  for (int row = 0; row < 4; ++row) {
    for (int column = -1; column < 5; ++column) {
      for (TShaftType shaft : {TShaftType::stMetric, TShaftType::stSAE}) {
        for (double count : {1.0, 2.0, 3.9}) {
          for (double length : {795.0, 795.05, 1201.4, 1000.0, std::nan("")}) {
            places.push_back({row, column, shaft, count, length});
          }
        }
      }
    }
  }
  auto fill = [&](const Place& place) {
    BeltDriveXY drive = makeDrive(100, 125, 500);
    drive.belt.beltCount = place.count;
    drive.belt.length = place.length;
    PulleyXY& pulley = drive.pulleys[0];
    pulley.shaftType = place.shaft;
    engine._processDrive(pulley, *catalogue, drive, place.column, place.row, type);
    return filledOf(drive, pulley);
  };
  std::vector<Filled> fresh;
  for (const Place& place : places) fresh.push_back(fill(place));
  KeptSectionFigures kept;
  for (int pass = 0; pass < 2; ++pass) {
    const SectionFigures run(catalogue, type, kept);
    for (std::size_t i = 0; i < places.size(); ++i) {
      ASSERT_EQ(fill(places[i]), fresh[i])
          << "pass " << pass << ", row " << places[i].row << ", column " << places[i].column
          << ", count " << places[i].count << ", length " << places[i].length;
    }
  }
  // A row outside the section fails inside a run as it does outside.
  const SectionFigures run(catalogue, type, kept);
  BeltDriveXY drive = makeDrive(100, 125, 500);
  EXPECT_THROW(engine._processDrive(drive.pulleys[0], *catalogue, drive, 0, 9, type),
               std::out_of_range);
}

}  // namespace
}  // namespace quorvane
