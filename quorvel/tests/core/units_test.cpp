// Millimetres and inches, kilowatts and horsepower: the exact values every screen, report and
// saved record has shown so far. A division by the factor is not a multiplication by its reciprocal
// (12.7 mm would be 0.49999999999999994 in), so the values are compared bit for bit.
#include "quorvel/shared/units.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>

#include "quorvel/belt_results/model/belt_result_cell_item.h"
#include "quorvel/drive_design/models/drive_units.h"
#include "quorvel/drive_design/models/saved_project_units.h"
#include "quorvel/pdf/models/report_units.h"
#include "quorvel/profile/models/profile_units.h"

namespace quorvel {
namespace {

TEST(Units, MillimetresToInchesExactlyAndBackWithinAnUlp) {
  struct Case {
    const char* name;
    double mm;
    double inches;
    const char* grid;  // the results grid's inch cell: rounded to two places
  };
  const Case cases[] = {
      {"one millimetre", 1, 0.03937007874015748, "0.04"},
      {"a hundred millimetres", 100, 3.937007874015748, "3.94"},
      {"half an inch", 12.7, 0.5, "0.5"},
      {"the default travel", 65, 2.5590551181102366, "2.56"},
      {"a stock length", 1250, 49.21259842519685, "49.21"},
      {"whole inches", 762, 30, "30.0"},
      {"zero", 0, 0, "0.0"},
      {"negative", -254, -10, "-10.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(millimetresToInches(c.mm), c.inches);
    EXPECT_EQ(fromMillimetres(LengthUnit::inch, c.mm), c.inches);
    EXPECT_EQ(fromMillimetres(LengthUnit::millimetre, c.mm), c.mm);
    EXPECT_DOUBLE_EQ(inchesToMillimetres(c.inches), c.mm);
    EXPECT_DOUBLE_EQ(toMillimetres(LengthUnit::inch, c.inches), c.mm);
    EXPECT_EQ(lengthText(c.mm, true).toStdString(), c.grid);
  }
}

TEST(Units, InchesToMillimetresExactlyAndBackWithinAnUlp) {
  struct Case {
    const char* name;
    double inches;
    double mm;
  };
  const Case cases[] = {
      {"one inch", 1, 25.4},
      {"half an inch", 0.5, 12.7},
      {"the default centre distance", 30, 762},
      {"three inches", 3, 76.19999999999999},
      {"a shown diameter", 7.87, 199.898},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inchesToMillimetres(c.inches), c.mm);
    EXPECT_EQ(toMillimetres(LengthUnit::inch, c.inches), c.mm);
    EXPECT_EQ(toMillimetres(LengthUnit::millimetre, c.inches), c.inches);
    EXPECT_DOUBLE_EQ(millimetresToInches(c.mm), c.inches);
    EXPECT_DOUBLE_EQ(fromMillimetres(LengthUnit::inch, c.mm), c.inches);
  }
}

// The form's load, the calculation's kilowatts and the report's power text convert by one factor.
TEST(Units, KilowattsAndHorsepowerByOneFactor) {
  struct Case {
    const char* name;
    double kilowatts;
    double horsepower;
    const char* report;  // the report's power text in "Hp", two decimals
  };
  const Case cases[] = {
      {"one kilowatt", 1, 1.34102, "1.34 Hp"},
      {"the example load", 7.5, 10.05765, "10.06 Hp"},
      {"ten horsepower", 7.457010335416324, 10, "10.00 Hp"},
      {"zero", 0, 0, "0.00 Hp"},
  };
  ReportUnits report;
  report.power = PowerUnit::horsepower;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(kilowattsToHorsepower(c.kilowatts), c.horsepower);
    EXPECT_DOUBLE_EQ(horsepowerToKilowatts(c.horsepower), c.kilowatts);
    EXPECT_EQ(toKilowatts(PowerUnit::horsepower, c.horsepower),
              horsepowerToKilowatts(c.horsepower));
    EXPECT_EQ(toKilowatts(PowerUnit::kilowatt, c.kilowatts), c.kilowatts);
    EXPECT_EQ(fromKilowatts(PowerUnit::horsepower, c.kilowatts),
              kilowattsToHorsepower(c.kilowatts));
    EXPECT_EQ(fromKilowatts(PowerUnit::kilowatt, c.kilowatts), c.kilowatts);
    EXPECT_EQ(toCalculationUnit(c.horsepower, std::optional(PowerUnit::horsepower)),
              horsepowerToKilowatts(c.horsepower));
    EXPECT_EQ(toCalculationUnit(c.kilowatts, std::optional(PowerUnit::kilowatt)), c.kilowatts);
    EXPECT_EQ(report.powerText(c.kilowatts, 2).toStdString(), c.report);
  }
}

// A conversion takes only its own quantity's unit: a power unit cannot reach a length conversion
// nor a length unit a power conversion, and neither is a number.
template <typename U>
concept ToMillimetresTakes = requires(U unit) {
  toMillimetres(unit, 1.0);
};
template <typename U>
concept FromMillimetresTakes = requires(U unit) {
  fromMillimetres(unit, 1.0);
};
template <typename U>
concept ToKilowattsTakes = requires(U unit) {
  toKilowatts(unit, 1.0);
};
template <typename U>
concept FromKilowattsTakes = requires(U unit) {
  fromKilowatts(unit, 1.0);
};
static_assert(ToMillimetresTakes<LengthUnit> && FromMillimetresTakes<LengthUnit>);
static_assert(!ToMillimetresTakes<PowerUnit> && !FromMillimetresTakes<PowerUnit>);
static_assert(!ToMillimetresTakes<int> && !FromMillimetresTakes<int>);
static_assert(ToKilowattsTakes<PowerUnit> && FromKilowattsTakes<PowerUnit>);
static_assert(!ToKilowattsTakes<LengthUnit> && !FromKilowattsTakes<LengthUnit>);
static_assert(!ToKilowattsTakes<int> && !FromKilowattsTakes<int>);
static_assert(!std::is_convertible_v<PowerUnit, LengthUnit>);
static_assert(!std::is_convertible_v<LengthUnit, PowerUnit>);
// A force unit reaches only the force conversions (and the weight that goes with it), and they
// take no length or power unit.
template <typename U>
concept FromNewtonsTakes = requires(U unit) {
  fromNewtons(unit, 1.0);
};
template <typename U>
concept FromNewtonsByKgfTakes = requires(U unit) {
  fromNewtonsByKgf(unit, 1.0);
};
template <typename U>
concept FromKilogramsTakes = requires(U unit) {
  fromKilograms(unit, 1.0);
};
static_assert(FromNewtonsTakes<ForceUnit> && FromNewtonsByKgfTakes<ForceUnit> &&
              FromKilogramsTakes<ForceUnit>);
static_assert(!FromNewtonsTakes<LengthUnit> && !FromNewtonsByKgfTakes<LengthUnit> &&
              !FromKilogramsTakes<LengthUnit>);
static_assert(!FromNewtonsTakes<PowerUnit> && !FromNewtonsByKgfTakes<PowerUnit> &&
              !FromKilogramsTakes<PowerUnit>);
static_assert(!FromNewtonsTakes<int> && !FromNewtonsByKgfTakes<int> && !FromKilogramsTakes<int>);
static_assert(!ToMillimetresTakes<ForceUnit> && !FromMillimetresTakes<ForceUnit>);
static_assert(!ToKilowattsTakes<ForceUnit> && !FromKilowattsTakes<ForceUnit>);
static_assert(!std::is_convertible_v<ForceUnit, LengthUnit> &&
              !std::is_convertible_v<ForceUnit, PowerUnit>);
static_assert(!std::is_convertible_v<LengthUnit, ForceUnit> &&
              !std::is_convertible_v<PowerUnit, ForceUnit>);
// The reports hold a force unit, not a text.
template <typename U>
concept ReportForceOf = requires(ReportUnits units, U unit) {
  units.force = unit;
};
static_assert(ReportForceOf<ForceUnit> && !ReportForceOf<QString> && !ReportForceOf<LengthUnit> &&
              !ReportForceOf<PowerUnit>);
// The design's units hold their own kind: the load a power unit, the other fields length units,
// and a V-belt pulley converts by a length unit only.
template <typename U>
concept LoadUnitOf = requires(FieldUnitMap map, U unit) {
  map.load = unit;
};
template <typename U>
concept LengthFieldUnitOf = requires(FieldUnitMap map, U unit) {
  map.lengths[DriveSpecField::centerDistance] = unit;
};
template <typename U>
concept PulleyUnitOf = requires(U unit) {
  pulleyForCalculation(DriveDesignType::existingTwoPulleyVBelt, unit, 1.0);
};
static_assert(LoadUnitOf<PowerUnit> && !LoadUnitOf<LengthUnit>);
static_assert(LengthFieldUnitOf<LengthUnit> && !LengthFieldUnitOf<PowerUnit>);
static_assert(PulleyUnitOf<LengthUnit> && !PulleyUnitOf<PowerUnit>);

TEST(Units, ConversionsPerQuantityAreExact) {
  struct LengthCase {
    LengthUnit unit;
    double value, millimetres;
  };
  for (const LengthCase& c :
       {LengthCase{LengthUnit::millimetre, 100, 100}, LengthCase{LengthUnit::inch, 1, 25.4},
        LengthCase{LengthUnit::inch, 30, 762}, LengthCase{LengthUnit::inch, -10, -254},
        LengthCase{LengthUnit::millimetre, 0, 0}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(toMillimetres(c.unit, c.value), c.millimetres);
    EXPECT_EQ(fromMillimetres(c.unit, c.millimetres), c.value);
  }
  struct PowerCase {
    PowerUnit unit;
    double value, kilowatts;
  };
  for (const PowerCase& c :
       {PowerCase{PowerUnit::kilowatt, 7.5, 7.5}, PowerCase{PowerUnit::horsepower, 1.34102, 1},
        PowerCase{PowerUnit::horsepower, 0, 0}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(toKilowatts(c.unit, c.value), c.kilowatts);
    EXPECT_EQ(fromKilowatts(c.unit, c.kilowatts), c.value);
  }
}

// The reports' force and weight texts: newtons and kilograms as they are, pounds-force by the
// layout page's kilogram-force route or the tensioning page's factor (they differ in the fourth
// digit), pounds by their own factor. The texts are what the reports have always printed.
TEST(Units, ForcesAndWeightsPerReportUnit) {
  struct Case {
    const char* name;
    ForceUnit unit;
    double value;
    const char *layoutForce, *tensioningForce, *weight;
  };
  const Case cases[] = {
      {"a hub load in newtons", ForceUnit::newton, 100, "100.0 N", "100.0 N", "100.0 kg"},
      {"a hub load in pounds", ForceUnit::poundForce, 100, "22.5 Lbs", "22.5 Lbs", "220.5 Lbs"},
      {"a tension where the routes part", ForceUnit::poundForce, 430, "96.6 Lbs", "96.7 Lbs",
       "948.0 Lbs"},
      {"a pulley weight", ForceUnit::poundForce, 2, "0.4 Lbs", "0.4 Lbs", "4.4 Lbs"},
      {"zero", ForceUnit::poundForce, 0, "0.0 Lbs", "0.0 Lbs", "0.0 Lbs"},
      {"negative newtons", ForceUnit::newton, -12.25, "-12.3 N", "-12.3 N", "-12.3 kg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportUnits units;
    units.force = c.unit;
    EXPECT_EQ(units.layoutForceText(c.value, 1).toStdString(), c.layoutForce);
    EXPECT_EQ(units.tensioningForceText(c.value, 1).toStdString(), c.tensioningForce);
    EXPECT_EQ(units.layoutWeightText(c.value, 1).toStdString(), c.weight);
  }
  // Bit for bit the factors the reports have always used.
  for (double newtons : {1.0, 100.0, 430.0, 1234.5678}) {
    EXPECT_EQ(fromNewtons(ForceUnit::poundForce, newtons), newtons * 0.224809);
    EXPECT_EQ(fromNewtonsByKgf(ForceUnit::poundForce, newtons), newtons / 0.45359237 / 9.81);
    EXPECT_EQ(fromKilograms(ForceUnit::poundForce, newtons), newtons * 2.20462);
    EXPECT_EQ(fromNewtons(ForceUnit::newton, newtons), newtons);
    EXPECT_EQ(fromNewtonsByKgf(ForceUnit::newton, newtons), newtons);
    EXPECT_EQ(fromKilograms(ForceUnit::newton, newtons), newtons);
  }
}

// A force unit is named by the reports' "N" / "Lbs" and the profile's "Newton" / "Lbs" only; no
// other text is read as either, and no force text names a length or a power unit.
TEST(Units, ForceTextsNameAForceUnitAtTheirOwnEdgeOnly) {
  using F = std::optional<ForceUnit>;
  struct Case {
    const char* text;
    F report, profile;
  };
  const F none{};
  const Case cases[] = {
      {"N", ForceUnit::newton, none},
      {"Lbs", ForceUnit::poundForce, ForceUnit::poundForce},
      {"Newton", none, ForceUnit::newton},
      {"newton", none, none},
      {"n", none, none},
      {"Pound", none, none},
      {"lbs", none, none},
      {"LBS", none, none},
      {"lbf", none, none},
      {"kg", none, none},
      {" Lbs", none, none},
      {"", none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(forceUnitFromResultText(c.text), c.report);
    EXPECT_EQ(forceUnitFromProfile(std::string(c.text)), c.profile);
    EXPECT_EQ(lengthUnitFromText(c.text), std::nullopt);
    EXPECT_EQ(powerUnitFromText(c.text), std::nullopt);
    EXPECT_EQ(lengthUnitFromProfile(std::string(c.text)), std::nullopt);
    EXPECT_EQ(powerUnitFromProfile(std::string(c.text)), std::nullopt);
    if (c.report) {
      EXPECT_EQ(resultText(*c.report), c.text);
      EXPECT_EQ(reportUnitText(*c.report).toStdString(), c.text);
    }
  }
  EXPECT_EQ(forceUnitFromProfile(std::nullopt), std::nullopt);
  EXPECT_EQ(profileText(ForceUnit::newton), "Newton");
  EXPECT_EQ(profileText(ForceUnit::poundForce), "Lbs");
}

// A unit is named by exactly one text at each edge that speaks it, and only as a unit of its own
// quantity; any other text names none and is refused there, never read as millimetres, inches or
// horsepower. The edges: the form's selectors (whose texts the saved record stores for lengths and
// the load), the saved record's shaft-size unit, the profile's "dimension" and "power".
TEST(Units, EachEdgeNamesAUnitByItsOwnTextsOnly) {
  using L = std::optional<LengthUnit>;
  using P = std::optional<PowerUnit>;
  struct Case {
    const char* text;
    L formLength;
    P formPower;
    L recordShaft;
    L profileLength;
    P profilePower;
  };
  const L none{};
  const P nonePower{};
  const Case cases[] = {
      {"mm", LengthUnit::millimetre, nonePower, none, none, nonePower},
      {"In", LengthUnit::inch, nonePower, none, none, nonePower},
      {"kW", none, PowerUnit::kilowatt, none, none, nonePower},
      {"Hp", none, PowerUnit::horsepower, none, none, nonePower},
      {"MilliMeter", none, nonePower, LengthUnit::millimetre, none, nonePower},
      {"Inch", none, nonePower, LengthUnit::inch, none, nonePower},
      {"Millimetre", none, nonePower, none, LengthUnit::millimetre, nonePower},
      {"Inches", none, nonePower, none, LengthUnit::inch, nonePower},
      {"Kilowatts", none, nonePower, none, none, PowerUnit::kilowatt},
      {"Horsepower", none, nonePower, none, none, PowerUnit::horsepower},
      {"in", none, nonePower, none, none, nonePower},
      {"HP", none, nonePower, none, none, nonePower},
      {"hp", none, nonePower, none, none, nonePower},
      {"Mm", none, nonePower, none, none, nonePower},
      {"millimetre", none, nonePower, none, none, nonePower},
      {"Watts", none, nonePower, none, none, nonePower},
      {"", none, nonePower, none, none, nonePower},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lengthUnitFromText(c.text), c.formLength);
    EXPECT_EQ(powerUnitFromText(c.text), c.formPower);
    EXPECT_EQ(shaftUnitFromRecord(c.text), c.recordShaft);
    EXPECT_EQ(lengthUnitFromProfile(std::string(c.text)), c.profileLength);
    EXPECT_EQ(powerUnitFromProfile(std::string(c.text)), c.profilePower);
    if (c.formLength) {
      EXPECT_EQ(unitText(*c.formLength), c.text);
    }
    if (c.formPower) {
      EXPECT_EQ(unitText(*c.formPower), c.text);
    }
    if (c.recordShaft) {
      EXPECT_EQ(shaftUnitRecordText(*c.recordShaft), c.text);
    }
  }
}

// The saved record's unit texts are the form's: a record written before stays readable.
TEST(Units, TheStoredTextsAreUnchanged) {
  EXPECT_EQ(unitText(LengthUnit::millimetre), "mm");
  EXPECT_EQ(unitText(LengthUnit::inch), "In");
  EXPECT_EQ(unitText(PowerUnit::kilowatt), "kW");
  EXPECT_EQ(unitText(PowerUnit::horsepower), "Hp");
  EXPECT_EQ(shaftUnitRecordText(LengthUnit::millimetre), "MilliMeter");
  EXPECT_EQ(shaftUnitRecordText(LengthUnit::inch), "Inch");
  EXPECT_EQ(resultText(LengthUnit::millimetre), "mm");
  EXPECT_EQ(resultText(LengthUnit::inch), "Inch");
}

// The profile edge: a text that names no unit of its kind is refused and kept to be told, not
// read as inches or horsepower in silence; no profile (or no entry) is the documented default.
TEST(Units, TheProfileEdgeRefusesAnUnknownTextAndSaysSo) {
  using T = std::optional<std::string>;
  struct Case {
    const char* name;
    T dimension, power, force;
    LengthUnit length;
    PowerUnit unitOfPower;
    ForceUnit unitOfForce;
    T unknownLength, unknownPower, unknownForce;
  };
  const LengthUnit mm = LengthUnit::millimetre, in = LengthUnit::inch;
  const PowerUnit kw = PowerUnit::kilowatt, hp = PowerUnit::horsepower;
  const ForceUnit n = ForceUnit::newton, lbf = ForceUnit::poundForce;
  const Case cases[] = {
      {"metric", "Millimetre", "Kilowatts", "Newton", mm, kw, n, {}, {}, {}},
      {"imperial", "Inches", "Horsepower", "Lbs", in, hp, lbf, {}, {}, {}},
      {"no profile", {}, {}, {}, in, hp, n, {}, {}, {}},
      {"unknown length", "Metres", "Kilowatts", "Lbs", in, kw, lbf, "Metres", {}, {}},
      {"unknown power", "Millimetre", "Watts", "Newton", mm, hp, n, {}, "Watts", {}},
      {"unknown force", "Millimetre", "Kilowatts", "Pound", mm, kw, n, {}, {}, "Pound"},
      {"the reports' force text", "Inches", "Horsepower", "N", in, hp, n, {}, {}, "N"},
      {"a power text for the length",
       "Kilowatts",
       "Inches",
       "Newton",
       in,
       hp,
       n,
       "Kilowatts",
       "Inches",
       {}},
      {"empty texts", "", "", "", in, hp, n, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProfileUnitChoice choice = profileUnitChoice(c.dimension, c.power, c.force);
    EXPECT_EQ(choice.length, c.length);
    EXPECT_EQ(choice.power, c.unitOfPower);
    EXPECT_EQ(choice.force, c.unitOfForce);
    EXPECT_EQ(choice.unknownLength, c.unknownLength);
    EXPECT_EQ(choice.unknownPower, c.unknownPower);
    EXPECT_EQ(choice.unknownForce, c.unknownForce);
    const std::string notice = profileUnitNotice(choice);
    EXPECT_EQ(notice.empty(), !c.unknownLength && !c.unknownPower && !c.unknownForce) << notice;
    for (const auto& text : {c.unknownLength, c.unknownPower, c.unknownForce}) {
      if (text) {
        EXPECT_NE(notice.find("\"" + *text + "\""), std::string::npos) << notice;
      }
    }
    // The notice says what is used instead.
    EXPECT_EQ(notice.find("newtons") != std::string::npos, c.unknownForce.has_value()) << notice;
  }
  // A long text is named cut short.
  for (const auto& [dimension, force] :
       {std::pair<T, T>{std::string(5000, 'x'), {}}, std::pair<T, T>{{}, std::string(5000, 'x')}}) {
    const std::string notice = profileUnitNotice(profileUnitChoice(dimension, {}, force));
    EXPECT_LT(notice.size(), 400u);
  }
}

// The form's unit map from the profile: the load takes the power unit, every other field the
// length unit; the report and the grid take the same units from the same profile.
TEST(Units, ThePowerAndLengthUnitsOfTheProfileReachTheirOwnFieldsOnly) {
  const FieldUnitMap map = profileUnitMap(LengthUnit::millimetre, PowerUnit::horsepower);
  EXPECT_EQ(map.load, PowerUnit::horsepower);
  EXPECT_EQ(map.lengthOf(DriveSpecField::load), std::nullopt);
  EXPECT_EQ(map.lengthOf(DriveSpecField::centerDistance), LengthUnit::millimetre);
  EXPECT_EQ(map.lengthOf(DriveSpecField::beltWidth), LengthUnit::millimetre);
  ReportSettings settings{{"dimension", "Inch"}, {"power", "Hp"}};
  EXPECT_EQ(ReportUnits::from(settings).length, LengthUnit::inch);
  EXPECT_EQ(ReportUnits::from(settings).power, PowerUnit::horsepower);
  // The report's own texts are the only ones it reads; anything else keeps the metric default.
  settings = {{"dimension", "In"}, {"power", "HP"}};
  EXPECT_EQ(ReportUnits::from(settings).length, LengthUnit::millimetre);
  EXPECT_EQ(ReportUnits::from(settings).power, PowerUnit::kilowatt);
}

// The reports' force comes from its setting's own texts; a setting naming none keeps newtons,
// never pounds under the unknown text.
TEST(Units, TheReportsReadTheirForceSettingByItsOwnTexts) {
  struct Case {
    const char* name;
    std::optional<QString> force;
    ForceUnit unit;
    const char *layout, *tensioning, *weight;
  };
  const Case cases[] = {
      {"newtons", "N", ForceUnit::newton, "100.0 N", "100.0 N", "2.0 kg"},
      {"pounds", "Lbs", ForceUnit::poundForce, "22.5 Lbs", "22.5 Lbs", "4.4 Lbs"},
      {"padded", " Lbs ", ForceUnit::poundForce, "22.5 Lbs", "22.5 Lbs", "4.4 Lbs"},
      {"missing", {}, ForceUnit::newton, "100.0 N", "100.0 N", "2.0 kg"},
      {"the profile's text", "Newton", ForceUnit::newton, "100.0 N", "100.0 N", "2.0 kg"},
      {"unknown", "Pound", ForceUnit::newton, "100.0 N", "100.0 N", "2.0 kg"},
      {"another case", "lbs", ForceUnit::newton, "100.0 N", "100.0 N", "2.0 kg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportSettings settings{{"dimension", "mm"}, {"power", "kW"}};
    if (c.force) settings["force"] = *c.force;
    const ReportUnits units = ReportUnits::from(settings);
    EXPECT_EQ(units.force, c.unit);
    EXPECT_EQ(units.layoutForceText(100, 1).toStdString(), c.layout);
    EXPECT_EQ(units.tensioningForceText(100, 1).toStdString(), c.tensioning);
    EXPECT_EQ(units.layoutWeightText(2, 1).toStdString(), c.weight);
  }
}

}  // namespace
}  // namespace quorvel
