#pragma once

// The rows of one section of a catalogue table: rows whose section text equals the type's short
// name, in file order.

#include <string>
#include <vector>

#include "quorvane_belt_data/models/base_belt_data.h"

namespace quorvane::SectionRows {

template <class Row>
std::vector<const Row*> of(const std::vector<Row>& table, const std::string& name) {
  std::vector<const Row*> rows;
  for (const Row& row : table) {
    if (row.section && *row.section == name) rows.push_back(&row);
  }
  return rows;
}

template <class Row>
const Row* first(const std::vector<Row>& table, const std::string& name) {
  for (const Row& row : table) {
    if (row.section && *row.section == name) return &row;
  }
  return nullptr;
}

// The recommended-diameter rows of a section through the catalogue's index: the rows of()
// gives, in the same order, without a scan of the whole table.
inline std::vector<const RecommendedPulleyDiameter*> recommended(const BaseBeltData& data,
                                                                 const std::string& name) {
  std::vector<const RecommendedPulleyDiameter*> rows;
  if (const CatalogueIndex::Section* section = data.index().section(name)) {
    rows.reserve(section->recommendedRows.size());
    for (std::size_t row : section->recommendedRows) {
      rows.push_back(&data.recommendedPulleyDiameters[row]);
    }
  }
  return rows;
}

// The section's recommended row at `position` (file order); null when there is none.
inline const RecommendedPulleyDiameter* recommendedAt(const BaseBeltData& data,
                                                      const std::string& name, int position) {
  const CatalogueIndex::Section* section = data.index().section(name);
  if (section == nullptr || position < 0 ||
      position >= static_cast<int>(section->recommendedRows.size())) {
    return nullptr;
  }
  return &data.recommendedPulleyDiameters[section->recommendedRows[static_cast<std::size_t>(
      position)]];
}

}  // namespace quorvane::SectionRows
