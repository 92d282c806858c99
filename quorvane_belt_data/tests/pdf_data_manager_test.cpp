#include "quorvane_belt_data/pdf_data_manager.h"
#include "support/belt_type_names.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "support/edited_catalogues.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

using Pair = Tuple2<double, double>;
using Texts = Tuple2<std::string, std::string>;

// Catalogue values the expectations below rely on, set explicitly.
class PdfDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new test_support::TempDir();
    test_support::loadEditedCatalogues(*dir, [](FileType type, nlohmann::json& source) {
      auto set = [&source](const char* section, const char* column, const char* value) {
        test_support::setCell(source, "BASICSECTIONDATA", section, column, value);
      };
      const char* pitch = "Pitch [mm]";
      const char* widthMass = "Mass per unit belt width and length [kg/mm m]";
      switch (type) {
        case FileType::dravik:
          set("A", "Mass per unit belt length [kg/m]", "0.11");
          set("B", "Mass per unit belt length [kg/m]", "0.1905");
          {
            // Section C has no basic data.
            auto& rows = source.at("BASICSECTIONDATA");
            for (auto it = rows.begin(); it != rows.end();) {
              it = it->value("Section", "") == "C" ? rows.erase(it) : it + 1;
            }
          }
          break;
        case FileType::ostrel:
          set("PK", "Mass per unit rib length [kg/rib m]", "0.018");
          break;
        case FileType::talvyn:
          set("5M", pitch, "5");
          set("8M", pitch, "8");
          set("8M", widthMass, "0.005");
          break;
        case FileType::morvath:
          set("14M", pitch, "14");
          break;
        case FileType::zentor:
          set("L", pitch, "9.525");
          break;
        case FileType::quessar:
          set("14M", pitch, "14");
          break;
        case FileType::brenzo:
          set("8XVP", pitch, "8");
          break;
        case FileType::lumeth:
          set("C14M", pitch, "14");
          set("C8M", pitch, "abc");
          break;
        default:
          break;
      }
    });
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  static test_support::TempDir* dir;

  // A session drive of a new design: two standard pulleys, metric shafts.
  static BeltDriveXY sessionDrive() {
    return BeltDataManager(BeltDriveXY{}, InputConfig{}).beltDrive;
  }

  static SolutionData row(const BeltDriveType& type) {
    SolutionData r;
    r.beltTypeName = "line";
    r.beltPartNumber = "1000-8M-20";
    r.driveRDiameter = 30;
    r.driveNDiameter = 60;
    r.driveNSpeed = 875;
    r.beltSpeed = 1234.5;
    r.annualEnergy = 321;
    r.noiseLevel = 77;
    r.actualServiceFactor = 2.1;
    r.bushing = "1210/2012";
    r.centerDistance = 801.5;
    r.beltDriveType = type;
    r.power = {5, 12};
    r.requiredServiceFactor = 1.7;
    r.energyCost = 0.06;
    r.operatingHubLoad = {3, 4};
    r.installationHubLoad = {6, 8};
    r.installationTension = {100, 80};
    r.tensionForce = {10, 8};
    r.tensionDeflection = 12;
    r.spanLength = 700;
    r.driveRSpeed = 1750;
    r.tensionFrequency = {50, 40};
    r.flangeDiameters = {101, 202};
    r.pulleyWidths = {30, 31};
    r.beltCountAndWidth = {1, 20};
    r.pulleyWeights = {1.5, 2.5};
    r.shaftSizes = {"-1", "-1"};
    r.centerDistanceAllowances = {12.7, 6.35};
    r.pitchDiameters = Pair{76.39, 152.79};
    r.flangedPulleys = {true, true};
    r.warnings = "Check guard.\n";
    r.sapNumbers = {"S1", "S2", "S3"};
    return r;
  }

  static PdfData layout(const SolutionData& r, const BeltDriveXY& drive = sessionDrive(),
                        const PdfSettings& settings = {}) {
    return *PdfDataManager().calculatePdfValues(drive, false, true, settings, r);
  }
};

test_support::TempDir* PdfDataTest::dir = nullptr;

std::string notesTail(const std::string& notes) {
  const std::string marker = "take up: ";
  return notes.substr(notes.find(marker) + marker.size());
}

TEST_F(PdfDataTest, PageFlagsChooseTheData) {
  const SolutionData r = row(BDT::stNaTalvyn8M);
  const BeltDriveXY drive = sessionDrive();
  const PdfDataManager manager;

  const std::optional<PdfData> both = manager.calculatePdfValues(drive, true, true, {}, r);
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->categoryName, BeltDriveUtils::getBeltDriveCategoryName(BDT::stNaTalvyn8M));
  EXPECT_EQ(both->pulleySizes, (Pair{30, 60}));
  EXPECT_FALSE(both->notes.empty());

  EXPECT_FALSE(manager.calculatePdfValues(drive, false, false, {}, r).has_value());

  const std::optional<PdfData> tension = manager.calculatePdfValues(drive, true, false, {}, r);
  ASSERT_TRUE(tension.has_value());
  EXPECT_EQ(tension->installationTension, (Pair{100, 80}));
  EXPECT_EQ(tension->centerDistanceAllowances, (Pair{12.7, 6.35}));
  EXPECT_EQ(tension->tensionForce, (Pair{10, 8}));
  EXPECT_EQ(tension->tensionDeflection, 12);
  EXPECT_EQ(tension->spanLength, 700);
  EXPECT_EQ(tension->tensionFrequency, (Pair{50, 40}));
  // Everything else keeps its default.
  EXPECT_EQ(tension->categoryName, "");
  EXPECT_EQ(tension->powerLoad, 0);
  EXPECT_EQ(tension->centerDistance, 0);
  EXPECT_EQ(tension->beltMass, "");
  EXPECT_EQ(tension->pulleySizes, (Pair{0, 0}));
  EXPECT_EQ(tension->flangeDiameters, (Pair{0, 0}));
  EXPECT_EQ(tension->pitchDiameters, (Pair{0, 0}));
  EXPECT_EQ(tension->sprocketPartNumbers, (Texts{"", ""}));
  EXPECT_EQ(tension->shaftSizes, (Texts{"", ""}));
  EXPECT_EQ(tension->sapNumbers, (Tuple3<std::string, std::string, std::string>{"", "", ""}));
  EXPECT_EQ(tension->notes, "");
}

TEST_F(PdfDataTest, CopiedValuesAndHubLoadLengths) {
  const PdfData d = layout(row(BDT::stNaTalvyn8M));
  EXPECT_FALSE(d.isFriction);
  EXPECT_EQ(d.powerLoad, 5);
  EXPECT_EQ(d.operatingHubLoad, 5);
  EXPECT_EQ(d.installationHubLoad, 10);
  EXPECT_EQ(d.requiredServiceFactor, 1.7);
  EXPECT_EQ(d.actualServiceFactor, 2.1);
  EXPECT_EQ(d.centerDistance, 801.5);
  EXPECT_EQ(d.noiseLevel, 77);
  EXPECT_EQ(d.annualEnergy, 321);
  EXPECT_EQ(d.energyCost, 0.06);
  EXPECT_EQ(d.beltSpeed, 1234.5);
  EXPECT_EQ(d.pulleySpeeds, (Pair{1750, 875}));
  EXPECT_EQ(d.pulleyWidths, (Pair{30, 31}));
  EXPECT_EQ(d.toothPitch, 8);
  EXPECT_EQ(d.pitchDiameters, (Pair{76.39, 152.79}));
  EXPECT_EQ(d.beltPartNumber, "1000-8M-20");
  EXPECT_EQ(d.pulleyWeights, (Pair{1.5, 2.5}));
  EXPECT_EQ(d.centerDistanceAllowances, (Pair{12.7, 6.35}));
  EXPECT_EQ(d.sapNumbers, (Tuple3<std::string, std::string, std::string>{"S1", "S2", "S3"}));
}

TEST_F(PdfDataTest, BeltMassAndRatedPowerByGroup) {
  struct Case {
    BeltDriveType type;
    double count;
    double width;
    const char* mass;
    double powerRating;
  };
  const std::vector<Case> cases{
      {BDT::stNaClassicalB, 3, 17, "0.191", 36},  // 0.1905 per belt, rating x belts
      {BDT::stNaOstrelPK, 6, 21.36, "0.018", 72},
      {BDT::stNaTalvyn8M, 1, 20, "0.100", 12},  // per width: 0.005 x 20
      {BDT::stNaClassicalA, 2, 13, "0.110", 24},
      {BDT::stNaClassicalC, 2, 13, "0.000", 24},  // no catalogue row
      {BDT::stDravikA, 2, 13, "", 0},
  };
  for (const auto& c : cases) {
    SolutionData r = row(c.type);
    r.beltCountAndWidth = {c.count, c.width};
    const PdfData d = layout(r);
    EXPECT_EQ(d.beltMass, c.mass) << c.type.name();
    EXPECT_EQ(d.powerRating, c.powerRating) << c.type.name();
  }
}

TEST_F(PdfDataTest, FlangeAndPitchDiametersByGroup) {
  struct Case {
    BeltDriveType type;
    Tuple2<bool, bool> flagged;
    bool hasPitchDiameters;
    Pair flanges;
    Pair pitchDiameters;
  };
  const Pair none{-1, -1};
  const std::vector<Case> cases{
      {BDT::stNaTalvyn8M, {true, true}, true, {101, 202}, {76.39, 152.79}},
      {BDT::stNaTalvyn8M, {true, false}, true, {101, -1}, {76.39, 152.79}},
      {BDT::stNaTalvyn8M, {false, true}, false, {-1, 202}, none},
      {BDT::stNaZentorL, {false, false}, true, none, {76.39, 152.79}},
      {BDT::stNaQuessar14M, {true, true}, true, none, {76.39, 152.79}},
      {BDT::stNaOstrelPK, {true, true}, false, none, {0, 0}},
      {BDT::stNaClassicalB, {false, false}, false, {101, 202}, {0, 0}},
      {BDT::stDravikA, {true, true}, true, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    SolutionData r = row(c.type);
    r.flangedPulleys = c.flagged;
    if (!c.hasPitchDiameters) r.pitchDiameters.reset();
    const PdfData d = layout(r);
    EXPECT_EQ(d.flangeDiameters, c.flanges) << c.type.name();
    EXPECT_EQ(d.pitchDiameters, c.pitchDiameters) << c.type.name();
  }
  // Ribbed rows keep their own tensioning values.
  EXPECT_EQ(layout(row(BDT::stNaOstrelPK)).tensionDeflection, 12);
  // A type of no line keeps the drive fields at their defaults.
  const PdfData unknown = layout(row(BDT::stDravikA));
  EXPECT_EQ(unknown.pulleySizes, (Pair{0, 0}));
  EXPECT_EQ(unknown.tensionDeflection, 0);
}

TEST_F(PdfDataTest, SprocketAndBushingPartNumbers) {
  struct Case {
    const char* name;
    BeltDriveType type;
    Pair teeth;
    Pair countAndWidth;
    const char* bushing;
    Texts parts;
    Texts bushings;
  };
  const std::vector<Case> cases{
      {"talvyn 8M",
       BDT::stNaTalvyn8M,
       {30, 60},
       {1, 20},
       "1210/2012",
       {"P30-8M-20", "P60-8M-20"},
       {"1210", "2012"}},
      {"talvyn 5M 9 mm",
       BDT::stNaTalvyn5M,
       {30, 45},
       {1, 9},
       "1210/1610",
       {"P30-5M-15", "P45-5M-15"},
       {"1210", "1610"}},
      {"morvath 14M",
       BDT::stNaMorvath14M,
       {40, 80},
       {1, 40},
       "2012/3020",
       {"W40 14M-40", "W80 14M-40"},
       {"2012", "3020"}},
      {"zentor 3/4 inch",
       BDT::stNaZentorL,
       {30, 60},
       {1, 19.05},
       "1108/1610",
       {"30 L 075", "60 L 075"},
       {"1108", "1610"}},
      {"zentor 1 inch",
       BDT::stNaZentorL,
       {30, 60},
       {1, 25.4},
       "1108/1610",
       {"30 L 100", "60 L 100"},
       {"1108", "1610"}},
      {"quessar",
       BDT::stNaQuessar14M,
       {40, 80},
       {1, 52.5},
       "2517/3020",
       {"G-40 S", "G-80 S"},
       {"2517", "3020"}},
      {"lumeth 72 teeth",
       BDT::stNaLumethC14M,
       {72, 90},
       {1, 20},
       "2517/3020",
       {"72.0G-14M-20*", "90.0G-14M-20"},
       {"2517", "3020"}},
      {"ostrel",
       BDT::stNaOstrelPK,
       {99.6, 200.4},
       {6, 21.36},
       "$/SPB",
       {"6.0 K 100", "6.0 K 200"},
       {"N/A", "SPB"}},
      {"fit N/A holds a slash",
       BDT::stNaTalvyn8M,
       {30, 60},
       {1, 20},
       "N/A/SLB",
       {"P30-8M-20", "P60-8M-20#"},
       {"N/A", "SLB"}},
      {"driven N/A",
       BDT::stNaTalvyn8M,
       {30, 60},
       {1, 20},
       "MPB/N/A",
       {"P30-8M-20#", "P60-8M-20"},
       {"MPB", "N/A"}},
      {"type of no line",
       BDT::stDravikA,
       {30, 60},
       {1, 20},
       "MPB/2012",
       {"N/A#", "N/A"},
       {"MPB", "2012"}},
  };
  for (const auto& c : cases) {
    SolutionData r = row(c.type);
    r.driveRDiameter = c.teeth.item1;
    r.driveNDiameter = c.teeth.item2;
    r.beltCountAndWidth = c.countAndWidth;
    r.bushing = c.bushing;
    const PdfData d = layout(r);
    EXPECT_EQ(d.sprocketPartNumbers, c.parts) << c.name;
    EXPECT_EQ(d.bushingPartNumbers, c.bushings) << c.name;
  }
}

TEST_F(PdfDataTest, BoltOnFlangeMarkAndNote) {
  const std::string sentence =
      "Sprocket part numbers that have a * after them can be ordered with a bolt on flange as an "
      "option.\n";
  struct Case {
    BeltDriveType type;
    double driverTeeth;
    const char* driverPart;
    bool note;
  };
  const std::vector<Case> cases{
      {BDT::stNaBrenzo8XVP, 80, "80.0G-8M-20*", true},
      {BDT::stNaBrenzo8XVP, 75, "75.0G-8M-20*", true},
      {BDT::stNaBrenzo8XVP, 81, "81.0G-8M-20", false},
      {BDT::stNaBrenzo8XVP, 72, "72.0G-8M-20", false},
      {BDT::stNaLumethC14M, 80, "80.0G-14M-20*", true},
      // A pitch the catalogue does not give reads as 0 and never marks.
      {BDT::stNaLumethC8M, 80, "80.0G-0M-20", false},
  };
  for (const auto& c : cases) {
    SolutionData r = row(c.type);
    r.driveRDiameter = c.driverTeeth;
    r.driveNDiameter = 90;
    const PdfData d = layout(r);
    EXPECT_EQ(d.sprocketPartNumbers.item1, c.driverPart) << c.driverTeeth;
    EXPECT_EQ(d.notes.find(sentence) != std::string::npos, c.note) << c.driverTeeth;
  }
}

TEST_F(PdfDataTest, NonStandardPulleysAndVBeltPulleyNames) {
  BeltDriveXY drive = sessionDrive();
  drive.pulleys[1].isStandard = false;
  SolutionData r = row(BDT::stNaClassicalB);
  r.bushing = "SLB/SLB";
  r.pulleyPartNames = Texts{"2B5V56", "2B5V110"};
  PdfData d = layout(r, drive);
  EXPECT_EQ(d.sprocketPartNumbers, (Texts{"2B5V56#", "N/A"}));
  EXPECT_EQ(d.bushingPartNumbers, (Texts{"SLB", "N/A"}));
  EXPECT_EQ(d.powerRating, 12);  // set even when a pulley is not standard

  r.pulleyPartNames.reset();
  d = layout(r);
  EXPECT_EQ(d.sprocketPartNumbers, (Texts{"#", "#"}));
}

TEST_F(PdfDataTest, ShaftSizesOnlyForNewDesigns) {
  BeltDriveXY drive = sessionDrive();
  drive.pulleys[0].shaftType = TShaftType::stSAE;
  drive.pulleys[1].shaftSize = "30";
  SolutionData r = row(BDT::stNaTalvyn8M);
  r.shaftSizes = {"1 3/8", "28"};
  EXPECT_EQ(layout(r, drive).shaftSizes, (Texts{"1 3/8 Inch", "30 mm"}));

  r.shaftSizes = {"-1", "0"};
  EXPECT_EQ(layout(r, drive).shaftSizes, (Texts{"N/S", "N/S"}));

  drive.solutionType = TSolutionType::stMultiplePos;
  r.shaftSizes = {"25", "-1"};
  EXPECT_EQ(layout(r, drive).shaftSizes, (Texts{"25 Inch", "N/S"}));

  drive.solutionType = TSolutionType::stSpecific;
  r.shaftSizes = {"25", "30"};
  EXPECT_EQ(layout(r, drive).shaftSizes, (Texts{"N/A", "N/A"}));
}

TEST_F(PdfDataTest, NotesEndWithTheAllowancesInTheReportUnit) {
  struct Case {
    PdfSettings settings;
    Pair allowances;
    const char* tail;
  };
  const std::vector<Case> cases{
      {{}, {12.7, 6.35}, "-6.35 mm, 12.70 mm"},
      {{{"dimension", "mm"}}, {20, 1.005}, "-1.00 mm, 20.00 mm"},
      {{{"dimension", "Inch"}}, {12.7, 6.35}, "-0.25 Inch, 0.50 Inch"},
      {{{"dimension", "Inch"}, {"power", "Hp"}}, {25.4, 0}, "-0.00 Inch, 1.00 Inch"},
  };
  for (const auto& c : cases) {
    SolutionData r = row(BDT::stNaTalvyn8M);
    r.centerDistanceAllowances = c.allowances;
    const PdfData d = layout(r, sessionDrive(), c.settings);
    EXPECT_EQ(notesTail(d.notes), c.tail);
    EXPECT_EQ(d.notes.rfind("Check guard.\nRecommended center distance movement for installation "
                            "and take up: -",
                            0),
              0u)
        << d.notes;
  }
}

}  // namespace
}  // namespace quorvane
