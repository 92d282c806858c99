#include "quorvane_belt_data/calculation/data/friction_line_data.h"

#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::FrictionLookup {

namespace {

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

LineTypes::LineTypes(const std::vector<BeltDriveType>& belts) {
  for (const BeltDriveType& type : belts) {
    if (type.code < 0) {
      negative_.push_back(type.code);
      continue;
    }
    const auto at = static_cast<std::size_t>(type.code);
    if (at >= byCode_.size()) byCode_.resize(at + 1);
    byCode_[at] = true;
  }
}

double stockLength(Line line, const StandardStockSize& row) {
  return parseLenient(line == Line::dravik ? row.datumLength : row.effectiveLength);
}

std::optional<long long> countOf(Line line, std::string_view text) {
  std::string_view part = text;
  if (line == Line::dravik) {
    part = text.substr(0, text.find('/'));
  } else {
    for (std::size_t i = text.size(); i > 0; --i) {
      if (isAsciiLetter(text[i - 1])) {
        part = text.substr(i);
        break;
      }
    }
  }
  if (part.empty()) return std::nullopt;
  const auto count = tryParseWhole(part);
  if (!count) return std::nullopt;
  return static_cast<long long>(*count);
}

namespace {

const std::vector<CatalogueIndex::Entry>& lengthsOf(Line line, const CatalogueIndex::Section& s) {
  return line == Line::dravik ? s.byDatumLength : s.byEffectiveLength;
}

}  // namespace

std::optional<StockEntry> findStockEntry(Line line, const BeltDriveType& type,
                                         const BaseBeltData& catalogue, int count, double length) {
  const CatalogueIndex::Section* section = CatalogueLookup::sectionOf(catalogue, type);
  if (!section) return std::nullopt;
  // The first matching row in file order among the few of about that length.
  std::optional<StockEntry> found;
  std::size_t foundRow = 0;
  CatalogueIndex::forEachWithin(
      lengthsOf(line, *section), length, 0.1, [&](const CatalogueIndex::Entry& entry) {
        if (found && foundRow < entry.row) return;
        const StandardStockSize& row = catalogue.standardStockSizes[entry.row];
        if (row.industryStandard.size() <= 1) {
          found = StockEntry{&row, 0};
          foundRow = entry.row;
          return;
        }
        for (std::size_t j = 0; j < row.industryStandard.size(); ++j) {
          if (countOf(line, row.industryStandard[j]) == count) {
            found = StockEntry{&row, j};
            foundRow = entry.row;
            return;
          }
        }
      });
  return found;
}

const std::vector<CatalogueIndex::Entry>* standardLengths(Line line, const LineTypes& types,
                                                          const BeltDriveType& type,
                                                          const BaseBeltData& catalogue) {
  if (!types.contains(type)) return nullptr;
  const CatalogueIndex::Section* section = CatalogueLookup::sectionOf(catalogue, type);
  return section ? &lengthsOf(line, *section) : nullptr;
}

bool isStandardLength(Line line, const LineTypes& types, const BeltDriveType& type,
                      const BaseBeltData& catalogue, double length) {
  const std::vector<CatalogueIndex::Entry>* lengths = standardLengths(line, types, type, catalogue);
  return lengths && CatalogueIndex::anyWithin(*lengths, length, 0.1);
}

std::string getBeltSAPNumber(Line line, const LineTypes& types, const BeltDriveType& type,
                             int count, const BaseBeltData& catalogue, double length) {
  if (!types.contains(type)) return "-";
  return sapOf(findStockEntry(line, type, catalogue, count, length));
}

std::string sapOf(const std::optional<StockEntry>& entry) {
  if (!entry) return "-";
  const auto& sap = entry->row->sap;
  // A row without count entries may also have no SAP number at all.
  if (entry->row->industryStandard.size() <= 1 && sap.empty()) return "-";
  return CatalogueLookup::parallelEntry(sap, entry->position, "SAP");
}

double getDDDiff(Line line, const LineTypes& types, const BeltDriveType& type,
                 const BaseBeltData& catalogue) {
  if (!types.contains(type)) return 0;
  const auto& row = CatalogueLookup::requireFirstOfSection(catalogue.datumDiameterDifferentials,
                                                           type, "diameter differential");
  return parseLenient(line == Line::dravik ? row.datumDiameterDifferential
                                           : row.effectiveDiameterDifferential);
}

namespace {

// The first row of the section whose "Up to datum length" reaches the length.
const CentreDistanceAllowance& sectionAllowance(const CatalogueIndex::Section& section,
                                                const BaseBeltData& catalogue, double length) {
  const std::size_t at =
      CatalogueIndex::firstReaching(section.upToDatumReach, section.upToDatumLengths, length);
  if (at == section.allowanceRows.size()) return CentreDistanceAllowance::empty();
  return catalogue.centreDistanceAllowances[section.allowanceRows[at]];
}

}  // namespace

const CentreDistanceAllowance& getCDALim(const LineTypes& types, const BeltDriveType& type,
                                         const BaseBeltData& catalogue, double length,
                                         double currentLength) {
  if (length == 0) length = currentLength;
  if (!types.contains(type)) return CentreDistanceAllowance::empty();
  const CatalogueIndex::Section* section = CatalogueLookup::sectionOf(catalogue, type);
  if (!section) return CentreDistanceAllowance::empty();
  return sectionAllowance(*section, catalogue, length);
}

std::vector<const CentreDistanceAllowance*> getCDALims(const LineTypes& types,
                                                       const BeltDriveType& type,
                                                       const BaseBeltData& catalogue,
                                                       const std::vector<double>& lengths) {
  const CatalogueIndex::Section* section =
      types.contains(type) ? CatalogueLookup::sectionOf(catalogue, type) : nullptr;
  std::vector<const CentreDistanceAllowance*> rows;
  rows.reserve(lengths.size());
  for (const double length : lengths) {
    rows.push_back(section ? &sectionAllowance(*section, catalogue, length)
                           : &CentreDistanceAllowance::empty());
  }
  return rows;
}

}  // namespace quorvane::FrictionLookup
