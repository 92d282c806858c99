#pragma once

#include "vantro/plugin_registrar.h"

namespace quorvane {

// The two cloud plugins are registered for completeness of the start-up order; the
// application never calls them, so they register no channel.
inline constexpr const char* kCloudStorePluginName = "cloud_store";
inline constexpr const char* kCloudCorePluginName = "cloud_core";

void registerCloudStorePlugin(vantro::PluginRegistrar* registrar);
void registerCloudCorePlugin(vantro::PluginRegistrar* registrar);

}  // namespace quorvane
