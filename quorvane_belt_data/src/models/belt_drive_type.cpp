#include "models/belt_drive_type.h"

#include <stdexcept>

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
  const int c = type.code;
  auto in = [c](int from, int to) { return from <= c && c <= to; };
  if (in(100, 104)) return "ardix V";
  if (in(105, 107)) return "ardix VX Drenwick";
  if (in(109, 111)) return "ardix V";
  if (in(112, 113) || in(129, 132)) return "ardix VX Drenwick";
  if (c == 120 || c == 122) return "ardix VX Kaldren Drenwick";
  if (in(114, 119) || c == 121 || c == 123) return "ardix V Kaldren";
  if (in(124, 125)) return "ardix V Kaldren Korvik";
  if (in(126, 128)) return "ardix V";
  if (in(151, 154)) return "ardix V Pelqor";
  if (in(144, 145)) return "ardix Nerolan™";
  if (in(142, 143)) return "Morvath";
  if (in(138, 141)) return "Talvyn";
  if (in(133, 137)) return "Zentor";
  if (in(146, 147)) return "Brenzo";
  if (in(155, 156)) return "Tarvex Carbon";
  return "Unknown";
}

}  // namespace BeltDriveUtils

}  // namespace quorvane
