#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "vantro/app_context.h"
#include "vantro/binary_messenger.h"
#include "vantro/engine_project.h"
#include "vantro/plugin_registrar.h"

namespace quorvane::vantro {

// Runs one application module: loads it, calls its entry function with a root widget to
// fill, routes the named message channels between the module and the plugins, and renders
// frames of the root widget. UI thread only.
class Engine : public PluginRegistry {
 public:
  explicit Engine(const EngineProject& project);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Loads the module and resolves its entry function; false, with a diagnostic on stderr,
  // when either is missing. The entry itself runs from the event loop, so whoever started the
  // engine can register the plugins first.
  bool run(QWidget* rootWidget);
  bool isRunning() const { return _running; }
  // Drops the plugins and the channels and unloads the module. Whatever the module put into
  // the root widget must be gone before this.
  void shutdown();

  PluginRegistrar* registrarForPlugin(const std::string& pluginName) override;

  // The platform end of the channels; the module gets the other end.
  BinaryMessenger& messenger() { return _router.platformEnd(); }
  BinaryMessenger& appMessenger() { return _router.appEnd(); }

  // Runs once, right after the next frame has been rendered; replaces an earlier callback.
  void setNextFrameCallback(std::function<void()> callback);
  // Asks for a frame; several requests before it is rendered give one frame.
  void scheduleFrame();
  int frameCount() const { return _frameCount; }
  // Lays text out again with the fonts the system offers now, and renders a frame.
  void reloadSystemFonts();

  const EngineProject& project() const { return _project; }

 private:
  void renderFrame();
  void runEntry();

  EngineProject _project;
  MessageRouter _router;
  std::unique_ptr<QObject> _loop;  // context of the engine's queued work
  void* _module = nullptr;
  EntryFunction _entry = nullptr;
  std::unique_ptr<AppContext> _context;
  QPointer<QWidget> _root;
  std::vector<std::unique_ptr<PluginRegistrar>> _registrars;
  std::function<void()> _nextFrameCallback;
  bool _running = false;
  bool _framePending = false;
  int _frameCount = 0;
};

// The DPI of a screen as the window system reports it (96 when unknown).
int dpiForScreen(const QScreen* screen);

// A path of the project as the engine uses it: relative paths are taken from the folder of
// the running executable.
std::string resolveProjectPath(const std::string& path);

}  // namespace quorvane::vantro
