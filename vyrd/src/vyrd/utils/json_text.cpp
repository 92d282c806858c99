#include "vyrd/utils/json_text.h"

#include "vyrd/errors/errors.h"

namespace vyrd {

bool nestedDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::string jsonText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_null()) return "null";
  return value.dump();
}

std::string memberText(const Json& object, const std::string& name) {
  if (!object.is_object()) return "null";
  auto it = object.find(name);
  return it == object.end() ? "null" : jsonText(*it);
}

Json orNull(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

namespace {
const Json& requireKind(const Json& object, const std::string& name, const char* record,
                        bool (Json::*test)() const noexcept, const char* kind) {
  if (!object.is_object())
    throw MalformedAnswerError(std::string(record) + ": answer is no object");
  auto it = object.find(name);
  if (it == object.end() || !((*it).*test)()) {
    throw MalformedAnswerError(std::string(record) + ": member \"" + name + "\" is not " + kind);
  }
  return *it;
}
}  // namespace

const Json& requireArray(const Json& object, const std::string& name, const char* record) {
  return requireKind(object, name, record, &Json::is_array, "an array");
}

const Json& requireObject(const Json& object, const std::string& name, const char* record) {
  return requireKind(object, name, record, &Json::is_object, "an object");
}

}  // namespace vyrd
