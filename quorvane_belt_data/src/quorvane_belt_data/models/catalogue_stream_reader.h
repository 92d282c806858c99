#pragma once

// Reading a catalogue file without a tree of the whole file. The text is scanned once by a
// token reader that builds each row of a wanted table straight from the tokens (views into the
// text, numbers read once) and reads it into its typed row at once. A file that reader does not
// take as it is (a syntax error, a value nested inside a row, a cell its column refuses, ...) is
// read again by the slower general reader, which builds each row as a small JSON value. Errors
// are those of parsing the whole file first and then reading its tables in the order they were
// registered: a syntax error anywhere wins over any cell error, and among cell errors the first
// table in reading order wins.

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

// A catalogue text handed over in pieces, so that the whole text never needs to be in memory.
class CatalogueTextSource {
 public:
  virtual ~CatalogueTextSource() = default;
  // Writes the next bytes of the text to `out` (at most `room`, which is at least kMinRoom) and
  // returns their count; 0 once the text has ended (or can no longer be read). Never throws
  // for the text's own faults.
  virtual std::size_t read(char* out, std::size_t room) = 0;
  // Once read() has given 0: whether the bytes handed over are the whole text, every check of
  // it passed. Rows read from a text that is not complete must not be used.
  virtual bool complete() const = 0;

  static constexpr std::size_t kMinRoom = 64;
};

class CatalogueStreamReader {
 public:
  // Reads one row object of the table; throws to refuse it.
  using RowReader = std::function<void(const nlohmann::json& row)>;
  // The same for a row of the token reader.
  using CellsReader = std::function<void(const CatalogueRow& row)>;
  // Forgets the rows read so far (a later member of the same name replaces the table).
  using Clear = std::function<void()>;

  // A table read by the general reader only.
  void table(const char* name, RowReader read, Clear clear);
  void table(const char* name, RowReader read, CellsReader readCells, Clear clear);

  template <class Row>
  void table(const char* name, std::vector<Row>& rows) {
    // The token reader's rows are gathered in blocks and moved into a list of their exact number
    // once the table has been read: each row moves twice, where growing the list (and giving
    // back its spare room) moved every row about three times and touched fresh memory for each
    // larger list.
    auto blocks = std::make_shared<std::vector<std::vector<Row>>>();
    table(
        name, [&rows](const nlohmann::json& row) { rows.push_back(Row::fromJson(row)); },
        [blocks](const CatalogueRow& row) {
          if (blocks->empty() || blocks->back().size() == kRowBlock) {
            blocks->emplace_back().reserve(kRowBlock);
          }
          blocks->back().push_back(Row::fromCells(row));
        },
        [&rows, blocks] {
          rows.clear();
          blocks->clear();
        });
    tables_.back().finish = [&rows, blocks] {
      std::size_t count = 0;
      for (const std::vector<Row>& block : *blocks) count += block.size();
      std::vector<Row> all;
      all.reserve(count);
      for (std::vector<Row>& block : *blocks) {
        for (Row& row : block) all.push_back(std::move(row));
      }
      blocks->clear();
      rows = std::move(all);
    };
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

  // Reads every registered table from a text handed over in pieces, keeping only a small
  // window of it (and the current row) in memory, with the token reader alone. Returns true
  // when that reader took the whole text and the source is complete: the tables then hold what
  // read() gives for the same text. Otherwise it returns false and every table is cleared; the
  // caller reads the whole text with read(), which tells its errors. Throws nothing else but
  // std::bad_alloc.
  bool readPieces(CatalogueTextSource& source);

  // Whether the last read was the token reader's (false: the general reader read it again).
  bool readByTokens() const { return readByTokens_; }

  // Rows gathered per block while a table is read by tokens.
  static constexpr std::size_t kRowBlock = 128;

  struct Table {
    std::string name;
    RowReader read;
    CellsReader readCells;  // empty: the file is read by the general reader
    Clear clear;
    std::function<void()> finish;  // called once the table's last row is read; may be empty
  };

 private:
  std::vector<Table> tables_;
  bool readByTokens_ = false;
};

}  // namespace quorvane
