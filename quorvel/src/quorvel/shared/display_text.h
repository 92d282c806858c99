// Texts a saved record brings are shown at a bounded cost. A record's name or description may be
// megabytes long (nothing upstream caps them), and laying text out costs in proportion to its
// length; so only a bounded prefix of it ever reaches a label, a field or a grid cell.
#pragma once

#include <QString>
#include <string_view>

namespace quorvel {

// More than any label, cell or tip shows of one record text.
inline constexpr qsizetype kDisplayTextLimit = 2000;

// The first `limit` UTF-16 units of the UTF-8 `text`, never half a surrogate pair. Only the
// bytes the prefix needs are decoded.
QString boundedPrefix(std::string_view text, qsizetype limit);
QString boundedPrefix(const QString& text, qsizetype limit);

// The same prefix for display: "…" ends a text that was cut.
QString boundedDisplayText(std::string_view text, qsizetype limit = kDisplayTextLimit);
QString boundedDisplayText(const QString& text, qsizetype limit = kDisplayTextLimit);

}  // namespace quorvel
