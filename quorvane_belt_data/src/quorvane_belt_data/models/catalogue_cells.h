#pragma once

// Reading of catalogue files: the top-level object, its tables and the cells of one row by
// column kind. Cells stay texts (number tokens become their shortest decimal text); only the
// price lists hold numbers. Every column kind reads either a parsed JSON row or a row of the
// token reader (CatalogueRow) and gives the same cells for the same text.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane_belt_data/models/catalogue_errors.h"
#include "quorvane_belt_data/models/text_list.h"

namespace quorvane {

// One member value of a row as the token reader saw it: a scalar, or an array of scalars (rows
// with deeper values are read from a parsed tree instead). Texts are views into the catalogue
// text, or into the reader's scratch where escapes were decoded; they live as long as the row.
struct CatalogueValue {
  enum class Kind : std::uint8_t { null, boolean, integer, number, string, array };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0;                         // integer and number
  std::string_view text;                     // string: decoded; integer: its digits
  const CatalogueValue* elements = nullptr;  // array
  std::uint32_t count = 0;                   // array

  // The JSON type name, as error messages give it.
  const char* typeName() const;
};

// One row object of a table as the token reader saw it; the last of repeated members counts.
class CatalogueRow {
 public:
  // The member named `caption`; nullptr when there is none.
  const CatalogueValue* find(std::string_view caption) const {
    for (std::size_t i = keys.size(); i-- > 0;) {
      if (keys[i] == caption) return &values[i];
    }
    return nullptr;
  }
  // The same; where the reader gave the row `lookups`, the n-th lookup of a row whose keys are
  // those of the rows before it is answered from the n-th lookup of those rows when it names the
  // same caption (a row reader looks its columns up in the same order row after row). The same
  // address counts as the same caption: captions are texts that do not change (literals).
  const CatalogueValue* find(const char* caption) const;

  // A lookup made in a row with given keys: the caption, and its member (-1: none).
  struct Lookup {
    const char* address = nullptr;
    std::string caption;
    std::int32_t index = -1;
  };

  // Filled by the reader; reused from row to row.
  std::vector<std::string_view> keys;
  std::vector<CatalogueValue> values;
  // The lookups made in earlier rows with exactly these keys in this order, kept by the reader
  // (the row's lookups are added); nullptr: every lookup searches the keys.
  std::vector<Lookup>* lookups = nullptr;
  mutable std::size_t lookupsMade = 0;
};

// Converted text list: a missing or null cell gives an empty list, a single value a one-text
// list, and every array element its text.
std::vector<std::string> getSapList(const nlohmann::json& value);

// Number list: numbers stay numbers; texts (and the text of any other value) are parsed as
// decimal numbers. A single text that does not parse gives an empty list, an array element
// that does not parse fails with CatalogueTypeError.
std::vector<double> getPriceList(const nlohmann::json& value);

std::vector<std::string> getSapList(const CatalogueValue& value);
std::vector<double> getPriceList(const CatalogueValue& value);

namespace CatalogueCells {

// Deepest nesting of arrays and objects a catalogue may hold; real catalogues use four levels.
inline constexpr std::size_t kMaxNesting = 64;

// The text of any JSON value: a string as is, integer tokens as their digits, other numbers as
// formatDouble gives them, "true"/"false"/"null", and arrays and objects as "[a, b]" and
// "{key: value}" built from the texts of their members. A value nested deeper than kMaxNesting
// fails with CatalogueTypeError.
std::string valueText(const nlohmann::json& value);

// The member of a row named by `caption`; a shared null value when there is none.
const nlohmann::json& cell(const nlohmann::json& row, const char* caption);

// Column kinds. Each reads the member `caption` of the row object and throws
// CatalogueTypeError where the kind rejects the value.
std::optional<std::string> text(const nlohmann::json& row, const char* caption);
std::string textOfAnyValue(const nlohmann::json& row, const char* caption);
std::vector<std::string> textList(const nlohmann::json& row, const char* caption);
std::vector<std::string> textListAnySingleValue(const nlohmann::json& row, const char* caption);
std::optional<std::string> firstTextElseTextOfAnyValue(const nlohmann::json& row,
                                                       const char* caption);
std::optional<std::string> firstTextElseText(const nlohmann::json& row, const char* caption);

std::string valueText(const CatalogueValue& value);
const CatalogueValue& cell(const CatalogueRow& row, const char* caption);
std::optional<std::string> text(const CatalogueRow& row, const char* caption);
std::string textOfAnyValue(const CatalogueRow& row, const char* caption);
std::vector<std::string> textList(const CatalogueRow& row, const char* caption);
std::vector<std::string> textListAnySingleValue(const CatalogueRow& row, const char* caption);
std::optional<std::string> firstTextElseTextOfAnyValue(const CatalogueRow& row,
                                                       const char* caption);
std::optional<std::string> firstTextElseText(const CatalogueRow& row, const char* caption);

// The list kinds above as the rows hold them (the same texts and errors); the token reader's
// rows are packed straight from their views.
TextList textListCell(const nlohmann::json& row, const char* caption);
TextList textListAnySingleValueCell(const nlohmann::json& row, const char* caption);
TextList textListCell(const CatalogueRow& row, const char* caption);
TextList textListAnySingleValueCell(const CatalogueRow& row, const char* caption);

// Parses a whole catalogue text; throws CatalogueFormatError when it is not JSON or is nested
// deeper than kMaxNesting. The message never quotes the text.
nlohmann::json parseFile(std::string_view text);

// Throws CatalogueTypeError unless the parsed file is one JSON object.
void checkFile(const nlohmann::json& file);

// Throws CatalogueTypeError unless `table` is an array of objects (or null).
void checkTable(const nlohmann::json& table, const char* name);

// The rows of table `name` in file order; missing or null gives an empty list.
template <class Row>
std::vector<Row> table(const nlohmann::json& file, const char* name) {
  const nlohmann::json& value = cell(file, name);
  checkTable(value, name);
  std::vector<Row> rows;
  if (value.is_array()) {
    rows.reserve(value.size());
    for (const nlohmann::json& row : value) rows.push_back(Row::fromJson(row));
  }
  return rows;
}

// Reads table `name` into `rows`; an optional list is present (possibly empty) afterwards.
template <class Row>
void readTable(const nlohmann::json& file, const char* name, std::vector<Row>& rows) {
  rows = table<Row>(file, name);
}
template <class Row>
void readTable(const nlohmann::json& file, const char* name,
               std::optional<std::vector<Row>>& rows) {
  rows = table<Row>(file, name);
}

// The product cells a row of catalogue pulleys or stock belts ends with, read in this order
// (a token reader's row answers lookups in the order of the rows before it): product line,
// description, article numbers, industry standard and list prices.
template <class Row, class Cells>
void readProductCells(const Cells& cells, Row& row) {
  row.productLine = textListCell(cells, "Product Line");
  row.description = textListCell(cells, "Description");
  row.sap = getSapList(cell(cells, "SAP"));
  row.industryStandard = textListCell(cells, "Industry Standard");
  row.listPrice = getPriceList(cell(cells, "List Price (USD)"));
}

}  // namespace CatalogueCells
}  // namespace quorvane
