#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "vantro/plugin_registrar.h"

namespace quorvane {

inline constexpr const char* kFileSelectorPluginName = "file_selector";
// Method "openFile" {"typeGroups": [{"label": text, "extensions": [text, ...]}, ...]}: shows
// the open-file dialog over the host window and replies with the chosen file's path, or null
// when the user cancelled. Without type groups every file is offered. While a dialog is open a
// further call is refused with "already_open".
inline constexpr const char* kFileSelectorChannel = "quorvel/file_selector";

// The dialog's name filters for the "typeGroups" argument, e.g. "Images (*.gif *.png)";
// extensions with characters other than letters and digits are left out, and labels lose
// parentheses, ';' separators, line breaks and other control characters.
QStringList nameFiltersFor(const nlohmann::json& typeGroups);

// Does nothing when the registrar is null.
void registerFileSelectorPlugin(vantro::PluginRegistrar* registrar);

}  // namespace quorvane
