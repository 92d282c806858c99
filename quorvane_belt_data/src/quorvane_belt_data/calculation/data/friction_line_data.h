#pragma once

// Lookups the V-belt and the ribbed belt accessors share; they differ in the columns read and in
// how an "Industry Standard" text names its belt or rib count.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane::FrictionLookup {

enum class Line { dravik, ostrel };

// A line's types, asked by code: the answers of a search of the line's list (types are equal by
// code), without a walk over the list at every stock length's lookup.
class LineTypes {
 public:
  explicit LineTypes(const std::vector<BeltDriveType>& belts);
  bool contains(const BeltDriveType& type) const {
    if (type.code < 0)
      return std::find(negative_.begin(), negative_.end(), type.code) != negative_.end();
    const auto at = static_cast<std::size_t>(type.code);
    return at < byCode_.size() && byCode_[at];
  }

 private:
  std::vector<bool> byCode_;
  std::vector<int> negative_;
};

// Stock length of a row: datum length (V-belts) or effective length (ribbed belts).
double stockLength(Line line, const StandardStockSize& row);

// Count an "Industry Standard" text stands for: V-belts the part before the first "/", ribbed
// belts the part after the last ASCII letter, read as a whole number; none when that part is
// empty or not a whole number.
std::optional<long long> countOf(Line line, std::string_view industryStandard);

struct StockEntry {
  const StandardStockSize* row;
  std::size_t position;
};
// The stock belt of the section for a length (within 0.1 mm) and count: a matching row with at
// most one Industry Standard entry gives position 0 whatever the count; otherwise the first
// entry whose count equals n. Rows of that length without the count are passed over.
std::optional<StockEntry> findStockEntry(Line line, const BeltDriveType& type,
                                         const BaseBeltData& catalogue, int count, double length);
// The SAP number getBeltSAPNumber gives for the stock belt found; "-" for none.
std::string sapOf(const std::optional<StockEntry>& entry);

// The sorted stock lengths of the section isStandardLength searches; null for a type outside
// `types` or without a section, which has no standard length.
const std::vector<CatalogueIndex::Entry>* standardLengths(Line line, const LineTypes& types,
                                                          const BeltDriveType& type,
                                                          const BaseBeltData& catalogue);
bool isStandardLength(Line line, const LineTypes& types, const BeltDriveType& type,
                      const BaseBeltData& catalogue, double length);
std::string getBeltSAPNumber(Line line, const LineTypes& types, const BeltDriveType& type,
                             int count, const BaseBeltData& catalogue, double length);
double getDDDiff(Line line, const LineTypes& types, const BeltDriveType& type,
                 const BaseBeltData& catalogue);
// The catalogue's own row (valid while the catalogue lives), or CentreDistanceAllowance::empty():
// callers that keep it copy it, the others read it in place.
const CentreDistanceAllowance& getCDALim(const LineTypes& types, const BeltDriveType& type,
                                         const BaseBeltData& catalogue, double length,
                                         double currentLength);
// getCDALim(types, type, catalogue, length, 0) of each of `lengths`, in order: the type and its
// section are looked up once.
std::vector<const CentreDistanceAllowance*> getCDALims(const LineTypes& types,
                                                       const BeltDriveType& type,
                                                       const BaseBeltData& catalogue,
                                                       const std::vector<double>& lengths);

}  // namespace quorvane::FrictionLookup
