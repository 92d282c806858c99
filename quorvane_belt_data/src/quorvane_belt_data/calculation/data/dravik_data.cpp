#include "quorvane_belt_data/calculation/data/dravik_data.h"

#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/calculation/data/friction_line_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {
constexpr auto kDravikLine = FrictionLookup::Line::dravik;

const FrictionLookup::LineTypes& dravikOffered() {
  static const FrictionLookup::LineTypes types(DravikData::belts);
  return types;
}
}  // namespace

const std::vector<CatalogueIndex::Entry>* DravikData::standardLengths(
    const BeltDriveType& type, const BaseBeltData& catalogue) {
  return FrictionLookup::standardLengths(kDravikLine, dravikOffered(), type, catalogue);
}

bool DravikData::isStandardLength(const BeltDriveType& type, const BaseBeltData& catalogue,
                                  double length) {
  return FrictionLookup::isStandardLength(kDravikLine, dravikOffered(), type, catalogue, length);
}

bool DravikData::isStandardDiameter(const BeltDriveType& type, const BaseBeltData& catalogue,
                                    double diameter) {
  if (!dravikOffered().contains(type)) return false;
  const CatalogueIndex::Section* section = CatalogueLookup::sectionOf(catalogue, type);
  return section && CatalogueIndex::anyWithin(section->byDatumDiameter, diameter, 0.1);
}

double DravikData::standardDiameter(const RecommendedPulleyDiameter& row) {
  return parseLenient(row.datumDiameter);
}

double DravikData::getCosts(const BeltDriveType& type, int count, const BaseBeltData& catalogue,
                            double length) {
  return costOf(stockBelt(type, count, catalogue, length), count);
}

std::optional<FrictionLookup::StockEntry> DravikData::stockBelt(const BeltDriveType& type,
                                                                int count,
                                                                const BaseBeltData& catalogue,
                                                                double length) {
  if (!dravikOffered().contains(type)) return std::nullopt;
  return FrictionLookup::findStockEntry(kDravikLine, type, catalogue, count, length);
}

double DravikData::costOf(const std::optional<FrictionLookup::StockEntry>& entry, int count) {
  if (!entry) return 0;
  const auto& prices = entry->row->listPrice;
  if (entry->row->industryStandard.size() <= 1 && prices.empty()) return 0;
  return CatalogueLookup::parallelEntry(prices, entry->position, "List Price (USD)") * count;
}

std::string DravikData::getBeltSAPNumber(const BeltDriveType& type, int count,
                                         const BaseBeltData& catalogue, double length) {
  return FrictionLookup::getBeltSAPNumber(kDravikLine, dravikOffered(), type, count, catalogue,
                                          length);
}

std::string DravikData::sapOf(const std::optional<FrictionLookup::StockEntry>& belt) {
  return FrictionLookup::sapOf(belt);
}

std::string DravikData::getName(const BeltDriveType& type, const BaseBeltData& catalogue,
                                double length) {
  if (!dravikOffered().contains(type)) return "N/A";
  const CatalogueIndex::Section* section = CatalogueLookup::sectionOf(catalogue, type);
  if (!section) return "N/A";
  // The first row in file order of about that length.
  const StandardStockSize* found = nullptr;
  CatalogueIndex::forEachWithin(
      section->byDatumLength, length, 0.1, [&](const CatalogueIndex::Entry& entry) {
        const StandardStockSize* row = &catalogue.standardStockSizes[entry.row];
        if (!found || row < found) found = row;
      });
  if (!found) return "N/A";
  if (found->bName.empty()) {
    throw CatalogueLookupError("No element: stock belt of section " + type.shortName +
                               " has no catalogue name");
  }
  return found->bName.front();
}

double DravikData::getDDDiff(const BeltDriveType& type, const BaseBeltData& catalogue) {
  return FrictionLookup::getDDDiff(kDravikLine, dravikOffered(), type, catalogue);
}

const CentreDistanceAllowance& DravikData::getCDALim(const BeltDriveType& type,
                                                     const BaseBeltData& catalogue, double length,
                                                     double currentLength) {
  return FrictionLookup::getCDALim(dravikOffered(), type, catalogue, length, currentLength);
}

std::vector<const CentreDistanceAllowance*> DravikData::getCDALims(
    const BeltDriveType& type, const BaseBeltData& catalogue, const std::vector<double>& lengths) {
  return FrictionLookup::getCDALims(dravikOffered(), type, catalogue, lengths);
}

}  // namespace quorvane
