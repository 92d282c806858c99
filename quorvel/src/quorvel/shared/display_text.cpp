#include "quorvel/shared/display_text.h"

#include <algorithm>

#include "quorvel/shared/text_limits.h"

namespace quorvel {

namespace {

// The bytes of the first `limit` UTF-16 units, by the rule that cuts what is sent.
std::string_view prefixBytes(std::string_view text, qsizetype limit) {
  return utf16Prefix(text, static_cast<std::size_t>(std::max<qsizetype>(limit, 0)));
}

QString decoded(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QString boundedPrefix(const QString& text, qsizetype limit) {
  if (limit <= 0) return {};
  if (text.size() <= limit) return text;
  qsizetype cut = limit;
  if (text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut);
}

// Malformed bytes may decode to more units than the rule counted for them; the decoded prefix is
// cut once more so that the bound holds whatever the bytes are.
QString boundedPrefix(std::string_view text, qsizetype limit) {
  return boundedPrefix(decoded(prefixBytes(text, limit)), limit);
}

QString boundedDisplayText(const QString& text, qsizetype limit) {
  if (text.size() <= limit) return text;
  return boundedPrefix(text, limit) + QChar(0x2026);
}

QString boundedDisplayText(std::string_view text, qsizetype limit) {
  const std::string_view head = prefixBytes(text, limit);
  const QString shown = decoded(head);
  const bool cut = head.size() < text.size() || shown.size() > limit;
  return cut ? boundedPrefix(shown, limit) + QChar(0x2026) : shown;
}

}  // namespace quorvel
