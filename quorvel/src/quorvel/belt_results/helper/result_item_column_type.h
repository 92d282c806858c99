// How grid columns sort: text columns by character code, numeric ones by value. Missing
// values come first in ascending order.
#pragma once

#include <optional>

#include <QString>
#include <QVariant>

namespace quorvel {

// The English number format's reading of a cell text: everything but digits, "-" and "."
// is dropped; a text that does not parse, or parses to no finite number, is 0.
double toNumber(const QString& text);

// Negative, 0 or positive, by character code, case-sensitive; a prefix comes first.
int compareTexts(const std::optional<QString>& a, const std::optional<QString>& b);
int compareNumbers(const std::optional<QString>& a, const std::optional<QString>& b);

// The belt type column.
struct DynamicValueColumnType {
  static int compare(const std::optional<QString>& a, const std::optional<QString>& b) {
    return compareTexts(a, b);
  }
};

struct ResultItemColumnType {
  bool isNumeric = false;
  int compare(const std::optional<QString>& a, const std::optional<QString>& b) const {
    return isNumeric ? compareNumbers(a, b) : compareTexts(a, b);
  }
};

}  // namespace quorvel
