#include "quorvane_belt_data/calculation/data/ostrel_data.h"

#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/calculation/data/friction_line_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {
constexpr auto kOstrelLine = FrictionLookup::Line::ostrel;

const FrictionLookup::LineTypes& ostrelOffered() {
  static const FrictionLookup::LineTypes types(OstrelData::belts);
  return types;
}
}  // namespace

const std::vector<CatalogueIndex::Entry>* OstrelData::standardLengths(
    const BeltDriveType& type, const BaseBeltData& catalogue) {
  return FrictionLookup::standardLengths(kOstrelLine, ostrelOffered(), type, catalogue);
}

bool OstrelData::isStandardLength(const BeltDriveType& type, const BaseBeltData& catalogue,
                                  double length) {
  return FrictionLookup::isStandardLength(kOstrelLine, ostrelOffered(), type, catalogue, length);
}

double OstrelData::standardDiameter(const RecommendedPulleyDiameter& row) {
  return row.effectiveDiameter.empty() ? 0 : parseLenient(row.effectiveDiameter.front());
}

bool OstrelData::isStandardDiameter(const BeltDriveType& type, const BaseBeltData& catalogue,
                                    double diameter) {
  if (!ostrelOffered().contains(type)) return false;
  const CatalogueIndex::Section* section = CatalogueLookup::sectionOf(catalogue, type);
  if (!section) return false;
  // Rows are read in file order: a row without an effective diameter before the first match is
  // a catalogue fault.
  std::size_t match = CatalogueIndex::kNone;
  CatalogueIndex::forEachWithin(section->byFirstEffectiveDiameter, diameter, 0.1,
                                [&](const CatalogueIndex::Entry& entry) {
                                  if (entry.row < match) match = entry.row;
                                });
  if (section->firstWithoutEffectiveDiameter < match) {
    throw CatalogueLookupError("No element: recommended pulley of section " + type.shortName +
                               " has no effective diameter");
  }
  return match != CatalogueIndex::kNone;
}

std::string OstrelData::getBeltSAPNumber(const BeltDriveType& type, int ribs,
                                         const BaseBeltData& catalogue, double length) {
  return FrictionLookup::getBeltSAPNumber(kOstrelLine, ostrelOffered(), type, ribs, catalogue,
                                          length);
}

std::string OstrelData::getShortName(const BeltDriveType& type, double width) {
  return CatalogueLookup::shortNameOf(beltAppendixList, type, width);
}

double OstrelData::getDDDiff(const BeltDriveType& type, const BaseBeltData& catalogue) {
  return FrictionLookup::getDDDiff(kOstrelLine, ostrelOffered(), type, catalogue);
}

const CentreDistanceAllowance& OstrelData::getCDALim(const BeltDriveType& type,
                                                     const BaseBeltData& catalogue, double length,
                                                     double currentLength) {
  return FrictionLookup::getCDALim(ostrelOffered(), type, catalogue, length, currentLength);
}

std::vector<const CentreDistanceAllowance*> OstrelData::getCDALims(
    const BeltDriveType& type, const BaseBeltData& catalogue, const std::vector<double>& lengths) {
  return FrictionLookup::getCDALims(ostrelOffered(), type, catalogue, lengths);
}

}  // namespace quorvane
