#pragma once

#include "vantro/plugin_registrar.h"

namespace quorvane {

inline constexpr const char* kWindowSizePluginName = "window_size";
// Method "setMinWindowSize" {"width": number, "height": number} in logical pixels: sets the
// host window's minimum size, scaled to the DPI of its screen. Replies null. A size beyond the
// screen's available area is refused with "bad_arguments" and changes nothing.
inline constexpr const char* kWindowSizeChannel = "quorvel/window_size";

// Does nothing when the registrar is null.
void registerWindowSizePlugin(vantro::PluginRegistrar* registrar);

}  // namespace quorvane
