#include "quorvel_host/plugin_registrant.h"

#include "quorvel_plugins/cloud/cloud_plugins.h"
#include "quorvel_plugins/connectivity/connectivity_plugin.h"
#include "quorvel_plugins/file_selector/file_selector_plugin.h"
#include "quorvel_plugins/secure_storage/secure_storage_plugin.h"
#include "quorvel_plugins/url_launcher/url_launcher_plugin.h"
#include "quorvel_plugins/window_size/window_size_plugin.h"

namespace quorvane {

void registerAllPlugins(vantro::PluginRegistry* registry) {
  registerCloudStorePlugin(registry->registrarForPlugin(kCloudStorePluginName));
  registerConnectivityPlugin(registry->registrarForPlugin(kConnectivityPluginName));
  registerWindowSizePlugin(registry->registrarForPlugin(kWindowSizePluginName));
  registerFileSelectorPlugin(registry->registrarForPlugin(kFileSelectorPluginName));
  registerCloudCorePlugin(registry->registrarForPlugin(kCloudCorePluginName));
  registerSecureStoragePlugin(registry->registrarForPlugin(kSecureStoragePluginName));
  registerUrlLauncherPlugin(registry->registrarForPlugin(kUrlLauncherPluginName));
}

}  // namespace quorvane
