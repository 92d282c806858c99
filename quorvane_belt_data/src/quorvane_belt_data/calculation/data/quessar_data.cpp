#include "quorvane_belt_data/calculation/data/quessar_data.h"

#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

std::string QuessarData::getShortName(const BeltDriveType& type, double width) {
  for (const auto& entry : beltAppendixList) {
    if (entry.beltDriveType == type && entry.width == width) return entry.appendix;
  }
  return "";
}

bool QuessarData::isStandardWidth(const BeltDriveType& type, const BaseBeltData& catalogue,
                                  const std::string& section, double pitchLength, double width) {
  if (!CatalogueLookup::contains(belts, type)) return false;
  const CatalogueIndex::Section* rows = catalogue.index().section(section);
  if (!rows) return false;
  bool found = false;
  CatalogueIndex::forEachWithin(
      rows->byPitchLength, pitchLength, 1.0, [&](const CatalogueIndex::Entry& entry) {
        for (const auto& text : catalogue.standardStockSizes[entry.row].beltWidthB) {
          if (parseLenient(text) == width) found = true;
        }
      });
  return found;
}

}  // namespace quorvane
