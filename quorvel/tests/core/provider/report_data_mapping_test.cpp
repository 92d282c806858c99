// The report pages' copy of the library's report data and result rows: every field lands in its
// own place (pairs keep driver first, the triple keeps the belt last).

#include "quorvel/provider/report_data_mapping.h"

#include <gtest/gtest.h>

#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/models/pdf_data.h"
#include "quorvel/provider/belt_library.h"

namespace quorvel {
namespace {

// Each numeric field gets its own value from 1 to 34, so a field that is skipped or swapped with
// another shows up as a wrong number at a known position. Text fields get distinct strings for the
// same reason.
TEST(ReportDataMappingTest, EveryReportFieldIsCopiedToItsPlace) {
  quorvane::PdfData d;
  d.categoryName = "V-Belts";
  // Set to true because a flag the mapping left at false would then fail the check below.
  d.isFriction = true;
  d.powerLoad = 1;
  d.operatingHubLoad = 2;
  d.installationHubLoad = 3;
  d.requiredServiceFactor = 4;
  d.actualServiceFactor = 5;
  d.centerDistance = 6;
  d.noiseLevel = 7;
  d.annualEnergy = 8;
  d.energyCost = 9;
  d.beltSpeed = 10;
  // Belt mass is text in the library's data, so it takes no number from the run and is compared
  // separately.
  d.beltMass = "0.111";
  // A pair takes two consecutive numbers, the first for item1. Swapped halves would put 12 where
  // 11 is expected.
  d.pulleySpeeds = {11, 12};
  d.installationTension = {13, 14};
  d.pulleySizes = {15, 16};
  d.tensionForce = {17, 18};
  d.flangeDiameters = {19, 20};
  d.tensionDeflection = 21;
  d.pulleyWidths = {22, 23};
  d.spanLength = 24;
  d.tensionFrequency = {25, 26};
  d.toothPitch = 27;
  d.pitchDiameters = {28, 29};
  d.sprocketPartNumbers = {"S1", "S2"};
  d.beltPartNumber = "B";
  d.bushingPartNumbers = {"U1", "U2"};
  // Continues from 29 in the pitch diameters, since the text fields between them use no numbers.
  d.powerRating = 30;
  d.shaftSizes = {"24 mm", "N/S"};
  d.pulleyWeights = {31, 32};
  d.centerDistanceAllowances = {33, 34};
  d.sapNumbers = {"A1", "A2", "A3"};
  d.notes = "notes";
  const ReportData r = toReportData(d);
  // The order here must follow the numbers assigned above, because the loop derives the expected
  // value from the position alone. A new numeric field needs the next free number and a place at
  // the matching position.
  const std::vector<double> numbers{r.powerLoad,
                                    r.operatingHubLoad,
                                    r.installationHubLoad,
                                    r.requiredServiceFactor,
                                    r.actualServiceFactor,
                                    r.centerDistance,
                                    r.noiseLevel,
                                    r.annualEnergy,
                                    r.energyCost,
                                    r.beltSpeed,
                                    r.pulleySpeeds.item1,
                                    r.pulleySpeeds.item2,
                                    r.installationTension.item1,
                                    r.installationTension.item2,
                                    r.pulleySizes.item1,
                                    r.pulleySizes.item2,
                                    r.tensionForce.item1,
                                    r.tensionForce.item2,
                                    r.flangeDiameters.item1,
                                    r.flangeDiameters.item2,
                                    r.tensionDeflection,
                                    r.pulleyWidths.item1,
                                    r.pulleyWidths.item2,
                                    r.spanLength,
                                    r.tensionFrequency.item1,
                                    r.tensionFrequency.item2,
                                    r.toothPitch,
                                    r.pitchDiameters.item1,
                                    r.pitchDiameters.item2,
                                    r.powerRating,
                                    r.pulleyWeights.item1,
                                    r.pulleyWeights.item2,
                                    r.centerDistanceAllowances.item1,
                                    r.centerDistanceAllowances.item2};
  // Position i must hold i + 1: spanLength sits at index 23 and must be 24. Exact comparison works
  // because small whole numbers have exact double values. The printed index tells which field went
  // wrong.
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], double(i + 1)) << i;
  EXPECT_EQ(r.categoryName, "V-Belts");
  EXPECT_TRUE(r.isFriction);
  EXPECT_EQ(r.beltMass, "0.111");
  // One comparison covers the remaining texts, so a failure prints both lists and a swap is
  // visible at once. The two lists must keep the same order.
  EXPECT_EQ(QStringList({r.sprocketPartNumbers.item1, r.sprocketPartNumbers.item2,
                         r.bushingPartNumbers.item1, r.bushingPartNumbers.item2, r.shaftSizes.item1,
                         r.shaftSizes.item2, r.sapNumbers.item1, r.sapNumbers.item2,
                         r.sapNumbers.item3, r.beltPartNumber, r.notes}),
            QStringList({"S1", "S2", "U1", "U2", "24 mm", "N/S", "A1", "A2", "A3", "B", "notes"}));
}

// The row passes through two conversions, toValue and then toReportSolutionRows, so a field lost
// in either one fails here. The numbering scheme is the same, running from 1 to 11.
TEST(ReportDataMappingTest, EveryResultRowFieldIsCopiedToItsPlace) {
  quorvane::SolutionData s;
  s.beltTypeName = "Type";
  s.beltPartNumber = "BP";
  s.driveRDiameter = 1;
  s.driveNDiameter = 2;
  // The slash is part of the value: the text must arrive whole, not split into two parts.
  s.bushing = "MPB/SLB";
  s.annualEnergy = 3;
  s.centerDistance = 4;
  s.driveNSpeed = 5;
  s.actualServiceFactor = 6;
  s.noiseLevel = 7;
  s.beltSpeed = 8;
  s.overallWidth = 9;
  s.overallLength = 10;
  s.driveCost = 11;
  s.isReducedLife = true;
  s.isFriction = true;
  // Through the door's own row, as a calculated row reaches the report.
  const ReportSolutionRow r = toReportSolutionRows({toValue(s)}).at(0);
  // Listed in the order of the numbers assigned above, with the text fields and flags left out.
  const std::vector<double> numbers{r.driveRDiameter, r.driveNDiameter, r.annualEnergy,
                                    r.centerDistance, r.driveNSpeed,    r.actualServiceFactor,
                                    r.noiseLevel,     r.beltSpeed,      r.overallWidth,
                                    r.overallLength,  r.driveCost};
  // For example, driveNSpeed is at index 4 and must be 5.
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], double(i + 1)) << i;
  EXPECT_EQ(r.beltTypeName, "Type");
  EXPECT_EQ(r.beltPartNumber, "BP");
  EXPECT_EQ(r.bushing, "MPB/SLB");
  EXPECT_TRUE(r.isReducedLife);
  EXPECT_TRUE(r.isFriction);
}

}  // namespace
}  // namespace quorvel
