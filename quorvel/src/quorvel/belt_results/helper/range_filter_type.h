// The numeric columns' filter: "20" keeps values below 20, "10-20" keeps 10 up to below 20;
// anything else matches no row.
#pragma once

#include <optional>

#include <QString>

namespace quorvel {

struct RangeFilterType {
  static QString title() { return QStringLiteral("enter range e.g. 0-20"); }
  static bool compare(const std::optional<QString>& base, const std::optional<QString>& search);
};

}  // namespace quorvel
