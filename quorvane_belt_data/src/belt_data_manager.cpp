/*
 * Holds one drive session: the drive with its pulleys and the user's selection of belt types, plus
 * lookups that depend on that selection. The constructor sets up two pulleys, and the setters then
 * write one input to both of them or to the one at index 0 or 1. Questions about the selection
 * look only at the first selected type. Catalogue data is not kept here: loadBeltData asks the
 * process-wide BeltDataProvider to load it, and _getBaseBeltData picks the product line from the
 * type's code, which _getDDiff then searches.
 */
#include "belt_data_manager.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <iostream>
#include <memory>
#include <utility>

#include "models/arc_xy.h"
#include "models/point.h"
#include "models/pulley_xy.h"
#include "models/span_xy.h"
#include "models/tensioner_xy.h"
#include "provider/belt_data_provider.h"
#include "util/number_text.h"

namespace quorvane {

namespace {

using BDT = BeltDriveType;

bool inRange(const BeltDriveType& type, int from, int to) {
  return BeltDriveTypeExtension::isInRange(type, from, to);
}

// A fresh pulley with its own points and geometry records; only the driven pulley takes its
// speed from the belt.
PulleyXY defaultPulley(bool isDriver, double diameter) {
  // The two origins lie 800 apart on the x axis, so a fresh drive starts with a centre distance of
  // 800. Each call makes new shared objects, so changing the driver's origin or span through its
  // pointer leaves the driven pulley alone.
  return PulleyXY(PulleyXY::Params{
      .diameter = diameter,
      .origin = std::make_shared<Point>(Point{isDriver ? 0.0 : 800.0, 0.0}),
      .serviceFactor = std::make_shared<Point>(Point{1.2, 1.7}),
      .calcSpeed = !isDriver,
      .power = 1.0,
      .speed = 1750.0,
      .minSpeed = 3.0,
      .maxSpeed = 3.0,
      .span = std::make_shared<SpanXY>(),
      .arc = std::make_shared<ArcXY>(),
      .tensioner = std::make_shared<TensionerXY>(),
  });
}

// Order in which selected types are shown and calculated: the QZT wedge sections join the other
// wedge sections and the carbon sections come before the ribbed ones.
const std::array<const BeltDriveType*, 55>& sortOrder() {
  // The table holds addresses only, so building it does not depend on the type constants being
  // constructed first. The array size must equal the number of entries: with fewer entries the
  // rest would be null pointers, which _sortBeltDriveList dereferences.
  static const std::array<const BeltDriveType*, 55> order{
      &BDT::stNaClassicalA,  &BDT::stNaClassicalB,  &BDT::stNaClassicalC,  &BDT::stNaClassicalD,
      &BDT::stNaClassicalAX, &BDT::stNaClassicalBX, &BDT::stNaClassicalCX, &BDT::stNaWedge3V,
      &BDT::stNaWedge5V,     &BDT::stNaWedge8V,     &BDT::stNaWedge3VX,    &BDT::stNaWedge5VX,
      &BDT::stNaWedgeQzt3V,  &BDT::stNaWedgeQzt5V,  &BDT::stNaWedgeQzt8V,  &BDT::stNaKaldren3V,
      &BDT::stNaKaldren3VX,  &BDT::stNaKaldren5V,   &BDT::stNaKaldren5VX,  &BDT::stNaKaldren8V,
      &BDT::stNaKaldrenB,    &BDT::stNaKaldrenBX,   &BDT::stNaKaldrenC,    &BDT::stNaKaldrenCX,
      &BDT::stNaKaldrenD,    &BDT::stNaKaldren5VF,  &BDT::stNaKaldren8VF,  &BDT::stNaOlvendSPA,
      &BDT::stNaOlvendSPB,   &BDT::stNaOlvendSPC,   &BDT::stNaOlvendXPZ,   &BDT::stNaOlvendXPA,
      &BDT::stNaOlvendXPB,   &BDT::stNaOlvendXPC,   &BDT::stNaZentorXL,    &BDT::stNaZentorL,
      &BDT::stNaZentorH,     &BDT::stNaZentorXH,    &BDT::stNaZentorXXH,   &BDT::stNaTalvyn5M,
      &BDT::stNaTalvyn8M,    &BDT::stNaTalvyn14M,   &BDT::stNaTalvyn20M,   &BDT::stNaMorvath8M,
      &BDT::stNaMorvath14M,  &BDT::stNaQuessar8M,   &BDT::stNaQuessar14M,  &BDT::stNaBrenzo8XVP,
      &BDT::stNaBrenzo14XVP, &BDT::stNaLumethC8M,   &BDT::stNaLumethC14M,  &BDT::stNaOstrelPJ,
      &BDT::stNaOstrelPK,    &BDT::stNaOstrelPL,    &BDT::stNaOstrelPM,
  };
  return order;
}

}  // namespace

BeltDataManager::BeltDataManager(BeltDriveXY drive, InputConfig config)
    : beltDrive(std::move(drive)), inputConfig(std::move(config)) {
  // Pulleys already in the drive passed in are replaced. Index 0 is the driver and index 1 the
  // driven pulley, an order that setDriveRFlanged and setDriveNFlanged rely on.
  beltDrive.pulleys = {defaultPulley(true, 200), defaultPulley(false, 200)};
}

// Returns a reference, in the usual case to an element of the selection list, so it must not be
// kept across a change to that list. With no list or an empty one the fallback is stDravikA.
const BeltDriveType& BeltDataManager::_currentBeltType() const {
  const auto& list = inputConfig.beltDriveTypeList;
  if (list && !list->empty()) return list->front();
  return BeltDriveType::stDravikA;
}

// No exception leaves this method: a failure is written to stderr and reported as false, so the
// caller has to check the result.
bool BeltDataManager::loadBeltData(const std::string& key) {
  try {
    BeltDataProvider::instance().loadAssetData(key);
    return true;
  } catch (const std::exception& e) {
    std::cerr << "Loading Belt Failed: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "Loading Belt Failed: unknown error" << std::endl;
  }
  return false;
}

// The code ranges do not overlap, so the order of the tests does not matter. A code outside them
// all falls through to the Dravik data, and a new product line therefore needs its own range here.
std::shared_ptr<const BaseBeltData> BeltDataManager::_getBaseBeltData(
    const BeltDriveType& type) const {
  const BeltDataProvider& provider = BeltDataProvider::instance();
  if (inRange(type, 100, 132) || inRange(type, 148, 150)) return provider.getDravikData();
  if (inRange(type, 151, 154)) return provider.getOstrelData();
  if (inRange(type, 142, 143)) return provider.getMorvathData();
  if (inRange(type, 144, 145)) return provider.getQuessarData();
  if (inRange(type, 138, 141)) return provider.getTalvynData();
  if (inRange(type, 133, 137)) return provider.getZentorData();
  if (inRange(type, 146, 147)) return provider.getBrenzoData();
  if (inRange(type, 155, 156)) return provider.getLumethData();
  return provider.getDravikData();
}

// Only the ranges served by the Dravik and Ostrel catalogues are searched; other types give 0. The
// first row of the section wins, and a differential that is not a number also reads as 0, so a
// result of 0 does not tell these cases apart.
double BeltDataManager::_getDDiff(const BeltDriveType& type) const {
  if (!(inRange(type, 100, 132) || inRange(type, 148, 154))) return 0;
  const std::shared_ptr<const BaseBeltData> data = _getBaseBeltData(type);
  if (!data->datumDiameterDifferentials) return 0;
  // Catalogue rows name their section by the type's short name.
  for (const DatumDiameterDifferential& row : *data->datumDiameterDifferentials) {
    if (row.section == type.shortName) return parseLenient(row.datumDiameterDifferential);
  }
  return 0;
}

void BeltDataManager::_sortBeltDriveList(std::vector<BeltDriveType>& list) const {
  // Types missing from the order table sort by the length of the list being sorted.
  const int missingKey = static_cast<int>(list.size());
  // The key is the position in sortOrder. In a list of three, an unlisted type gets key 3, the
  // same as stNaClassicalD, and goes before stNaClassicalAX with key 4.
  auto key = [missingKey](const BeltDriveType& type) {
    const auto& order = sortOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (*order[i] == type) return static_cast<int>(i);
    }
    return missingKey;
  };
  // A stable sort keeps types with equal keys, such as two unlisted ones, in the order they came
  // in.
  std::stable_sort(
      list.begin(), list.end(),
      [&key](const BeltDriveType& a, const BeltDriveType& b) { return key(a) < key(b); });
}

void BeltDataManager::setPowerLoad(double power) {
  for (PulleyXY& pulley : beltDrive.pulleys) pulley.power = power;
}

void BeltDataManager::setServiceFactor(double vBeltServiceFactor, double syncServiceFactor) {
  for (PulleyXY& pulley : beltDrive.pulleys) {
    // x carries the V-belt factor and y the synchronous one, as in the 1.2 and 1.7 of
    // defaultPulley. Each pulley gets a new Point instead of a write through the old pointer, so
    // another holder of the old Point keeps its values.
    pulley.serviceFactor = std::make_shared<Point>(Point{vBeltServiceFactor, syncServiceFactor});
  }
}

void BeltDataManager::setDriveDirection(TDDirectionType direction) {
  for (PulleyXY& pulley : beltDrive.pulleys) pulley.directionType = direction;
}

bool BeltDataManager::setDriveRFlanged(bool flanged) {
  // at() throws std::out_of_range if the pulley list has been emptied, where plain indexing would
  // be undefined. The return value is just the argument handed back.
  beltDrive.pulleys.at(0).flanged = flanged;
  return flanged;
}

bool BeltDataManager::setDriveNFlanged(bool flanged) {
  beltDrive.pulleys.at(1).flanged = flanged;
  return flanged;
}

// The first selected type decides for the whole selection, and no selection gives false. Codes 126
// to 132 are left out here although _getDDiff treats them together with 100 to 125.
bool BeltDataManager::isStockBeltLengthInch() const {
  const auto& list = inputConfig.beltDriveTypeList;
  if (!list || list->empty()) return false;
  const BeltDriveType& type = list->front();
  return inRange(type, 100, 125) || inRange(type, 133, 137) || inRange(type, 148, 154);
}

bool BeltDataManager::isClassicalExistingSelected() const {
  const auto& list = inputConfig.beltDriveTypeList;
  if (!list || list->empty()) return false;
  return inRange(list->front(), 100, 107);
}

std::vector<BeltType> BeltDataManager::loadSynchronousBeltList() const {
  using D = BeltDesignType;
  // These groups have no belt category, so the design type alone tells them apart. The group order
  // is separate from sortOrder: Quessar comes first here but after Talvyn and Morvath there.
  return {
      {std::nullopt, D::quessar, {BDT::stNaQuessar8M, BDT::stNaQuessar14M}, false},
      {std::nullopt, D::syncCarbon, {BDT::stNaLumethC8M, BDT::stNaLumethC14M}, false},
      {std::nullopt, D::brenzo, {BDT::stNaBrenzo8XVP, BDT::stNaBrenzo14XVP}, false},
      {std::nullopt,
       D::talvyn,
       {BDT::stNaTalvyn5M, BDT::stNaTalvyn8M, BDT::stNaTalvyn14M, BDT::stNaTalvyn20M},
       false},
      {std::nullopt, D::morvath, {BDT::stNaMorvath8M, BDT::stNaMorvath14M}, true},
      {std::nullopt,
       D::zentor,
       {BDT::stNaZentorXL, BDT::stNaZentorL, BDT::stNaZentorH, BDT::stNaZentorXH,
        BDT::stNaZentorXXH},
       false},
  };
}

// Category and design type together are not a unique key: kaldrenDrenwick with bandedJoined
// appears twice, once for BX and CX and once for 3VX and 5VX. The QZT wedge types have a place in
// sortOrder but belong to no group here.
std::vector<BeltType> BeltDataManager::loadVBeltTypeList() const {
  using C = BeltCategory;
  using D = BeltDesignType;
  return {
      {C::vornPlus,
       D::classical,
       {BDT::stNaClassicalA, BDT::stNaClassicalB, BDT::stNaClassicalC, BDT::stNaClassicalD},
       false},
      {C::dravikCogged,
       D::classical,
       {BDT::stNaClassicalAX, BDT::stNaClassicalBX, BDT::stNaClassicalCX},
       false},
      {C::vornWedge, D::wedgeNarrow, {BDT::stNaWedge3V, BDT::stNaWedge5V, BDT::stNaWedge8V}, false},
      {C::cogged, D::wedgeNarrow, {BDT::stNaWedge3VX, BDT::stNaWedge5VX}, false},
      {C::vornKaldren,
       D::bandedJoined,
       {BDT::stNaKaldrenB, BDT::stNaKaldrenC, BDT::stNaKaldrenD},
       false},
      {C::kaldrenDrenwick, D::bandedJoined, {BDT::stNaKaldrenBX, BDT::stNaKaldrenCX}, false},
      {C::vornWedgeKaldren,
       D::bandedJoined,
       {BDT::stNaKaldren3V, BDT::stNaKaldren5V, BDT::stNaKaldren8V},
       false},
      {C::kaldrenDrenwick, D::bandedJoined, {BDT::stNaKaldren3VX, BDT::stNaKaldren5VX}, false},
      {C::kaldrenPlus, D::bandedJoined, {BDT::stNaKaldren5VF, BDT::stNaKaldren8VF}, false},
      {C::metric, D::metric, {BDT::stNaOlvendSPA, BDT::stNaOlvendSPB, BDT::stNaOlvendSPC}, false},
      {C::cogged,
       D::metric,
       {BDT::stNaOlvendXPZ, BDT::stNaOlvendXPA, BDT::stNaOlvendXPB, BDT::stNaOlvendXPC},
       false},
      {C::ostrel,
       D::ostrel,
       {BDT::stNaOstrelPJ, BDT::stNaOstrelPK, BDT::stNaOstrelPL, BDT::stNaOstrelPM},
       false},
  };
}

}  // namespace quorvane
