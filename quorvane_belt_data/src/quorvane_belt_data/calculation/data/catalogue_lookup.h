#pragma once

// Row selection and cell reading shared by the per-line catalogue accessors.

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_type_name_appendix.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

// A row the catalogue holds for every section of its line is missing, or a list of a row is
// shorter than a parallel list says it is.
class CatalogueLookupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace CatalogueLookup {

// Lists the reader never filled count as empty.
template <typename Row>
const std::vector<Row>& rowsOf(const std::vector<Row>& rows) {
  return rows;
}
template <typename Row>
const std::vector<Row>& rowsOf(const std::optional<std::vector<Row>>& rows) {
  static const std::vector<Row> kEmpty;
  return rows ? *rows : kEmpty;
}

inline bool sectionIs(const std::optional<std::string>& section, const std::string& shortName) {
  return section && *section == shortName;
}
inline bool sectionIs(const std::string& section, const std::string& shortName) {
  return section == shortName;
}

template <typename Row>
bool inSection(const Row& row, const BeltDriveType& type) {
  return sectionIs(row.section, type.shortName);
}

// The type's section in the catalogue's index; null when no searched table has a row of it.
inline const CatalogueIndex::Section* sectionOf(const BaseBeltData& catalogue,
                                                const BeltDriveType& type) {
  return catalogue.index().section(type);
}

// First row of the section, or null.
template <typename Rows>
auto firstOfSection(const Rows& rows, const BeltDriveType& type) -> decltype(&rowsOf(rows)[0]) {
  for (const auto& row : rowsOf(rows)) {
    if (inSection(row, type)) return &row;
  }
  return nullptr;
}

// As firstOfSection, but a missing row is a catalogue fault.
template <typename Rows>
const auto& requireFirstOfSection(const Rows& rows, const BeltDriveType& type, const char* table) {
  const auto* row = firstOfSection(rows, type);
  if (!row) {
    throw CatalogueLookupError(std::string("No element: no ") + table + " row for section " +
                               type.shortName);
  }
  return *row;
}

// Strictly closer than the tolerance; NaN never matches.
inline bool within(double a, double b, double tolerance) {
  return std::fabs(a - b) < tolerance;
}

inline bool contains(const std::vector<BeltDriveType>& belts, const BeltDriveType& type) {
  return std::find(belts.begin(), belts.end(), type) != belts.end();
}

// Entry `index` of a list that runs in parallel with the one the index was found in.
template <typename T>
const T& parallelEntry(const std::vector<T>& list, std::size_t index, const char* column) {
  if (index >= list.size()) {
    throw CatalogueLookupError(std::string("Column \"") + column + "\" has no entry " +
                               std::to_string(index));
  }
  return list[index];
}
inline std::string parallelEntry(const TextList& list, std::size_t index, const char* column) {
  if (index >= list.size()) {
    throw CatalogueLookupError(std::string("Column \"") + column + "\" has no entry " +
                               std::to_string(index));
  }
  return list[index];
}

// The name rule of the appendix lists: the appendix of the first entry of the section with exactly
// this width, else the name of the section's last entry; empty when the section has no entry.
inline std::string shortNameOf(const std::vector<BeltTypeNameAppendix>& appendices,
                               const BeltDriveType& type, double width) {
  std::string name;
  for (const auto& entry : appendices) {
    if (!(entry.beltDriveType == type)) continue;
    name = entry.name;
    if (entry.width == width) return entry.appendix;
  }
  return name;
}

}  // namespace CatalogueLookup
}  // namespace quorvane
