#include "quorvel_plugins/cloud/cloud_plugins.h"

namespace quorvane {

void registerCloudStorePlugin(vantro::PluginRegistrar* /*registrar*/) {}

void registerCloudCorePlugin(vantro::PluginRegistrar* /*registrar*/) {}

}  // namespace quorvane
