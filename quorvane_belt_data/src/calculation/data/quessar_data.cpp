/*
 * Looks up Quessar belt widths: the name appendix that belongs to a width, and whether a width is
 * stocked for a given section and pitch length.
 */
#include "calculation/data/quessar_data.h"

#include "calculation/data/catalogue_lookup.h"
#include "util/number_text.h"

namespace quorvane {

std::string QuessarData::getShortName(const BeltDriveType& type, double width) {
  for (const auto& entry : beltAppendixList) {
    // The width must equal the table entry exactly; a width between entries gives an empty
    // appendix.
    if (entry.beltDriveType == type && entry.width == width) return entry.appendix;
  }
  return "";
}

bool QuessarData::isStandardWidth(const BeltDriveType& type, const BaseBeltData& catalogue,
                                  const std::string& section, double pitchLength, double width) {
  if (!CatalogueLookup::contains(belts, type)) return false;
  for (const auto& row : CatalogueLookup::rowsOf(catalogue.standardStockSizes)) {
    if (!CatalogueLookup::sectionIs(row.section, section)) continue;
    // The pitch length may differ by a tolerance of 1.0, but the width below must match exactly.
    // Several rows can pass, so a row without the width does not end the search.
    if (!CatalogueLookup::within(parseLenient(row.pitchLength), pitchLength, 1.0)) continue;
    for (const auto& entry : row.beltWidthB) {
      if (parseLenient(entry) == width) return true;
    }
  }
  return false;
}

}  // namespace quorvane
