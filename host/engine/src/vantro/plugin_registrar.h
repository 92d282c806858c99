#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "vantro/binary_messenger.h"

namespace quorvane::vantro {

// Base of the objects a plugin keeps alive for the life of the engine.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

// What a plugin gets from the engine: the platform end of the channels, the engine's view
// (whose top-level window is the host window once the view is embedded) and a place to keep
// its objects. Plugins are destroyed, newest first, when the registrar goes away.
class PluginRegistrar {
 public:
  PluginRegistrar(std::string pluginName, BinaryMessenger& messenger, QWidget* view);
  ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  const std::string& pluginName() const { return _pluginName; }
  BinaryMessenger& messenger() { return _messenger; }
  // Null when there is no view (or it is gone).
  QWidget* view() const { return _view.data(); }
  void addPlugin(std::unique_ptr<Plugin> plugin);

 private:
  std::string _pluginName;
  BinaryMessenger& _messenger;
  QPointer<QWidget> _view;
  std::vector<std::unique_ptr<Plugin>> _plugins;
};

// The part of the engine that plugin registration needs.
class PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;
  // Null, with a diagnostic on stderr, when the engine is not running.
  virtual PluginRegistrar* registrarForPlugin(const std::string& pluginName) = 0;
};

}  // namespace quorvane::vantro
