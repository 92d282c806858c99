#pragma once

#include <stdexcept>

namespace quorvane {

// A catalogue text that is not JSON; carries the parser's message.
class CatalogueFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A catalogue value of the wrong JSON kind: the top level, a table, a row or a cell whose
// column kind rejects it. Any of them fails the whole file.
class CatalogueTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A row or cell the calculation cannot do without is missing from a loaded catalogue. The
// message names the product line, the section and the column; the calculation fails with it
// instead of rejecting every candidate in silence.
class CatalogueDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorvane
