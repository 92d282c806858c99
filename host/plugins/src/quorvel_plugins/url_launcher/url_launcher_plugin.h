#pragma once

#include <functional>
#include <memory>

#include <QUrl>

#include "vantro/plugin_registrar.h"

namespace quorvane {

inline constexpr const char* kUrlLauncherPluginName = "url_launcher";
// Method "launch" {"url": text}: hands an https, mailto or tel link to the desktop's default
// handler and replies true when it was handed over, false when the desktop refused it; any
// other link is refused with the error "refused", whose message never repeats the link.
inline constexpr const char* kUrlLauncherChannel = "quorvel/url_launcher";

// Opens a link in its default handler; true when it was handed over.
using UrlOpener = std::function<bool(const QUrl& url)>;

// Whether the plugin may open this link at all: https links with a host and no user
// information, mailto links with an address and no attachment parameters, and tel links of a
// plain phone number.
bool isLaunchableUrl(const QUrl& url);

// The plugin object; `opener` defaults to the desktop's handler.
std::unique_ptr<vantro::Plugin> makeUrlLauncherPlugin(vantro::PluginRegistrar& registrar,
                                                      UrlOpener opener);

// Does nothing when the registrar is null.
void registerUrlLauncherPlugin(vantro::PluginRegistrar* registrar);

}  // namespace quorvane
