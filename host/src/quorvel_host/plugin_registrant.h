#pragma once

#include "vantro/plugin_registrar.h"

namespace quorvane {

// Registers the platform plugins with the engine, always in the same order; a plugin whose
// registrar the engine refuses (null) gets that null.
void registerAllPlugins(vantro::PluginRegistry* registry);

}  // namespace quorvane
