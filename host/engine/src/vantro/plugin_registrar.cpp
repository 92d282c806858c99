#include "vantro/plugin_registrar.h"

#include <utility>

namespace quorvane::vantro {

PluginRegistrar::PluginRegistrar(std::string pluginName, BinaryMessenger& messenger, QWidget* view)
    : _pluginName(std::move(pluginName)), _messenger(messenger), _view(view) {}

PluginRegistrar::~PluginRegistrar() {
  while (!_plugins.empty()) _plugins.pop_back();
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
  if (plugin) _plugins.push_back(std::move(plugin));
}

}  // namespace quorvane::vantro
