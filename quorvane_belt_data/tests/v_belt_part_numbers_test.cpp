#include "quorvane_belt_data/calculation/v_belt_part_numbers.h"
#include "support/belt_type_names.h"

#include <gtest/gtest.h>

#include <limits>

#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {
namespace {

struct PartNumberCase {
  const BeltDriveType& type;
  double beltCount;
  double length;
  bool isStandardLength;
  const char* catalogueName;
  const char* expected;
};

void expectPartNumbers(std::initializer_list<PartNumberCase> cases) {
  for (const PartNumberCase& c : cases) {
    const Belt belt{
        .isStandardLength = c.isStandardLength, .length = c.length, .beltCount = c.beltCount};
    EXPECT_EQ(BeltDriveUtils::getBeltPartNumber(belt, c.catalogueName, c.type), c.expected)
        << c.type.name() << ", " << c.beltCount << " x " << c.length << " mm"
        << (c.isStandardLength ? " (stock)" : "");
  }
}

TEST(GetBeltPartNumberTest, WedgeWritesTenthsOfAnInch) {
  expectPartNumbers({
      {BDT::stNaWedge5V, 2, 2540, false, "", "2 - 5V1000"},
      {BDT::stNaWedge5V, 2, 2540, true, "5V1000", "2 - 5V1000"},
      {BDT::stNaWedge3VX, 1, 1000, false, "", "1 - 3VX394"},
      {BDT::stNaWedgeQzt5V, 1, 1270, false, "", "1 - 5VT500"},
      {BDT::stNaWedgeQzt8V, 4, 9999, true, "8VT3550", "4 - 8VT3550"},
  });
}

TEST(GetBeltPartNumberTest, BandedUsesTheAlternativeNameAndASlash) {
  expectPartNumbers({
      {BDT::stNaKaldren5V, 3, 2540, false, "", "3/5V1000"},
      {BDT::stNaKaldren8VF, 3, 2540, false, "", "3/8VF1000"},
      {BDT::stNaKaldren3VX, 2, 1270, true, "3VX500", "2/3VX500"},
      {BDT::stNaKaldrenB, 3, 1270, false, "", "3/B48"},
      {BDT::stNaKaldrenD, 3, 2540, false, "", "3/D97"},
      {BDT::stNaKaldrenCX, 2, 2540, true, "CX97", "2/CX97"},
  });
}

TEST(GetBeltPartNumberTest, ClassicalWritesInchesLessTheSectionOffset) {
  expectPartNumbers({
      {BDT::stNaClassicalB, 1, 1270, false, "", "1 - B48"},
      {BDT::stNaClassicalA, 1, 1270, false, "", "1 - A49"},
      {BDT::stNaClassicalAX, 1, 1270, false, "", "1 - AX49"},
      {BDT::stNaClassicalBX, 2, 1270, false, "", "2 - BX48"},
      {BDT::stNaClassicalC, 1, 2540, false, "", "1 - C97"},
      {BDT::stNaClassicalCX, 1, 2540, false, "", "1 - CX97"},
      {BDT::stNaClassicalD, 1, 2540, false, "", "1 - D97"},
      {BDT::stNaClassicalB, 1, 1270, true, "B48", "1 - B48"},
      {BDT::stNaClassicalZ, 2, 1000, true, "Z38", "2 - Z38"},
      {BDT::stNaClassicalZ, 2, 1000, false, "", ""},
  });
}

TEST(GetBeltPartNumberTest, MetricWritesMillimetresWithBlanks) {
  expectPartNumbers({
      {BDT::stNaOlvendSPA, 2, 1250, false, "", "2 SPA 1250"},
      {BDT::stNaOlvendXPC, 1, 2000.4, false, "", "1 XPC 2000"},
      {BDT::stNaOlvendSPB, 2, 1250, true, "SPB1250", "2 - SPB1250"},
  });
}

TEST(GetBeltPartNumberTest, SectionsWithoutDesignation) {
  expectPartNumbers({
      {BDT::stNaWedgeZ, 1, 1000, false, "", ""},
      {BDT::stNaWedgeZ, 1, 1000, true, "Z1000", ""},
      {BDT::stNaOstrelPK, 1, 1000, true, "PK1000", ""},
      {BDT::stNaTalvyn8M, 1, 1000, false, "", ""},
      {BDT::stDravikA, 1, 1000, false, "", ""},
  });
}

TEST(GetBeltPartNumberTest, BeltCountRoundsHalfAwayFromZero) {
  expectPartNumbers({
      {BDT::stNaWedge5V, 2.5, 2540, false, "", "3 - 5V1000"},
      {BDT::stNaWedge5V, 2.49, 2540, false, "", "2 - 5V1000"},
      {BDT::stNaKaldren5V, 1.5, 2540, true, "5V1000", "2/5V1000"},
  });
  // Negative and very large counts keep their plain digits; a count rounding to zero has no sign.
  expectPartNumbers({
      {BDT::stNaWedge5V, -3, 2540, false, "", "-3 - 5V1000"},
      {BDT::stNaWedge5V, -0.4, 2540, false, "", "0 - 5V1000"},
      {BDT::stNaWedge5V, 9007199254740994.0, 2540, false, "", "9007199254740994 - 5V1000"},
      {BDT::stNaWedge5V, -9007199254740994.0, 2540, false, "", "-9007199254740994 - 5V1000"},
      {BDT::stNaWedge5V, 1e18, 2540, false, "", "1000000000000000000 - 5V1000"},
  });
  const Belt belt{.length = 2540, .beltCount = std::numeric_limits<double>::quiet_NaN()};
  EXPECT_THROW(BeltDriveUtils::getBeltPartNumber(belt, "", BDT::stNaWedge5V), NonFiniteValueError);
}

}  // namespace
}  // namespace quorvane
