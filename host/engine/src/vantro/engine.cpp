#include "vantro/engine.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <utility>

#include <QImage>
#include <QLayout>

namespace quorvane::vantro {

Engine::Engine(const EngineProject& project) : _project(project) {}

Engine::~Engine() {
  shutdown();
}

bool Engine::run(QWidget* rootWidget) {
  if (_running) return true;
  const std::string modulePath = resolveProjectPath(_project.applicationModulePath);
  // The module stays mapped after dlclose: objects it registered with Qt may outlive it.
  void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (module == nullptr) {
    const char* reason = dlerror();
    std::cerr << "vantro: cannot load the application module " << modulePath << ": "
              << (reason ? reason : "unknown error") << std::endl;
    return false;
  }
  const std::string entryName =
      _project.entryPointName.empty() ? kDefaultEntryPoint : _project.entryPointName;
  void* symbol = dlsym(module, entryName.c_str());
  if (symbol == nullptr) {
    std::cerr << "vantro: the application module " << modulePath << " has no entry function "
              << entryName << std::endl;
    dlclose(module);
    return false;
  }
  _module = module;
  _entry = reinterpret_cast<EntryFunction>(symbol);
  _root = rootWidget;
  _context = std::make_unique<AppContext>(_project.entryArguments, rootWidget, _router.appEnd(),
                                          resolveProjectPath(_project.assetsPath));
  _loop = std::make_unique<QObject>();
  _running = true;
  QMetaObject::invokeMethod(
      _loop.get(), [this]() { runEntry(); }, Qt::QueuedConnection);
  return true;
}

void Engine::runEntry() {
  // The module is only ever started with a root widget to fill.
  if (!_root) {
    std::cerr << "vantro: the application's root widget is gone; its entry is not called"
              << std::endl;
    return;
  }
  try {
    _entry(_context.get());
  } catch (const std::exception& error) {
    std::cerr << "vantro: the application's entry function failed: " << error.what() << std::endl;
  } catch (...) {
    std::cerr << "vantro: the application's entry function failed" << std::endl;
  }
}

void Engine::shutdown() {
  if (!_running) return;
  _running = false;
  _loop.reset();
  _nextFrameCallback = {};
  _framePending = false;
  // Plugins go first (newest first), then the channels they used, then the module.
  while (!_registrars.empty()) _registrars.pop_back();
  _router.clear();
  _context.reset();
  _entry = nullptr;
  dlclose(_module);
  _module = nullptr;
}

PluginRegistrar* Engine::registrarForPlugin(const std::string& pluginName) {
  if (!_running) {
    std::cerr << "vantro: no registrar for plugin " << pluginName << ": the engine is not running"
              << std::endl;
    return nullptr;
  }
  auto found = std::find_if(_registrars.begin(), _registrars.end(), [&](const auto& registrar) {
    return registrar->pluginName() == pluginName;
  });
  if (found != _registrars.end()) return found->get();
  _registrars.push_back(
      std::make_unique<PluginRegistrar>(pluginName, _router.platformEnd(), _root.data()));
  return _registrars.back().get();
}

void Engine::setNextFrameCallback(std::function<void()> callback) {
  _nextFrameCallback = std::move(callback);
}

void Engine::scheduleFrame() {
  if (!_running || _framePending) return;
  _framePending = true;
  QMetaObject::invokeMethod(
      _loop.get(), [this]() { renderFrame(); }, Qt::QueuedConnection);
}

void Engine::renderFrame() {
  _framePending = false;
  if (_root) {
    // The root is rendered off screen, so a frame exists before any window is shown.
    if (QLayout* layout = _root->layout()) layout->activate();
    const QSize size = _root->size();
    if (!size.isEmpty()) {
      QImage frame(size, QImage::Format_ARGB32_Premultiplied);
      frame.fill(Qt::transparent);
      _root->render(&frame);
    }
  }
  ++_frameCount;
  std::function<void()> callback = std::exchange(_nextFrameCallback, {});
  if (callback) callback();
}

void Engine::reloadSystemFonts() {
  if (!_root) return;
  const QList<QWidget*> widgets = _root->findChildren<QWidget*>();
  _root->updateGeometry();
  _root->update();
  for (QWidget* widget : widgets) {
    widget->updateGeometry();
    widget->update();
  }
  scheduleFrame();
}

int dpiForScreen(const QScreen* screen) {
  constexpr int kDefaultDpi = 96;
  if (screen == nullptr) return kDefaultDpi;
  const double dpi = screen->logicalDotsPerInch();
  if (!std::isfinite(dpi) || dpi < 1.0) return kDefaultDpi;
  // Far beyond any real screen; keeps the conversion defined.
  return static_cast<int>(std::lround(std::min(dpi, 96.0 * 100)));
}

std::string resolveProjectPath(const std::string& path) {
  std::filesystem::path resolved(path);
  if (resolved.is_absolute()) return path;
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return path;
  return (executable.parent_path() / resolved).string();
}

}  // namespace quorvane::vantro
