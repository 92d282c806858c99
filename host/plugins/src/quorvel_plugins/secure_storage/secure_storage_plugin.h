#pragma once

#include <memory>
#include <string>

#include "quorvel_plugins/secure_storage/secret_store.h"
#include "vantro/plugin_registrar.h"

namespace quorvane {

inline constexpr const char* kSecureStoragePluginName = "secure_storage";
// Methods, all replying on the UI thread in the order they were called:
//   "write" {"key": text, "value": text} -> null (an existing value is replaced)
//   "read" {"key": text} -> text, or null when absent
//   "delete" {"key": text} -> null (nothing happens when absent)
//   "deleteAll" -> null (every entry of the application)
// Errors: "bad_arguments", "secure_storage_error" (the secret service failed).
inline constexpr const char* kSecureStorageChannel = "quorvel/secure_storage";
// The collection under which the application's entries are kept.
inline constexpr const char* kSecureStorageCollection = "quorvel";

// The plugin object over the secret service collection `collection`. The service is called
// from a worker thread of the plugin, one call after the other. Destroying the plugin never
// waits for that thread: calls still open are answered with an error at once.
std::unique_ptr<vantro::Plugin> makeSecureStoragePlugin(vantro::PluginRegistrar& registrar,
                                                        const std::string& collection);
// The same over any secret store.
std::unique_ptr<vantro::Plugin> makeSecureStoragePlugin(vantro::PluginRegistrar& registrar,
                                                        std::shared_ptr<SecretBackend> store);

// Does nothing when the registrar is null.
void registerSecureStoragePlugin(vantro::PluginRegistrar* registrar);

}  // namespace quorvane
