// Reading answer members the way every endpoint does: as text, "null" when absent.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vyrd {

// Bodies keep member order: requests send members in their listed order, and the secret
// answer's first member is the value.
using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects read from a peer. The parser, and every copy of a
// parsed value, recurse once per level: a small, deep answer would otherwise overflow the stack.
inline constexpr std::size_t kMaxJsonDepth = 64;

// True when the text nests arrays and objects deeper than limit (brackets inside strings are
// not counted). Cheap enough to run before every parse.
bool nestedDeeperThan(std::string_view text, std::size_t limit = kMaxJsonDepth);

// A value as text: a text unchanged, a number in decimal, a truth value "true"/"false",
// null "null", arrays and objects as compact JSON.
std::string jsonText(const Json& value);
// The member of an object as text; "null" when the member is absent or the value no object.
std::string memberText(const Json& object, const std::string& name);
// An optional request field as JSON: its text, or null when unset.
Json orNull(const std::optional<std::string>& value);
// True when the optional text is unset or empty.
inline bool absentOrEmpty(const std::optional<std::string>& value) {
  return !value || value->empty();
}

// Kind checks of members that the answers name a kind for; a mismatch throws
// MalformedAnswerError naming the record and the member.
const Json& requireArray(const Json& object, const std::string& name, const char* record);
const Json& requireObject(const Json& object, const std::string& name, const char* record);

}  // namespace vyrd
