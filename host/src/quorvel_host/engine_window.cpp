#include "quorvel_host/engine_window.h"

#include "quorvel_host/plugin_registrant.h"

namespace quorvane {

EngineWindow::EngineWindow(const vantro::EngineProject& project) : project(project) {}

EngineWindow::~EngineWindow() {
  viewController.reset();
}

bool EngineWindow::onCreated() {
  if (!Win32Window::onCreated()) return false;

  const QRect frame = clientRect();
  viewController = std::make_unique<vantro::ViewController>(frame.width(), frame.height(), project);
  if (viewController->engine() == nullptr || viewController->view() == nullptr) return false;

  registerAllPlugins(viewController->engine());
  embedChild(viewController->view());

  viewController->engine()->setNextFrameCallback([this]() { makeVisible(); });
  viewController->forceRedraw();
  return true;
}

void EngineWindow::onDestroyed() {
  if (viewController) {
    // The field is cleared first: destroying the view sends messages to this window, and
    // they must not reach a controller that is half gone.
    std::unique_ptr<vantro::ViewController> controller = std::move(viewController);
    controller.reset();
  }
}

bool EngineWindow::handleWindowMessage(QWidget* window, QEvent* event) {
  if (viewController) {
    if (std::optional<bool> result = viewController->handleTopLevelWindowMessage(window, event)) {
      return *result;
    }
  }
  // Fonts added to or removed from the system; Qt reports them as an application font change.
  if (event->type() == QEvent::ApplicationFontChange && viewController &&
      viewController->engine()) {
    viewController->engine()->reloadSystemFonts();
  }
  return Win32Window::handleWindowMessage(window, event);
}

}  // namespace quorvane
