#include "quorvane_belt_data/belt_data_manager.h"
#include "support/belt_type_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/quorvane_belt_data.h"
#include "support/edited_catalogues.h"
#include "support/temp_dir.h"
#include "support/test_assets.h"

namespace quorvane {

struct BeltDataManagerTestAccess {
  static void sort(const BeltDataManager& m, std::vector<BeltDriveType>& list) {
    m._sortBeltDriveList(list);
  }
  static std::shared_ptr<const BaseBeltData> catalogue(const BeltDataManager& m,
                                                       const BeltDriveType& type) {
    return m._getBaseBeltData(type);
  }
  static double dDiff(const BeltDataManager& m, const BeltDriveType& type) {
    return m._getDDiff(type);
  }
};

namespace {

BeltDataManager newManager() {
  return BeltDataManager(BeltDriveXY{}, InputConfig{});
}

std::vector<int> codesOf(const std::vector<BeltDriveType>& list) {
  std::vector<int> codes;
  for (const auto& t : list) codes.push_back(t.code);
  return codes;
}

std::vector<int> codeRange(int from, int to) {
  std::vector<int> codes;
  for (int c = from; c <= to; ++c) codes.push_back(c);
  return codes;
}

TEST(BeltDataManagerTest, ConstructorGivesTwoDefaultPulleysWithOwnRecords) {
  const BeltDataManager m = newManager();
  ASSERT_EQ(m.beltDrive.pulleys.size(), 2u);
  const PulleyXY& driver = m.beltDrive.pulleys[0];
  const PulleyXY& driven = m.beltDrive.pulleys[1];
  for (const PulleyXY* p : {&driver, &driven}) {
    EXPECT_EQ(p->diameter, 200);
    EXPECT_EQ(p->speed, 1750);
    EXPECT_EQ(p->power, 1);
    EXPECT_EQ(p->minSpeed, 3);
    EXPECT_EQ(p->maxSpeed, 3);
    EXPECT_EQ(p->serviceFactor->x, 1.2);
    EXPECT_EQ(p->serviceFactor->y, 1.7);
    EXPECT_FALSE(p->flanged);
    EXPECT_TRUE(p->isStandard);
  }
  EXPECT_FALSE(driver.calcSpeed);
  EXPECT_TRUE(driven.calcSpeed);
  EXPECT_EQ(driver.origin->x, 0);
  EXPECT_EQ(driven.origin->x, 800);
  EXPECT_EQ(driven.origin->y, 0);
  EXPECT_NE(driver.origin, driven.origin);
  EXPECT_NE(driver.serviceFactor, driven.serviceFactor);
  EXPECT_NE(driver.span, driven.span);
  EXPECT_NE(driver.arc, driven.arc);
  EXPECT_NE(driver.tensioner, driven.tensioner);
}

struct SortCase {
  const char* name;
  std::vector<BeltDriveType> input;
  std::vector<int> expected;
};

TEST(BeltDataManagerTest, SortsSelectionByFixedOrder) {
  const std::vector<SortCase> cases{
      {"carbon before ribbed",
       {BDT::stNaOstrelPJ, BDT::stNaLumethC8M, BDT::stNaClassicalB},
       {102, 155, 151}},
      // stNaClassicalZ is not in the order table: its key is the list length (4), between
      // stNaClassicalD (3) and stNaWedge3V (7).
      {"unknown type keyed by list length",
       {BDT::stNaWedge3V, BDT::stNaClassicalZ, BDT::stNaClassicalA, BDT::stNaClassicalD},
       {101, 104, 100, 109}},
      // With 11 entries the unknown key is 11: after stNaWedge3VX (10), before stNaWedgeQzt3V (12).
      {"unknown key grows with the list",
       {BDT::stNaOstrelPM, BDT::stNaWedgeQzt3V, BDT::stDravikA, BDT::stNaWedge3VX,
        BDT::stNaClassicalA, BDT::stNaClassicalB, BDT::stNaClassicalC, BDT::stNaClassicalD,
        BDT::stNaClassicalAX, BDT::stNaClassicalBX, BDT::stNaClassicalCX},
       {101, 102, 103, 104, 105, 106, 107, 112, 1, 148, 154}},
      {"qzt wedges follow the other wedges",
       {BDT::stNaKaldren3V, BDT::stNaWedgeQzt8V, BDT::stNaWedge5VX, BDT::stNaWedgeQzt3V},
       {113, 148, 150, 114}},
      {"synchronous lines",
       {BDT::stNaQuessar8M, BDT::stNaTalvyn8M, BDT::stNaBrenzo8XVP, BDT::stNaZentorXL,
        BDT::stNaMorvath14M},
       {133, 139, 143, 144, 146}},
  };
  const BeltDataManager m = newManager();
  for (const auto& c : cases) {
    std::vector<BeltDriveType> list = c.input;
    BeltDataManagerTestAccess::sort(m, list);
    EXPECT_EQ(codesOf(list), c.expected) << c.name;
  }
}

TEST(BeltDataManagerTest, SortingEveryTypeGivesTheDocumentedCodeOrder) {
  std::vector<BeltDriveType> all = BeltDriveType::values();
  std::reverse(all.begin(), all.end());
  BeltDataManagerTestAccess::sort(newManager(), all);

  std::vector<int> expected;
  for (auto [from, to] : std::vector<std::pair<int, int>>{{101, 107},
                                                          {109, 113},
                                                          {148, 150},
                                                          {114, 125},
                                                          {126, 132},
                                                          {133, 137},
                                                          {138, 141},
                                                          {142, 143},
                                                          {144, 145},
                                                          {146, 147},
                                                          {155, 156},
                                                          {151, 154}}) {
    for (int c : codeRange(from, to)) expected.push_back(c);
  }
  ASSERT_EQ(expected.size(), 55u);
  const std::vector<int> codes = codesOf(all);
  ASSERT_EQ(codes.size(), 58u);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 55), expected);
  EXPECT_EQ(std::set<int>(codes.begin() + 55, codes.end()), (std::set<int>{1, 100, 108}));
}

TEST(BeltDataManagerTest, SelectionQueriesFollowTheFirstSelectedType) {
  struct Case {
    std::vector<BeltDriveType> selection;  // empty: nothing selected
    bool nullList;
    bool stockInch;
    bool classical;
  };
  const std::vector<Case> cases{
      {{}, true, false, false},
      {{}, false, false, false},
      {{BDT::stNaKaldren8VF}, false, true, false},
      {{BDT::stNaOstrelPM}, false, true, false},
      {{BDT::stNaOlvendSPA}, false, false, false},
      {{BDT::stNaTalvyn5M}, false, false, false},
      {{BDT::stNaZentorXXH}, false, true, false},
      {{BDT::stNaWedgeQzt3V}, false, true, false},
      {{BDT::stNaClassicalZ}, false, true, true},
      {{BDT::stNaClassicalCX}, false, true, true},
      {{BDT::stNaWedgeZ}, false, true, false},
      {{BDT::stDravikA}, false, false, false},
      {{BDT::stNaTalvyn8M, BDT::stNaClassicalA}, false, false, false},
  };
  for (const auto& c : cases) {
    BeltDataManager m = newManager();
    if (!c.nullList) {
      m.inputConfig.beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(c.selection);
    }
    const std::string label = c.selection.empty() ? "none" : std::string(c.selection[0].name());
    EXPECT_EQ(m.isStockBeltLengthInch(), c.stockInch) << label;
    EXPECT_EQ(m.isClassicalExistingSelected(), c.classical) << label;
  }
}

TEST(BeltDataManagerTest, PulleyEditsReachTheRightPulleys) {
  BeltDataManager m = newManager();
  const auto oldDriverFactor = m.beltDrive.pulleys[0].serviceFactor;

  m.setPowerLoad(7.5);
  m.setServiceFactor(1.4, 1.9);
  m.setDriveDirection(TDDirectionType::dtAntiClockwise);
  EXPECT_TRUE(m.setDriveRFlanged(true));
  EXPECT_FALSE(m.setDriveNFlanged(false));

  const PulleyXY& driver = m.beltDrive.pulleys[0];
  const PulleyXY& driven = m.beltDrive.pulleys[1];
  for (const PulleyXY* p : {&driver, &driven}) {
    EXPECT_EQ(p->power, 7.5);
    EXPECT_EQ(p->serviceFactor->x, 1.4);
    EXPECT_EQ(p->serviceFactor->y, 1.9);
    EXPECT_EQ(p->directionType, TDDirectionType::dtAntiClockwise);
  }
  EXPECT_TRUE(driver.flanged);
  EXPECT_FALSE(driven.flanged);
  // A new point, not a write into the old one that copies may share.
  EXPECT_NE(driver.serviceFactor, driven.serviceFactor);
  EXPECT_EQ(oldDriverFactor->x, 1.2);

  EXPECT_FALSE(m.setDriveRFlanged(false));
  EXPECT_TRUE(m.setDriveNFlanged(true));
  EXPECT_FALSE(m.beltDrive.pulleys[0].flanged);
  EXPECT_TRUE(m.beltDrive.pulleys[1].flanged);
}

TEST(BeltDataManagerTest, SynchronousGroups) {
  const std::vector<BeltType> groups = newManager().loadSynchronousBeltList();
  const std::vector<std::pair<std::string, std::vector<int>>> expected{
      {"quessar", {144, 145}}, {"syncCarbon", {155, 156}},
      {"brenzo", {146, 147}},  {"talvyn", {138, 139, 140, 141}},
      {"morvath", {142, 143}}, {"zentor", {133, 134, 135, 136, 137}},
  };
  ASSERT_EQ(groups.size(), expected.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(groups[i].designType.name(), expected[i].first) << i;
    EXPECT_EQ(codesOf(groups[i].beltDriveTypes), expected[i].second) << i;
    EXPECT_FALSE(groups[i].category.has_value()) << i;
    EXPECT_EQ(groups[i].isDiscontinued, expected[i].first == "morvath") << i;
  }
}

TEST(BeltDataManagerTest, VBeltGroups) {
  const std::vector<BeltType> groups = newManager().loadVBeltTypeList();
  struct Row {
    const char* category;
    const char* design;
    std::vector<int> codes;
  };
  const std::vector<Row> expected{
      {"vornPlus", "classical", {101, 102, 103, 104}},
      {"dravikCogged", "classical", {105, 106, 107}},
      {"vornWedge", "wedgeNarrow", {109, 110, 111}},
      {"cogged", "wedgeNarrow", {112, 113}},
      {"vornKaldren", "bandedJoined", {119, 121, 123}},
      {"kaldrenDrenwick", "bandedJoined", {120, 122}},
      {"vornWedgeKaldren", "bandedJoined", {114, 116, 118}},
      {"kaldrenDrenwick", "bandedJoined", {115, 117}},
      {"kaldrenPlus", "bandedJoined", {124, 125}},
      {"metric", "metric", {126, 127, 128}},
      {"cogged", "metric", {129, 130, 131, 132}},
      {"ostrel", "ostrel", {151, 152, 153, 154}},
  };
  ASSERT_EQ(groups.size(), expected.size());
  std::multiset<int> offered;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    ASSERT_TRUE(groups[i].category.has_value()) << i;
    EXPECT_EQ(groups[i].category->name(), expected[i].category) << i;
    EXPECT_EQ(groups[i].designType.name(), expected[i].design) << i;
    EXPECT_EQ(codesOf(groups[i].beltDriveTypes), expected[i].codes) << i;
    EXPECT_FALSE(groups[i].isDiscontinued) << i;
    for (const auto& t : groups[i].beltDriveTypes) offered.insert(t.code);
  }
  // Every V and ribbed section but Z, wedge Z and the QZT wedges, each once.
  std::multiset<int> expectedOffered;
  for (int c : codeRange(101, 107)) expectedOffered.insert(c);
  for (int c : codeRange(109, 132)) expectedOffered.insert(c);
  for (int c : codeRange(151, 154)) expectedOffered.insert(c);
  EXPECT_EQ(offered, expectedOffered);
}

TEST(BeltDataManagerTest, GroupListsAreFreshOnEveryCall) {
  const BeltDataManager m = newManager();
  std::vector<BeltType> first = m.loadVBeltTypeList();
  first[0].beltDriveTypes.clear();
  first[0].isDiscontinued = true;
  const std::vector<BeltType> second = m.loadVBeltTypeList();
  EXPECT_EQ(second[0].beltDriveTypes.size(), 4u);
  EXPECT_FALSE(second[0].isDiscontinued);
}

TEST(BeltDataManagerTest, LoadBeltDataReportsFailureWithoutThrowing) {
  test_support::TempDir empty;
  AssetReader::setAssetRoot(empty.path());
  BeltDataManager m = newManager();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(m.loadBeltData("wrong-key"));
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.rfind("Loading Belt Failed: ", 0), 0u) << printed;
  EXPECT_EQ(printed.find("wrong-key"), std::string::npos);

  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(m.loadBeltData("not the catalogue key"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Loading Belt Failed: "),
            std::string::npos);
  EXPECT_THROW(BeltDataProvider::instance().getTalvynData(), CatalogueNotLoadedError);

  EXPECT_TRUE(m.loadBeltData(test_support::sampleCatalogueKey()));
  EXPECT_NO_THROW(BeltDataProvider::instance().getTalvynData());
}

TEST(BeltDataManagerTest, CatalogueChosenByCodeRange) {
  test_support::loadSampleCatalogues();
  const BeltDataProvider& p = BeltDataProvider::instance();
  const BeltDataManager m = newManager();
  const std::vector<std::pair<BeltDriveType, std::shared_ptr<const BaseBeltData>>> cases{
      {BDT::stNaClassicalZ, p.getDravikData()}, {BDT::stNaOlvendXPC, p.getDravikData()},
      {BDT::stNaWedgeQzt3V, p.getDravikData()}, {BDT::stNaWedgeQzt8V, p.getDravikData()},
      {BDT::stNaOstrelPJ, p.getOstrelData()},   {BDT::stNaOstrelPM, p.getOstrelData()},
      {BDT::stNaMorvath8M, p.getMorvathData()}, {BDT::stNaMorvath14M, p.getMorvathData()},
      {BDT::stNaQuessar8M, p.getQuessarData()}, {BDT::stNaQuessar14M, p.getQuessarData()},
      {BDT::stNaTalvyn5M, p.getTalvynData()},   {BDT::stNaTalvyn20M, p.getTalvynData()},
      {BDT::stNaZentorXL, p.getZentorData()},   {BDT::stNaZentorXXH, p.getZentorData()},
      {BDT::stNaBrenzo8XVP, p.getBrenzoData()}, {BDT::stNaBrenzo14XVP, p.getBrenzoData()},
      {BDT::stNaLumethC8M, p.getLumethData()},  {BDT::stNaLumethC14M, p.getLumethData()},
      {BDT::stDravikA, p.getDravikData()},
  };
  for (const auto& [type, expected] : cases) {
    EXPECT_EQ(BeltDataManagerTestAccess::catalogue(m, type), expected) << type.name();
  }
}

TEST(BeltDataManagerTest, DatumDiameterDifferentialOfFrictionSectionsOnly) {
  test_support::TempDir dir;
  test_support::loadEditedCatalogues(dir, [](FileType type, nlohmann::json& source) {
    const std::string column = "Datum diameter differential [mm]";
    if (type == FileType::dravik) {
      test_support::setCell(source, "DATUMDIAMETERDIFFERENTIALS", "A", column, "3");
      test_support::setCell(source, "DATUMDIAMETERDIFFERENTIALS", "B", column, "2.5");
      test_support::setCell(source, "DATUMDIAMETERDIFFERENTIALS", "B-KCB", column, "abc");
    }
    if (type == FileType::ostrel) {
      test_support::setCell(source, "DATUMDIAMETERDIFFERENTIALS", "PK", column, "1.5");
    }
  });
  const BeltDataManager m = newManager();
  const std::vector<std::pair<BeltDriveType, double>> cases{
      {BDT::stNaClassicalA, 3},
      {BDT::stNaClassicalB, 2.5},
      {BDT::stNaKaldrenB, 0},
      {BDT::stNaClassicalC, 0},
      {BDT::stNaOstrelPK, 1.5},
      {BDT::stNaOstrelPJ, 0},
      {BDT::stNaTalvyn8M, 0},
      {BDT::stNaZentorL, 0},
      // Code 1 reads the V-belt catalogue elsewhere, but has no differential.
      {BDT::stDravikA, 0},
  };
  for (const auto& [type, expected] : cases) {
    EXPECT_EQ(BeltDataManagerTestAccess::dDiff(m, type), expected) << type.name();
  }
}

TEST(QuorvaneBeltDataTest, CreateBuildsAFreshSession) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  const std::unique_ptr<QuorvaneBeltData> facade = QuorvaneBeltData::create();
  const BeltDataManager& session = facade->beltDataManger;
  EXPECT_EQ(session.inputConfig.beltDriveTypeList, nullptr);
  EXPECT_EQ(session.inputConfig.driveRSpeed, 0);
  EXPECT_EQ(session.inputConfig.driveNSpeed, 0);
  const BeltDriveXY& drive = session.beltDrive;
  EXPECT_EQ(drive.solutionType, TSolutionType::stMultipleGen);
  EXPECT_EQ(drive.energyCost, 0.06);
  EXPECT_EQ(drive.hoursPerWeek, 168);
  EXPECT_EQ(drive.weeksPerYear, 52);
  EXPECT_FALSE(drive.isElectricMotorStandard);
  EXPECT_FALSE(drive.section.has_value());
  EXPECT_EQ(drive.belt.adjustableIndex, 1);
  EXPECT_EQ(drive.belt.beltType, TBeltType::btStandard);
  ASSERT_EQ(drive.pulleys.size(), 2u);
  EXPECT_EQ(drive.pulleys[0].diameter, 200);
  EXPECT_EQ(drive.pulleys[1].diameter, 200);
  // The service-factor table was loaded from the asset folder.
  EXPECT_TRUE(facade->serviceFactorDataManager.getServiceFactorData(1, 1, false).has_value());
}

TEST(QuorvaneBeltDataTest, CreateSurvivesAMissingServiceFactorTable) {
  test_support::TempDir empty;
  AssetReader::setAssetRoot(empty.path());
  ::testing::internal::CaptureStderr();
  const std::unique_ptr<QuorvaneBeltData> facade = QuorvaneBeltData::create();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Loading Service Factor Failed: "),
            std::string::npos);
  EXPECT_FALSE(facade->serviceFactorDataManager.getServiceFactorData(1, 1, false).has_value());
  EXPECT_EQ(facade->beltDataManger.beltDrive.pulleys.size(), 2u);
}

}  // namespace
}  // namespace quorvane
