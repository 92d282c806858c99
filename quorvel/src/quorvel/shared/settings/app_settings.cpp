#include "quorvel/shared/settings/app_settings.h"

#include <stdexcept>

#include "settings_data.h"

namespace quorvel {

const nlohmann::json& AppSettings::all() {
  static const nlohmann::json settings = nlohmann::json::parse(settings_data::kSettingsJson);
  return settings;
}

std::string AppSettings::text(const std::string& pointer) {
  const nlohmann::json::json_pointer path(pointer);
  const auto& settings = all();
  if (!settings.contains(path) || !settings.at(path).is_string()) {
    throw std::out_of_range("Setting missing or not a text: " + pointer);
  }
  return settings.at(path).get<std::string>();
}

}  // namespace quorvel
