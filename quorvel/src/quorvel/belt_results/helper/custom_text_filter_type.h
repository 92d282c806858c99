// The text columns' filter: case-insensitive containment of the untrimmed search text; a
// search of blanks only matches nothing.
#pragma once

#include <optional>

#include <QString>

namespace quorvel {

struct CustomTextFilterType {
  static QString title() { return QStringLiteral("enter filter term"); }
  static bool compare(const std::optional<QString>& base, const std::optional<QString>& search) {
    if (!base || !search || search->trimmed().isEmpty()) return false;
    return base->toLower().contains(search->toLower());
  }
};

}  // namespace quorvel
