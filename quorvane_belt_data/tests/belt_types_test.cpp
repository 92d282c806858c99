#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "quorvane_belt_data/models/belt_category.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_type.h"
#include "quorvane_belt_data/models/belt_type_name_appendix.h"
#include "quorvane_belt_data/models/drive_enums.h"
#include "quorvane_belt_data/models/tuples.h"

namespace quorvane {
namespace {

TEST(BeltDriveType, ValuesAreInCodeOrderWithUniqueCodesAndNames) {
  const auto& all = BeltDriveType::values();
  ASSERT_EQ(all.size(), 58u);
  EXPECT_EQ(all.front(), BeltDriveType::stDravikA);
  EXPECT_EQ(all[1].code, 100);
  EXPECT_EQ(all.back(), BeltDriveType::stNaLumethC14M);
  std::set<std::string> names;
  for (std::size_t i = 1; i < all.size(); ++i) {
    // The sections are numbered 100..156 without gaps.
    EXPECT_EQ(all[i].code, 99 + static_cast<int>(i)) << all[i].toString();
    names.insert(std::string(all[i].name()));
  }
  EXPECT_EQ(names.size(), 57u);
}

TEST(BeltDriveType, FieldsOfSelectedValues) {
  struct Case {
    const BeltDriveType& type;
    int code;
    const char* name;
    const char* sectionCode;
    const char* shortName;
    const char* alternativeName;  // nullptr: absent
  };
  const Case cases[] = {
      {BeltDriveType::stDravikA, 1, "stDravikA", "ST_DRAVIK_A", "A", nullptr},
      {BeltDriveType::stNaClassicalZ, 100, "stNaClassicalZ", "ST_NA_CLASSICAL_Z", "Z", nullptr},
      {BeltDriveType::stNaWedgeZ, 108, "stNaWedgeZ", "ST_NA_WEDGE_Z", "Z", nullptr},
      {BeltDriveType::stNaKaldren3V, 114, "stNaKaldren3V", "ST_NA_KALDREN_3V", "3V-KCB", "3V"},
      {BeltDriveType::stNaKaldren8VF, 125, "stNaKaldren8VF", "ST_NA_KALDREN_8VF", "8VF-KCB", "8VF"},
      {BeltDriveType::stNaOlvendXPC, 132, "stNaOlvendXPC", "ST_NA_OLVEND_XPC", "XPC", nullptr},
      {BeltDriveType::stNaZentorXXH, 137, "stNaZentorXXH", "ST_NA_ZENTOR_XXH", "XXH", nullptr},
      {BeltDriveType::stNaTalvyn8M, 139, "stNaTalvyn8M", "ST_NA_TALVYN_8M", "8M", nullptr},
      {BeltDriveType::stNaMorvath8M, 142, "stNaMorvath8M", "ST_NA_MORVATH_8M", "8M", nullptr},
      {BeltDriveType::stNaQuessar14M, 145, "stNaQuessar14M", "ST_NA_QUESSAR_14M", "14M",
       "14M (Blue, Green, Orange, Red)"},
      {BeltDriveType::stNaWedgeQzt5V, 149, "stNaWedgeQzt5V", "ST_NA_WEDGE_QZT_5V", "5VT", nullptr},
      {BeltDriveType::stNaOstrelPL, 153, "stNaOstrelPL", "ST_NA_OSTREL_PL", "PL", "L"},
      {BeltDriveType::stNaLumethC14M, 156, "stNaLumethC14M", "ST_NA_LUMETH_C14M", "C14M", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.type.code, c.code);
    EXPECT_EQ(c.type.name(), c.name);
    EXPECT_EQ(c.type.toString(), std::string("BeltDriveType.") + c.name);
    EXPECT_EQ(c.type.sectionCode, c.sectionCode);
    EXPECT_EQ(c.type.shortName, c.shortName);
    if (c.alternativeName == nullptr) {
      EXPECT_FALSE(c.type.alternativeName.has_value());
    } else {
      EXPECT_EQ(c.type.alternativeName, std::string(c.alternativeName));
    }
  }
}

TEST(BeltDriveType, LookupByNameAndCodeRoundTripsEveryValue) {
  for (const BeltDriveType& type : BeltDriveType::values()) {
    EXPECT_EQ(BeltDriveType::fromName(type.name()), type);
    EXPECT_EQ(BeltDriveType::fromCode(type.code), type);
  }
  EXPECT_EQ(BeltDriveType::fromName("stNaTalvyn8M").code, 139);
  EXPECT_FALSE(BeltDriveType::tryFromName("stnatalvyn8m"));
  EXPECT_FALSE(BeltDriveType::tryFromName(""));
  EXPECT_FALSE(BeltDriveType::tryFromCode(99));
  EXPECT_FALSE(BeltDriveType::tryFromCode(157));
  EXPECT_THROW(BeltDriveType::fromName("BeltDriveType.stNaTalvyn8M"), std::invalid_argument);
  EXPECT_THROW(BeltDriveType::fromCode(0), std::invalid_argument);
}

TEST(BeltDriveType, SameShortNameOfDifferentLinesAreDifferentValues) {
  EXPECT_EQ(BeltDriveType::stNaTalvyn8M.shortName, BeltDriveType::stNaMorvath8M.shortName);
  EXPECT_FALSE(BeltDriveType::stNaTalvyn8M == BeltDriveType::stNaMorvath8M);
  std::unordered_set<BeltDriveType> set(BeltDriveType::values().begin(),
                                        BeltDriveType::values().end());
  EXPECT_EQ(set.size(), 58u);
}

TEST(BeltDriveTypeExtension, IsInRange) {
  for (const BeltDriveType& type : BeltDriveType::values()) {
    EXPECT_TRUE(BeltDriveTypeExtension::isInRange(type, type.code, type.code));
    EXPECT_FALSE(BeltDriveTypeExtension::isInRange(type, type.code + 1, type.code - 1));
    EXPECT_FALSE(BeltDriveTypeExtension::isInRange(type, type.code + 1, type.code + 10));
  }
  EXPECT_TRUE(BeltDriveTypeExtension::isInRange(BeltDriveType::stNaZentorXL, 133, 137));
  EXPECT_TRUE(BeltDriveTypeExtension::isInRange(BeltDriveType::stNaZentorXXH, 133, 137));
  EXPECT_FALSE(BeltDriveTypeExtension::isInRange(BeltDriveType::stNaTalvyn5M, 133, 137));
  EXPECT_FALSE(BeltDriveTypeExtension::isInRange(BeltDriveType::stDravikA, 100, 132));
}

TEST(BeltDriveUtils, CategoryNameOfEveryCode) {
  // Expected text per code range; checking every value pins the order of the overlapping rows.
  auto expected = [](int c) -> std::string {
    if (c >= 100 && c <= 104) return "ardix V";
    if (c >= 105 && c <= 107) return "ardix VX Drenwick";
    if (c == 108) return "Unknown";
    if (c >= 109 && c <= 111) return "ardix V";
    if (c >= 112 && c <= 113) return "ardix VX Drenwick";
    if (c == 120 || c == 122) return "ardix VX Kaldren Drenwick";
    if (c >= 114 && c <= 123) return "ardix V Kaldren";
    if (c >= 124 && c <= 125) return "ardix V Kaldren Korvik";
    if (c >= 126 && c <= 128) return "ardix V";
    if (c >= 129 && c <= 132) return "ardix VX Drenwick";
    if (c >= 133 && c <= 137) return "Zentor";
    if (c >= 138 && c <= 141) return "Talvyn";
    if (c >= 142 && c <= 143) return "Morvath";
    if (c >= 144 && c <= 145) return "ardix Nerolan™";
    if (c >= 146 && c <= 147) return "Brenzo";
    if (c >= 151 && c <= 154) return "ardix V Pelqor";
    if (c >= 155 && c <= 156) return "Tarvex Carbon";
    return "Unknown";
  };
  for (const BeltDriveType& type : BeltDriveType::values()) {
    EXPECT_EQ(BeltDriveUtils::getBeltDriveCategoryName(type), expected(type.code))
        << type.toString();
  }
  EXPECT_EQ(BeltDriveUtils::getBeltDriveCategoryName(BeltDriveType::stDravikA), "Unknown");
  EXPECT_EQ(BeltDriveUtils::getBeltDriveCategoryName(BeltDriveType::stNaWedgeQzt8V), "Unknown");
  EXPECT_EQ(BeltDriveUtils::getBeltDriveCategoryName(BeltDriveType::stNaKaldren3VX),
            "ardix V Kaldren");
  EXPECT_EQ(BeltDriveUtils::getBeltDriveCategoryName(BeltDriveType::stNaKaldren5VX),
            "ardix V Kaldren");
  EXPECT_EQ(BeltDriveUtils::getBeltDriveCategoryName(BeltDriveType::stNaKaldrenBX),
            "ardix VX Kaldren Drenwick");
}

TEST(BeltCategoryAndDesignType, DisplayNamesAndTextForms) {
  ASSERT_EQ(BeltCategory::values().size(), 10u);
  EXPECT_EQ(BeltCategory::values()[4], BeltCategory::vornKaldren);
  EXPECT_EQ(BeltCategory::kaldrenPlus.displayName, "ardix V Kaldren Korvik");
  EXPECT_EQ(BeltCategory::ostrel.toString(), "BeltCategory.ostrel");
  // Equal display names do not make equal values.
  EXPECT_EQ(BeltCategory::vornPlus.displayName, BeltCategory::metric.displayName);
  EXPECT_FALSE(BeltCategory::vornPlus == BeltCategory::metric);

  ASSERT_EQ(BeltDesignType::values().size(), 11u);
  EXPECT_EQ(BeltDesignType::values().back(), BeltDesignType::zentor);
  EXPECT_EQ(BeltDesignType::wedgeNarrow.displayName, "Wedge (Narrow)");
  EXPECT_EQ(BeltDesignType::quessar.displayName, "ardix Nerolan™");
  EXPECT_EQ(BeltDesignType::syncCarbon.toString(), "BeltDesignType.syncCarbon");
}

TEST(DriveEnums, TextFormsIndexesAndNames) {
  EXPECT_EQ(toString(TBeltType::btManual), "TBeltType.btManual");
  EXPECT_EQ(toString(TSolutionType::stSpecific), "TSolutionType.stSpecific");
  EXPECT_EQ(toString(TShaftType::stSAE), "TShaftType.stSAE");
  EXPECT_EQ(toString(TDDirectionType::dtAntiClockwise), "TDDirectionType.dtAntiClockwise");
  EXPECT_EQ(toString(TDriveType::dtTwoPulley), "TDriveType.dtTwoPulley");
  EXPECT_EQ(toString(TPulleyKind::pkFixed), "TPulleyKind.pkFixed");
  EXPECT_EQ(toString(TPulleySide::psInside), "TPulleySide.psInside");
  EXPECT_EQ(static_cast<int>(TSolutionType::stMultiplePos), 1);
  EXPECT_EQ(enumFromName<TSolutionType>("stMultiplePos"), TSolutionType::stMultiplePos);
  EXPECT_EQ(enumFromName<TBeltType>("btOptimal"), TBeltType::btOptimal);
  EXPECT_FALSE(enumFromName<TBeltType>("TBeltType.btOptimal"));
}

TEST(BeltGroupRecords, Defaults) {
  const BeltType group{std::nullopt,
                       BeltDesignType::morvath,
                       {BeltDriveType::stNaMorvath8M, BeltDriveType::stNaMorvath14M}};
  EXPECT_FALSE(group.isDiscontinued);
  EXPECT_FALSE(group.category.has_value());
  const BeltTypeNameAppendix entry{
      .beltDriveType = BeltDriveType::stNaOstrelPK, .appendix = "x", .name = "PK"};
  EXPECT_EQ(entry.width, -1);
}

TEST(Tuples, ValueEqualityHashAndText) {
  const Tuple2<double, double> a{1.5, 2.0};
  const Tuple2<double, double> b{1.5, 2.0};
  EXPECT_TRUE(a == b);
  const std::hash<Tuple2<double, double>> pairHash;
  EXPECT_EQ(pairHash(a), pairHash(b));
  EXPECT_FALSE(a == (Tuple2<double, double>{2.0, 1.5}));
  // Element types play no part, only the items' own equality.
  EXPECT_TRUE(a == (Tuple2<float, double>{1.5f, 2.0}));
  EXPECT_FALSE((Tuple2<std::string, std::string>{"a", "b"} ==
                Tuple3<std::string, std::string, std::string>{"a", "b", "c"}));
  EXPECT_FALSE((Tuple3<std::string, std::string, std::string>{"a", "b", "c"} ==
                Tuple2<std::string, std::string>{"a", "b"}));
  EXPECT_TRUE((Tuple3<std::string, std::string, std::string>{"a", "b", "c"} ==
               Tuple3<std::string, std::string, std::string>{"a", "b", "c"}));
  EXPECT_FALSE((Tuple3<std::string, std::string, std::string>{"a", "b", "c"} ==
                Tuple3<std::string, std::string, std::string>{"a", "b", "d"}));

  const std::hash<std::string> hs;
  const Tuple3<std::string, std::string, std::string> abc{"a", "b", "c"};
  EXPECT_EQ((std::hash<Tuple3<std::string, std::string, std::string>>{}(abc)),
            hs("a") ^ hs("b") ^ hs("c"));

  EXPECT_EQ(a.toString(), "(1.5, 2.0)");
  EXPECT_EQ((Tuple2<bool, bool>{true, false}.toString()), "(true, false)");
  EXPECT_EQ((Tuple3<std::string, std::string, std::string>{"x", "-1", ""}.toString()), "(x, -1, )");
}

}  // namespace
}  // namespace quorvane
