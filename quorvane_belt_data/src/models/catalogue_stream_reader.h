#pragma once

// Reading a catalogue file without a tree of the whole file: the text is scanned once, and each
// row of a wanted table is built as a small value of its own and read into its typed row at
// once. Errors are those of parsing the whole file first and then reading its tables in the
// order they were registered: a syntax error anywhere wins over any cell error, and among cell
// errors the first table in reading order wins.

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class CatalogueStreamReader {
 public:
  // Reads one row object of the table; throws to refuse it.
  using RowReader = std::function<void(const nlohmann::json& row)>;
  // Forgets the rows read so far (a later member of the same name replaces the table).
  using Clear = std::function<void()>;

  void table(const char* name, RowReader read, Clear clear);

  template <class Row>
  void table(const char* name, std::vector<Row>& rows) {
    table(
        name, [&rows](const nlohmann::json& row) { rows.push_back(Row::fromJson(row)); },
        [&rows] { rows.clear(); });
  }

  // A table that is present (possibly empty) once read.
  template <class Row>
  void table(const char* name, std::optional<std::vector<Row>>& rows) {
    table(name, rows.emplace());
  }

  // Scans the text and reads every registered table; throws CatalogueFormatError for text that
  // is not JSON or is nested more than CatalogueCells::kMaxNesting levels, and
  // CatalogueTypeError (or the row reader's error) otherwise, as described above.
  void read(std::string_view text);

  struct Table {
    std::string name;
    RowReader read;
    Clear clear;
  };

 private:
  std::vector<Table> tables_;
};

}  // namespace quorvane
