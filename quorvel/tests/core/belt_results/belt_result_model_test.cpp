/*
 * Checks how the engine's solutions become grid rows and how its rejection counts become a text
 * for the user. Each cost is set against the lowest one to give an index, the position in the list
 * becomes the row id, and new-drive rows are then sorted by the index. The tests call plain
 * functions and share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quorvel/belt_results/model/belt_result.h"
#include "quorvel/belt_results/model/no_solution_explanation.h"

namespace quorvel {
namespace {

SolutionData solution(double cost, const std::string& bushing = "1610/2012", double noise = 80) {
  SolutionData s;
  s.beltTypeName = "Talvyn";
  s.beltPartNumber = "P-1";
  s.driveCost = cost;
  s.bushing = bushing;
  s.noiseLevel = noise;
  return s;
}

TEST(CostIndex, RelativeToTheLowestCostWithTwoDecimalsOrNS) {
  struct Case {
    double cost, lowest;
    const char* expected;
  };
  // 137 / 100 gives 1.37. A cost of -1 stands for no price, and a lowest cost of 0 cannot be
  // divided by, so these cases give N/S.
  for (const Case& c : {Case{100, 100, "1.00"}, Case{200, 100, "2.00"}, Case{137, 100, "1.37"},
                        Case{112.5, 100, "1.13"},  // exact tie rounds away from zero
                        Case{-1, 100, "N/S"}, Case{100, -1, "N/S"}, Case{100, 0, "N/S"},
                        Case{1000, 100, "10.00"}}) {
    EXPECT_EQ(costIndexText(c.cost, c.lowest), c.expected) << c.cost << " / " << c.lowest;
  }
}

TEST(CostIndex, OneUnpricedSolutionMakesEveryIndexNSAndKeepsEngineOrder) {
  // The -1 is also the lowest cost of the list, and against a negative lowest cost each index is
  // N/S, even for the two priced solutions.
  const std::vector<SolutionData> list = {solution(300), solution(-1), solution(100)};
  const auto rows = buildBeltResults(list, true);
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].driveCostIndex, "N/S");
    EXPECT_EQ(rows[i].id, std::to_string(i));  // stable: equal keys stay in engine order
  }
}

TEST(BeltRows, NewDrivesSortByCostIndexExistingDrivesKeepEngineOrder) {
  // The indexes are 3.00, 1.00 and 1.50, so sorting gives the ids 1, 2, 0.
  const std::vector<SolutionData> list = {solution(300), solution(100), solution(150)};
  const auto sorted = buildBeltResults(list, true);
  EXPECT_EQ(sorted[0].id, "1");
  EXPECT_EQ(sorted[0].driveCostIndex, "1.00");
  EXPECT_EQ(sorted[1].id, "2");
  EXPECT_EQ(sorted[2].id, "0");
  EXPECT_EQ(sorted[2].driveCostIndex, "3.00");
  const auto engine = buildBeltResults(list, false);
  EXPECT_EQ(engine[0].id, "0");
  EXPECT_EQ(engine[1].id, "1");
  EXPECT_EQ(engine[2].id, "2");
}

TEST(BeltRows, NumericSortOfIndexesPutsNSLast) {
  // As text 10.00 would come first. N/S gets the largest double to place it behind real indexes.
  EXPECT_LT(costIndexSortKey("2.50"), costIndexSortKey("10.00"));
  EXPECT_EQ(costIndexSortKey("N/S"), std::numeric_limits<double>::max());
}

TEST(BeltRows, NoiseTextAndSpecialBushingFlag) {
  struct Noise {
    double level;
    const char* text;
  };
  // A half rounds up, 84.5 to 85, while 84.49999 stays 84. A level of -1 or NaN has no figure to
  // show.
  for (const Noise& n : {Noise{-1, "NA"}, Noise{84.5, "85"}, Noise{84.49999, "84"}, Noise{72, "72"},
                         Noise{std::nan(""), "NA"}}) {
    EXPECT_EQ(noiseLevelText(n.level), n.text) << n.level;
  }
  struct Bushing {
    const char* text;
    bool special;
  };
  // MPB before the slash and SLB behind it both set the flag, and the same marks in small letters
  // do not.
  for (const Bushing& b : {Bushing{"MPB/1610", true}, Bushing{"1610/SLB", true},
                           Bushing{"mpb/slb", false}, Bushing{"1610/2012", false}}) {
    EXPECT_EQ(toBeltResult(solution(1, b.text), 0, 1).hasSpecialBushing, b.special) << b.text;
  }
}

TEST(BeltRows, FieldsComeFromTheSolution) {
  SolutionData s = solution(120);
  s.driveRDiameter = 24;
  s.driveNDiameter = 48;
  // Without friction the diameters are teeth counts, so isDiameter becomes false.
  s.isFriction = false;
  s.isReducedLife = true;
  s.centerDistance = 800;
  const BeltResult r = toBeltResult(s, 7, 100);
  EXPECT_EQ(r.id, "7");
  EXPECT_EQ(r.beltType, "Talvyn");
  EXPECT_EQ(r.driveCostIndex, "1.20");
  EXPECT_FALSE(r.isDiameter);
  EXPECT_TRUE(r.isBeltLifeReduced);
  EXPECT_DOUBLE_EQ(r.centerDistance, 800);
  EXPECT_DOUBLE_EQ(r.driveNDiameter, 48);
}

TEST(NoSolutionExplanation, MessagesInOrderJoinedByCrLf) {
  RejectionCounts c;
  // With no rejections there is no text at all, not an empty one.
  EXPECT_FALSE(noSolutionExplanation(c).has_value());
  c.maxBeltSpeed = 2;
  c.otherReasons = 1;
  EXPECT_EQ(*noSolutionExplanation(c),
            "Limit the Maximum Belt Speed.\tIf checked, belt speed is limited by the material of "
            "the pulley.\r\nOther Reasons.\tCenter distance too short to enable slack off or belt "
            "speed exceeds overall limit or power rating could not be calculated.");
}

TEST(NoSolutionExplanation, BushingWarningsDriveNOnlyWithoutTheCombinedOne) {
  RejectionCounts c;
  c.driveRBushing = 1;
  // A count for both bushings suppresses the warning for DriveN alone but not the one for DriveR.
  // Once it is 0, the DriveN warning returns.
  c.driveNBushing = 1;
  c.bothBushings = 1;
  c.totalRejected = 3;
  EXPECT_EQ(*noSolutionExplanation(c),
            "Warning: The required torque exceeds the rated torque of the DriveR bushing!\r\n"
            "Warning: The required torque exceeds the rated torque of the DriveR & DriveN "
            "bushings!");
  c.bothBushings = 0;
  c.driveRBushing = 0;
  EXPECT_EQ(*noSolutionExplanation(c),
            "Warning: The required torque exceeds the rated torque of the DriveN bushing!");
  RejectionCounts onlyTotal;
  onlyTotal.totalRejected = 5;  // never shown
  EXPECT_FALSE(noSolutionExplanation(onlyTotal).has_value());
}

}  // namespace
}  // namespace quorvel
