// The build's settings (flavours, credentials, base URLs, pinned roots, links, contacts), parsed
// once from the compiled-in settings file.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace quorvel {

class AppSettings {
 public:
  // The whole settings document.
  static const nlohmann::json& all();
  // The text at a JSON pointer such as "/services/analytics/baseUrl"; throws
  // std::out_of_range naming the pointer when it is absent or not a text.
  static std::string text(const std::string& pointer);
};

}  // namespace quorvel
