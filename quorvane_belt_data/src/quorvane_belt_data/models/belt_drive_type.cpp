#include "quorvane_belt_data/models/belt_drive_type.h"

#include <stdexcept>

#include "quorvane_belt_data/models/product_line.h"

namespace quorvane {

const std::vector<BeltDriveType>& BeltDriveType::values() {
  static const std::vector<BeltDriveType> all = [] {
    const BeltDriveType* const declared[] = {
        &BeltDriveType::stDravikA,       &BeltDriveType::stNaClassicalZ,
        &BeltDriveType::stNaClassicalA,  &BeltDriveType::stNaClassicalB,
        &BeltDriveType::stNaClassicalC,  &BeltDriveType::stNaClassicalD,
        &BeltDriveType::stNaClassicalAX, &BeltDriveType::stNaClassicalBX,
        &BeltDriveType::stNaClassicalCX, &BeltDriveType::stNaWedgeZ,
        &BeltDriveType::stNaWedge3V,     &BeltDriveType::stNaWedge5V,
        &BeltDriveType::stNaWedge8V,     &BeltDriveType::stNaWedge3VX,
        &BeltDriveType::stNaWedge5VX,    &BeltDriveType::stNaKaldren3V,
        &BeltDriveType::stNaKaldren3VX,  &BeltDriveType::stNaKaldren5V,
        &BeltDriveType::stNaKaldren5VX,  &BeltDriveType::stNaKaldren8V,
        &BeltDriveType::stNaKaldrenB,    &BeltDriveType::stNaKaldrenBX,
        &BeltDriveType::stNaKaldrenC,    &BeltDriveType::stNaKaldrenCX,
        &BeltDriveType::stNaKaldrenD,    &BeltDriveType::stNaKaldren5VF,
        &BeltDriveType::stNaKaldren8VF,  &BeltDriveType::stNaOlvendSPA,
        &BeltDriveType::stNaOlvendSPB,   &BeltDriveType::stNaOlvendSPC,
        &BeltDriveType::stNaOlvendXPZ,   &BeltDriveType::stNaOlvendXPA,
        &BeltDriveType::stNaOlvendXPB,   &BeltDriveType::stNaOlvendXPC,
        &BeltDriveType::stNaZentorXL,    &BeltDriveType::stNaZentorL,
        &BeltDriveType::stNaZentorH,     &BeltDriveType::stNaZentorXH,
        &BeltDriveType::stNaZentorXXH,   &BeltDriveType::stNaTalvyn5M,
        &BeltDriveType::stNaTalvyn8M,    &BeltDriveType::stNaTalvyn14M,
        &BeltDriveType::stNaTalvyn20M,   &BeltDriveType::stNaMorvath8M,
        &BeltDriveType::stNaMorvath14M,  &BeltDriveType::stNaQuessar8M,
        &BeltDriveType::stNaQuessar14M,  &BeltDriveType::stNaBrenzo8XVP,
        &BeltDriveType::stNaBrenzo14XVP, &BeltDriveType::stNaWedgeQzt3V,
        &BeltDriveType::stNaWedgeQzt5V,  &BeltDriveType::stNaWedgeQzt8V,
        &BeltDriveType::stNaOstrelPJ,    &BeltDriveType::stNaOstrelPK,
        &BeltDriveType::stNaOstrelPL,    &BeltDriveType::stNaOstrelPM,
        &BeltDriveType::stNaLumethC8M,   &BeltDriveType::stNaLumethC14M};
    std::vector<BeltDriveType> list;
    list.reserve(std::size(declared));
    for (const BeltDriveType* type : declared) list.push_back(*type);
    return list;
  }();
  return all;
}

std::optional<BeltDriveType> BeltDriveType::tryFromName(std::string_view name) {
  for (const BeltDriveType& type : values()) {
    if (type.name_ == name) return type;
  }
  return std::nullopt;
}

const BeltDriveType& BeltDriveType::fromName(std::string_view name) {
  for (const BeltDriveType& type : values()) {
    if (type.name_ == name) return type;
  }
  throw std::invalid_argument("Unknown belt drive type name: " + std::string(name));
}

std::optional<BeltDriveType> BeltDriveType::tryFromCode(int code) {
  for (const BeltDriveType& type : values()) {
    if (type.code == code) return type;
  }
  return std::nullopt;
}

const BeltDriveType& BeltDriveType::fromCode(int code) {
  for (const BeltDriveType& type : values()) {
    if (type.code == code) return type;
  }
  throw std::invalid_argument("Unknown belt drive type code: " + std::to_string(code));
}

std::string BeltDriveType::toString() const {
  return "BeltDriveType." + std::string(name_);
}

namespace BeltDriveUtils {

std::string getBeltDriveCategoryName(const BeltDriveType& type) {
  const VBeltGroup group = ProductLines::vBeltGroup(type);
  if (group != VBeltGroup::none) return std::string(ProductLines::groupCategoryName(group));
  const std::string_view name = ProductLines::displayName(ProductLines::of(type));
  return name.empty() ? "Unknown" : std::string(name);
}

}  // namespace BeltDriveUtils

}  // namespace quorvane
