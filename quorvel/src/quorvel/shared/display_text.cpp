#include "quorvel/shared/display_text.h"

#include <algorithm>

namespace quorvel {

namespace {

// A UTF-8 code point takes at most four bytes and gives at most two UTF-16 units, so `limit`
// units need at most 4 * limit bytes; the extra four let a cut sequence fall past the prefix.
std::string_view leadingBytes(std::string_view text, qsizetype limit) {
  const auto wanted = static_cast<std::size_t>(std::max<qsizetype>(limit, 0)) * 4 + 4;
  return text.substr(0, std::min(text.size(), wanted));
}

}  // namespace

QString boundedPrefix(const QString& text, qsizetype limit) {
  if (limit <= 0) return {};
  if (text.size() <= limit) return text;
  qsizetype cut = limit;
  if (text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut);
}

QString boundedPrefix(std::string_view text, qsizetype limit) {
  const std::string_view head = leadingBytes(text, limit);
  return boundedPrefix(QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size())), limit);
}

QString boundedDisplayText(const QString& text, qsizetype limit) {
  if (text.size() <= limit) return text;
  return boundedPrefix(text, limit) + QChar(0x2026);
}

QString boundedDisplayText(std::string_view text, qsizetype limit) {
  const std::string_view head = leadingBytes(text, limit);
  const QString decoded = QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size()));
  const bool cut = head.size() < text.size() || decoded.size() > limit;
  return cut ? boundedPrefix(decoded, limit) + QChar(0x2026) : decoded;
}

}  // namespace quorvel
