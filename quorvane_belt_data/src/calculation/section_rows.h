#pragma once

// The rows of one section of a catalogue table: rows whose section text equals the type's short
// name, in file order.

#include <string>
#include <vector>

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

}  // namespace quorvane::SectionRows
