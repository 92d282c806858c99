#pragma once

#include <memory>

#include "quorvel_host/win32_window.h"
#include "vantro/engine_project.h"
#include "vantro/view_controller.h"

namespace quorvane {

// The host's main window: runs the engine with the project's application module inside its
// client area, registers the plugins and shows itself once the engine has rendered its first
// frame.
class EngineWindow : public Win32Window {
 public:
  explicit EngineWindow(const vantro::EngineProject& project);
  ~EngineWindow() override;

  // The engine's view controller; null before onCreated and after onDestroyed.
  vantro::ViewController* controller() const { return viewController.get(); }

 protected:
  bool handleWindowMessage(QWidget* window, QEvent* event) override;
  bool onCreated() override;
  void onDestroyed() override;

 private:
  vantro::EngineProject project;
  std::unique_ptr<vantro::ViewController> viewController;
};

}  // namespace quorvane
