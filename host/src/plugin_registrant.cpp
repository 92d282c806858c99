#include "plugin_registrant.h"

#include "cloud/cloud_plugins.h"
#include "connectivity/connectivity_plugin.h"
#include "file_selector/file_selector_plugin.h"
#include "secure_storage/secure_storage_plugin.h"
#include "url_launcher/url_launcher_plugin.h"
#include "window_size/window_size_plugin.h"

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
